#pragma once
// One headless client, in this process and stepped by game time, against the stand-in
// battle server (a child process), with a recording relay between the two.
//
//     e2e::Battle b({"--units", "20"});
//     ASSERT_TRUE(b.run_until([&] { return b.joined(); }, 10));

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/client.hpp"
#include "battle/main_title.hpp"
#include "e2e/relay.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/testing.hpp"
#include "engine/time.hpp"
#include "lobby/load_main.hpp"
#include "player/my_player.hpp"
#include "record/stored_keys.hpp"
#include "scenes/scenes.hpp"
#include "support/child_process.hpp"
#include "world/battle_manager.hpp"
#include "world/network_obj.hpp"

namespace e2e {

// Message ids as the wire carries them.
namespace id {
inline constexpr std::int16_t PROGRAM_VER = 18;
inline constexpr std::int16_t ROOM_CONNECT = 4109;
inline constexpr std::int16_t ROOM_CONNECT_OK = 4110;
inline constexpr std::int16_t MOVING_USER = 4114;
inline constexpr std::int16_t MOVING_USER_ARRAY = 4115;
inline constexpr std::int16_t ID_CHANGE = 4116;
inline constexpr std::int16_t STATE_CHANGE = 4117;
inline constexpr std::int16_t SETHP = 4120;
inline constexpr std::int16_t USERINFO = 4124;
inline constexpr std::int16_t OBJECT_DIE = 4126;
inline constexpr std::int16_t HPUP = 4136;
inline constexpr std::int16_t ROOM_EXIT_OTHER = 4113;
inline constexpr std::int16_t USEROBJ_OUT = 4143;
inline constexpr std::int16_t RANK_ME = 4145;
inline constexpr std::int16_t EXIT_GAME = 4147;
}  // namespace id

// The own-rank report's fields: rank, ranked players, points.
inline std::vector<std::uint8_t> rank_me(std::int16_t rank, std::int16_t total,
                                         std::int32_t points) {
    const auto p = static_cast<std::uint32_t>(points);
    return {static_cast<std::uint8_t>(rank),    static_cast<std::uint8_t>(rank >> 8),
            static_cast<std::uint8_t>(total),   static_cast<std::uint8_t>(total >> 8),
            static_cast<std::uint8_t>(p),       static_cast<std::uint8_t>(p >> 8),
            static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 24)};
}

inline constexpr float kFrame = 1.0f / 60.0f;
inline constexpr int kLobby = 1;

// The stand-in battle server on a free port.
class StandInServer {
  public:
    explicit StandInServer(std::vector<std::string> args) {
        // Paced fast, so that game time may run ahead of real time, unless a test paces it.
        std::vector<std::string> all = {"--port", "0", "--seconds", "600"};
        if (std::find(args.begin(), args.end(), "--rate") == args.end())
            all.insert(all.end(), {"--rate", "400"});
        all.insert(all.end(), args.begin(), args.end());
        process_ = std::make_unique<test_support::ChildProcess>(
            test_support::binary_path("servers/battle/ironmere-battle-server"), all);
        const auto rest =
            process_->wait_for_prefix("listening on 127.0.0.1:", std::chrono::seconds(20));
        if (!rest)
            throw std::runtime_error("the stand-in battle server did not start");
        port_ = static_cast<std::uint16_t>(std::stoi(*rest));
    }
    std::uint16_t port() const { return port_; }

  private:
    std::unique_ptr<test_support::ChildProcess> process_;
    std::uint16_t port_ = 0;
};

struct BattleOptions {
    std::vector<std::string> server_args;
    // No server at all: the client is pointed at a port where nothing listens.
    bool no_server = false;
    std::vector<std::string> settings;
    // The whole game from its start scene with a fresh profile, rather than straight into
    // the battle as a player past the tutorial.
    bool from_start = false;
    // The client plays by itself (app::ClientOptions).
    bool autoplay = false;
    double battle_seconds = 30;
    int rounds = 0;

    static BattleOptions server(std::vector<std::string> args) {
        BattleOptions o;
        o.server_args = std::move(args);
        return o;
    }
    static BattleOptions without_server() {
        BattleOptions o;
        o.no_server = true;
        return o;
    }
};

