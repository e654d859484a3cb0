/*
 * Takes the client from its options to a running game and back down. A start checks settings,
 * secrets and profile and loads the first scene; each step plays one frame and then lets the
 * watchers and the self-playing parts look at the result; the loop steps at a steady rate until
 * the time is up or something asks it to stop; the shutdown takes the game apart and saves. Two
 * flags guard this order: stepping and shutting down do nothing before a successful start or after
 * a shutdown, so the destructor can shut down again without effect.
 */
#include "app/client.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/autoplay.hpp"
#include "app/loop_autoplay.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/prefs_sqlite.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/settings.hpp"
#include "engine/time.hpp"
#include "net/io_runtime.hpp"
#include "record/secure_store.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "scenes/scenes.hpp"

namespace app {

namespace {

// One flag for the whole process, whatever the number of clients. Relaxed order is enough, as it
// hands over no other data.
std::atomic<bool> g_stop{false};

// The longest frame the real-time loop hands the game: a stall (a debugger, a suspended
// terminal) does not turn into one huge step.
constexpr double kMaxFrameSeconds = 0.1;

constexpr const char* kProfileFile = "prefs.sqlite3";

}  // namespace

std::string summary_line(const Summary& s) {
    const BattleCounters& b = s.battle;
    std::string line = fmt::format(
        "summary: {} frames, {} messages handled, {} units seen ({} monsters, {} players, {} "
        "resources, "
        "{} objects), {} deaths, {} chat lines",
        s.frames, b.messages, b.units_seen, b.units_by_kind[0], b.units_by_kind[1],
        b.units_by_kind[2], b.units_by_kind[3], b.deaths, b.chat_lines);
    line += fmt::format("; silver {} before, {} after", s.silver_before, s.silver_after);
    if (!s.unsaved.empty())
        line += "; progress was not saved: " + s.unsaved;
    return line;
}

Client::Client(ClientOptions options) : options_(std::move(options)) {}

Client::~Client() {
    shutdown();
}

void Client::request_stop() noexcept {
    g_stop.store(true, std::memory_order_relaxed);
}
bool Client::stop_requested() noexcept {
    return g_stop.load(std::memory_order_relaxed);
}
void Client::clear_stop() noexcept {
    g_stop.store(false, std::memory_order_relaxed);
}

// The started flag is set last, so after a refusal stepping, running and shutting down do nothing.
// The error pointer may be null; the reason is then dropped.
bool Client::start(std::string* error) {
    auto fail = [error](std::string why) {
        if (error != nullptr)
            *error = std::move(why);
        return false;
    };
    if (started_)
        return fail("the client has started already");

    engine::set_console_echo(!options_.quiet);
    engine::set_log_quiet(options_.quiet);

    // The settings, the secrets and the profile, in this order, each refused with what is
    // wrong before anything runs: a mistyped setting is never taken for another, and a
    // session whose progress could not be kept never starts.
    const std::vector<std::string> problems =
        engine::load_program_settings(options_.config_files, options_.assignments);
    if (!problems.empty())
        return fail(fmt::format("{}", fmt::join(problems, "\n")));
    if (std::string why = secrets_problem(); !why.empty())
        return fail(std::move(why));

    if (options_.language)
        engine::app().set_system_language(*options_.language);
    engine::random().seed(options_.seed);

    if (std::string why = open_profile(); !why.empty())
        return fail(std::move(why));

    scenes::register_all();
    if (options_.autoplay) {
        autoplay_ = std::make_unique<AutoPlay>(options_.seed);
        loop_autoplay_ =
            std::make_unique<LoopAutoPlay>(options_.seed, options_.battle_seconds, options_.rounds);
    }
    demo_watch_.set_autoplay(options_.autoplay, options_.seed);
    // Read once the profile is open and before the first scene is loaded, so it is what the
    // session began with.
    silver_before_ = record::SecurityPlayerPrefs::GetInt(record::StoredKey::Iron, 0);

    const int scene = options_.scene.value_or(scenes::kStartScene);
    if (!engine::runtime().load_scene_now(scene))
        return fail(fmt::format("there is no scene {}", scene));
    started_ = true;
    report_scene();
    return true;
}

// An empty text means there is no problem. The secrets are loaded first, as the second check
// judges what was loaded.
std::string Client::secrets_problem() {
    std::string why;
    if (!engine::secrets().load(&why))
        return why;
    if (auto problem = record::secrets_problem()) {
        return fmt::format("the secrets file {} cannot be used: {}",
                           engine::secrets().source().string(), *problem);
    }
    return {};
}

std::string Client::open_profile() {
    if (options_.memory_profile) {
        engine::set_prefs(std::make_unique<engine::MemoryPreferenceStore>());
        return {};
    }
    // With an error code these checks do not throw. A folder that does not exist yet passes; only
    // an existing path that is not a folder is refused.
    std::error_code ec;
    if (!options_.profile.empty() && std::filesystem::exists(options_.profile, ec) &&
        !std::filesystem::is_directory(options_.profile, ec)) {
        return fmt::format(
            "--profile names a file, {}; it takes the folder that holds (or will hold) the "
            "profile",
            options_.profile.string());
    }
    std::string why;
    auto failure = engine::StoreOpenFailure::none;
    // An empty profile option means the default store; otherwise the file is opened inside the
    // given folder. Either success returns at once, so what follows the two branches deals with
    // failures only.
    if (options_.profile.empty()) {
        if (engine::use_file_prefs(&why, &failure))
            return {};
    } else if (auto store = engine::SqlitePreferenceStore::open(options_.profile / kProfileFile,
                                                                &why, &failure)) {
        engine::set_prefs(std::move(store));
        return {};
    }
    switch (failure) {
        case engine::StoreOpenFailure::damaged:
            return fmt::format(
                "the profile cannot be used: {}. It is left as it is; to start afresh, use "
                "another profile folder (--profile FOLDER)",
                why);
        case engine::StoreOpenFailure::unwritable:
            return fmt::format(
                "the profile cannot be used: {}. Nothing of the session could be saved; make it "
                "writable, or use another profile folder (--profile FOLDER)",
                why);
        default:
            return "the profile cannot be used: " + why;
    }
}

void Client::report_scene() {
    engine::Scene& scene = engine::active_scene();
    // Both the number and the object are compared, so loading the same scene again is reported
    // when it makes a new object. The pointer is kept for this comparison only.
    if (scene.build_index() == last_scene_ && &scene == last_scene_object_)
        return;
    last_scene_ = scene.build_index();
    last_scene_object_ = &scene;
    engine::console_line(fmt::format("[scene] {} {}", scene.build_index(), scene.name()));
}

void Client::step(float dt) {
    if (!started_ || shut_down_)
        return;
    // The game moves first, the watchers then look at the finished frame, and the self-playing
    // parts act last.
    engine::runtime().step(dt);
    ++frames_;
    report_scene();
    watch_.after_frame();
    bag_watch_.after_frame();
    quest_watch_.after_frame();
    craft_watch_.after_frame();
    demo_watch_.after_frame();
    screen_watch_.after_frame();
    rank_watch_.after_frame();
    if (autoplay_)
        autoplay_->after_frame();
    if (loop_autoplay_)
        loop_autoplay_->after_frame();
}

void Client::run() {
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<clock::duration>(
        std::chrono::duration<double>(1.0 / options_.rate));
    const auto begin = clock::now();
    const auto limit = std::chrono::duration_cast<clock::duration>(
        std::chrono::duration<double>(options_.seconds));
    auto last = begin;
    auto next = begin;
    while (started_ && !shut_down_ && !stop_requested() && !engine::app().quit_requested()) {
        const auto now = clock::now();
        // Zero seconds means no limit.
        if (options_.seconds > 0 && now - begin >= limit)
            break;
        // A stall of 3 s reaches the game as 0.1 s, so game time then falls behind the clock. The
        // first frame gets next to no time, as it is measured from the start of the loop.
        const double dt =
            std::clamp(std::chrono::duration<double>(now - last).count(), 0.0, kMaxFrameSeconds);
        last = now;
        step(static_cast<float>(dt));
        // At a rate of 20 the period is 50 ms: when a frame begins at 180 ms with next still at
        // 50, next moves to 100, which is behind, so it becomes 180 and the loop goes on without
        // sleeping.
        next += period;
        // Behind by more than a frame (a slow frame): start counting again from now rather
        // than running a burst of frames to catch up.
        if (next < now)
            next = now;
        std::this_thread::sleep_until(next);
    }
}

void Client::shutdown() {
    if (!started_ || shut_down_)
        return;
    // Set before anything is taken down, so a call to step or shutdown made on the way returns at
    // once.
    shut_down_ = true;
    // Every component hears the quit: the battle session closes its connection; the store
    // is saved.
    engine::runtime().quit();
    // Every scene object destroyed (their disable and destroy steps run), swept in a frame
    // of no time.
    for (engine::Object* o : engine::active_scene().root_objects())
        engine::destroy(o);
    for (engine::Object* o : engine::runtime().persistent_scene().root_objects())
        engine::destroy(o);
    // The runtime is stepped directly, because the client's own step does nothing from here on.
    engine::runtime().step(0.0f);
    // What is still connected is disconnected, the I/O threads stopped and joined.
    Kestrel::IoRuntime::shutdown();
    // Saved last, so preferences written while the objects were being destroyed are included.
    engine::prefs().save();
}

// The silver and the save failure are read only after a successful start, when a profile is known
// to be open. Called after the shutdown, it can also tell how the final save went.
Summary Client::summary() const {
    Summary s;
    s.frames = frames_;
    s.battle = watch_.counters();
    s.silver_before = silver_before_;
    if (started_) {
        s.silver_after = record::SecurityPlayerPrefs::GetInt(record::StoredKey::Iron, 0);
        s.unsaved = engine::prefs().save_failure();
    }
    return s;
}

}  // namespace app
