#pragma once
// The headless game client: the engine with the game's scenes, a preference store, the
// settings of a run, frames stepped by real time (or by the caller, for tests), what a
// player would see as console lines, and an orderly shutdown.
//
//     app::Client client(options);
//     if (!client.start(&error)) ...
//     client.run();        // 60 Hz of real time until stopped, --seconds or quit
//     client.shutdown();   // runtime quit, scene objects destroyed, network down, I/O
//                          // threads joined, store saved
//
// One client per process: the engine is a process-wide service.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "app/bag_watch.hpp"
#include "app/battle_watch.hpp"
#include "app/craft_watch.hpp"
#include "app/demo_watch.hpp"
#include "app/options.hpp"
#include "app/quest_watch.hpp"
#include "app/rank_watch.hpp"
#include "app/screen_watch.hpp"

namespace app {

struct Summary {
    std::int64_t frames = 0;
    BattleCounters battle;
    // The stored silver when the client started and now.
    std::int32_t silver_before = 0;
    std::int32_t silver_after = 0;
    // Why the profile's last save failed; empty when it succeeded.
    std::string unsaved;
};

// "summary: N frames, N messages handled, N units seen (...), ...; silver A before, B
// after", and "; progress was not saved: <cause>" after a failed last save.
std::string summary_line(const Summary& s);

class Client {
  public:
    explicit Client(ClientOptions options);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Settings, secrets, language, preference store, scenes, and the first scene opened.
    // False with a reason (one line a problem) when a settings file, a setting, the secrets,
    // the store or the scene cannot be had.
    bool start(std::string* error);
    // One frame of `dt` seconds of game time.
    void step(float dt);
    // Frames paced by real time at the options' rate, until stop(), the options' seconds or
    // the application's quit.
    void run();
    // Safe from a signal handler and from any thread.
    static void request_stop() noexcept;
    static bool stop_requested() noexcept;
    static void clear_stop() noexcept;
    // In order: the runtime's quit (every component hears it, the store is saved), every
    // scene object destroyed, every connection closed and the I/O threads stopped and
    // joined, the store saved. Runs once; the destructor runs it when it has not run.
    void shutdown();

    Summary summary() const;
    bool started() const { return started_; }
    const ClientOptions& options() const { return options_; }

  private:
    // Each gives what keeps the client from starting, or nothing.
    static std::string secrets_problem();
    std::string open_profile();
    void report_scene();

    ClientOptions options_;
    BattleWatch watch_;
    BagWatch bag_watch_;
    QuestWatch quest_watch_;
    CraftWatch craft_watch_;
    DemoWatch demo_watch_;
    ScreenWatch screen_watch_;
    RankWatch rank_watch_;
    std::unique_ptr<class AutoPlay> autoplay_;
    std::unique_ptr<class LoopAutoPlay> loop_autoplay_;
    std::int32_t silver_before_ = 0;
    std::int64_t frames_ = 0;
    bool started_ = false;
    bool shut_down_ = false;
    int last_scene_ = -2;
    const void* last_scene_object_ = nullptr;
};

}  // namespace app