class Battle {
  public:
    explicit Battle(BattleOptions o = {}) {
        engine::testing::reset_engine();
        engine::app().set_system_language(engine::SystemLanguage::english);
        std::uint16_t port = 0;
        if (o.no_server) {
            port = unused_port();
        } else {
            server_ = std::make_unique<StandInServer>(o.server_args);
            relay_ = std::make_unique<Relay>(server_->port());
            port = relay_->port();
        }
        app::ClientOptions c;
        c.memory_profile = true;
        c.quiet = true;
        c.language = engine::SystemLanguage::english;
        c.assignments = {"battle.port=" + std::to_string(port),
                         "links.store_android=https://store.example/android",
                         "links.store_ios=https://store.example/ios"};
        c.assignments.insert(c.assignments.end(), o.settings.begin(), o.settings.end());
        c.autoplay = o.autoplay;
        c.battle_seconds = o.battle_seconds;
        c.rounds = o.rounds;
        // Straight into the battle, as a player past the tutorial whom the lobby sent there.
        if (!o.from_start)
            c.scene = scenes::kBattleScene;
        client_ = std::make_unique<app::Client>(c);
        std::string error;
        if (!client_->start(&error))
            throw std::runtime_error(error);
        if (!o.from_start)
            engine::prefs().set_int(record::StoredKey::Tuto, lobby::kTutorialDone);
    }
    ~Battle() {
        if (client_)
            client_->shutdown();
    }

    app::Client& client() { return *client_; }
    Relay& relay() { return *relay_; }
    std::uint16_t server_port() const { return server_->port(); }
    battle::CMainTitle* session() const { return battle::CMainTitle::current.get(); }
    world::BattleManager* registry() const { return world::BattleManager::current.get(); }
    player::MyPlayer* me() const { return player::local_player(); }
    double now() const { return engine::time().time_as_double(); }
    bool joined() const { return session() != nullptr && session()->IsConnectPlayer; }
    bool in_lobby() const { return engine::active_scene().build_index() == kLobby; }

    // One frame of game time; the relay passes what waits and the I/O threads get a moment.
    void frame(float dt = kFrame) {
        client_->step(dt);
        if (relay_)
            relay_->poll();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        if (relay_)
            relay_->poll();
    }
    void run_for(double seconds, float dt = kFrame) {
        const double until = now() + seconds;
        while (now() < until - 1e-9)
            frame(dt);
    }
    // Frames paced by real time (the stand-in server's world runs on real time).
    void run_paced(double seconds) {
        const auto period = std::chrono::microseconds(16667);
        auto next = std::chrono::steady_clock::now();
        const double until = now() + seconds;
        while (now() < until - 1e-9) {
            frame();
            next += period;
            std::this_thread::sleep_until(next);
        }
    }
    // Frames until `done` holds; false when `max_seconds` of game time (or a minute of real
    // time) pass first.
    bool run_until(const std::function<bool()>& done, double max_seconds, float dt = kFrame) {
        const double until = now() + max_seconds;
        const auto real_limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (now() >= until || std::chrono::steady_clock::now() > real_limit)
                return done();
            frame(dt);
        }
        return true;
    }
    // Stops relaying and steps frames until the client has handled every message the relay
    // passed on; false when it has not within `max_seconds` of game time.
    bool drain(double max_seconds = 20) {
        const double until = now() + max_seconds;
        while (client_->summary().battle.messages < relay_->from_server().size()) {
            if (now() >= until)
                return false;
            client_->step(kFrame);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return client_->summary().battle.messages == relay_->from_server().size();
    }
    // Waits for the join and for the local player's own unit.
    void join_and_spawn() {
        ASSERT_TRUE(run_until([&] { return joined(); }, 20)) << "no room join";
        ASSERT_TRUE(run_until([&] { return me() != nullptr; }, 20)) << "no own unit";
    }

    // The frames of one id the client sent, and the game time when the first of them passed.
    std::optional<double> first_sent(std::int16_t message) const {
        const auto frames = relay_->client_frames(message);
        if (frames.empty())
            return std::nullopt;
        return frames.front().time;
    }
    static bool console_has(std::string_view line) {
        return engine::journal().contains(engine::JournalKind::console, line);
    }

  private:
    std::unique_ptr<StandInServer> server_;
    std::unique_ptr<Relay> relay_;
    std::unique_ptr<app::Client> client_;
};

}  // namespace e2e
