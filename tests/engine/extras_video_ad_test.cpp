#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/settings.hpp"
#include "engine/video_ad.hpp"
#include "extras_fixture.hpp"

namespace engine {
namespace {

// A lobby-like component listening in all three roles.
class AdListener : public Component,
                   public VideoAdInitializationListener,
                   public VideoAdLoadListener,
                   public VideoAdShowListener {
  public:
    // Points at the fixture's log, which outlives the component, so the lines can still be read
    // after the listener has been destroyed.
    std::vector<std::string>* log = nullptr;
    void on_initialization_complete() override { log->push_back("init ok"); }
    // The last argument of the failure callbacks is not logged, so the expectations rest on the
    // error code alone and not on any wording.
    void on_initialization_failed(VideoAdInitializationError e, std::string_view) override {
        log->push_back("init failed " + std::string(to_string(e)));
    }
    void on_ad_loaded(std::string_view p) override { log->push_back("loaded " + std::string(p)); }
    void on_ad_failed_to_load(std::string_view p, VideoAdLoadError e, std::string_view) override {
        log->push_back("load failed " + std::string(p) + " " + std::string(to_string(e)));
    }
    void on_show_failure(std::string_view, VideoAdShowError e, std::string_view) override {
        log->push_back("show failed " + std::string(to_string(e)));
    }
    void on_show_start(std::string_view) override { log->push_back("start"); }
    void on_show_click(std::string_view) override { log->push_back("click"); }
    void on_show_complete(std::string_view, VideoAdCompletion c) override {
        log->push_back("complete " + std::string(to_string(c)));
    }
};

class VideoAdTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Keeps the machine's environment from changing outcomes or delays; it is switched off
        // before the service is fetched.
        settings().set_use_environment(false);
        listener = create_object("Lobby")->add_component<AdListener>();
        listener->log = &log;
        service = local_rewarded_video();
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs with a
        // null service.
        ASSERT_NE(service, nullptr);
    }
    void TearDown() override {
        // Overrides set by a test would otherwise reach the next one. The environment is allowed
        // again before the defaults are reloaded, and the base class is torn down last.
        settings().clear();
        settings().set_use_environment(true);
        load_default_settings(true);
        EngineTest::TearDown();
    }
    AdListener* listener = nullptr;
    LocalVideoAdService* service = nullptr;
    std::vector<std::string> log;
};

TEST_F(VideoAdTest, OutcomesArriveOnLaterFramesInOrder) {
    using Show = LocalVideoAdService::ShowOutcome;
    struct Case {
        Show show;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {Show::completed, {"init ok", "loaded video", "start", "complete COMPLETED"}},
        {Show::skipped, {"init ok", "loaded video", "start", "complete SKIPPED"}},
        {Show::unknown, {"init ok", "loaded video", "start", "complete UNKNOWN"}},
        {Show::failed, {"init ok", "loaded video", "show failed INTERNAL_ERROR"}},
    };
    for (const Case& c : cases) {
        log.clear();
        // Drops the service of the previous row together with its initialised state and loaded
        // video. The pointer must then be fetched again, because the old one belongs to the
        // service just replaced.
        set_rewarded_video(nullptr);
        service = local_rewarded_video();
        service->set_show_outcome(c.show);
        rewarded_video().initialize("1234567", false, listener);
        EXPECT_TRUE(log.empty()) << "never inside the call that asked";
        step();
        // Stops here on failure: without initialisation the load and show below would only report
        // errors.
        ASSERT_TRUE(rewarded_video().is_initialized());
        rewarded_video().load("video", listener);
        step();
        rewarded_video().show("video", listener);
        step();
        // A failed show has no start line, while skipped and unknown ones do start and differ only
        // in how they complete.
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(service->game_id(), "1234567");
    }
}

TEST_F(VideoAdTest, FailuresAndMisuseAreReported) {
    // Loading or showing before initialisation.
    rewarded_video().load("video", listener);
    rewarded_video().show("video", listener);
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"load failed video NOT_INITIALIZED",
                                             "show failed NOT_INITIALIZED"}));
    log.clear();
    service->set_initialize_outcome(LocalVideoAdService::InitializeOutcome::failed);
    rewarded_video().initialize("1234567", false, listener);
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"init failed INTERNAL_ERROR"}));
    EXPECT_FALSE(rewarded_video().is_initialized());
    log.clear();
    service->set_initialize_outcome(LocalVideoAdService::InitializeOutcome::complete);
    // The outcome is set to complete again, so the failure comes from the empty game id alone.
    rewarded_video().initialize("", false, listener);
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"init failed INVALID_ARGUMENT"}));
    log.clear();
    rewarded_video().initialize("1234567", false, listener);
    // Only the load outcome changes, so the pending initialisation still succeeds on the step
    // below.
    service->set_load_outcome(LocalVideoAdService::LoadOutcome::failed);
    step();
    rewarded_video().load("video", listener);
    rewarded_video().show("video", listener);  // not loaded
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"init ok", "load failed video NO_FILL",
                                             "show failed NOT_READY"}));
    // A loaded video plays once.
    log.clear();
    service->set_load_outcome(LocalVideoAdService::LoadOutcome::loaded);
    rewarded_video().load("video", listener);
    step();
    rewarded_video().show("video", listener);
    // Both requests are made in the same frame, but one load pays for one show. The second fails,
    // and its error arrives after the first has completed.
    rewarded_video().show("video", listener);
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"loaded video", "start", "complete COMPLETED",
                                             "show failed NOT_READY"}));
}

TEST_F(VideoAdTest, CallbacksNeverReachADestroyedListener) {
    // The third delay holds back the completion, not the start: after 0.1 s the log ends with
    // start and the answer is still one second away.
    service->set_delays(0.0f, 0.0f, 1.0f);
    rewarded_video().initialize("1234567", false, listener);
    step();
    rewarded_video().load("video", listener);
    step();
    rewarded_video().show("video", listener);
    step(0.1f);
    EXPECT_EQ(log.back(), "start");
    // The lobby is left while the video plays: the object dies before the answer.
    destroy(listener->object());
    // Two seconds are well past the one second delay, so the completion has come due with nobody
    // to hear it. The pending count of 0 shows that it was discarded and not left waiting.
    testing::step_seconds(2.0f);
    EXPECT_EQ(log.back(), "start");
    EXPECT_EQ(service->pending(), 0u);
    // Also when the listener dies before the first answer, and after the sweep freed it.
    auto* second = create_object("Lobby2")->add_component<AdListener>();
    second->log = &log;
    rewarded_video().load("video", second);
    destroy(second->object());
    step();
    step();
    // Any answer to the second listener would have added a line, so the unchanged end of the log
    // proves that none arrived.
    EXPECT_EQ(log.back(), "start");
}

TEST_F(VideoAdTest, DelaysAndOutcomesComeFromSettings) {
    settings().set_override("video_ad.show", "skipped");
    // With a load delay of 0.5 s, the first step of 0.3 s is too short and the second brings the
    // total to 0.6 s.
    settings().set_override("video_ad.load_delay", "0.5");
    rewarded_video().initialize("1234567", false, listener);
    step(0.1f);
    rewarded_video().load("video", listener);
    step(0.3f);
    EXPECT_EQ(log, (std::vector<std::string>{"init ok"}));
    step(0.3f);
    EXPECT_EQ(log.back(), "loaded video");
    rewarded_video().show("video", listener);
    step(0.1f);
    EXPECT_EQ(log.back(), "complete SKIPPED");
    // Set when the service is already in use, and still obeyed by the next call: the settings are
    // not read just once at creation.
    settings().set_override("video_ad.initialize", "failed");
    rewarded_video().initialize("1234567", false, listener);
    step(0.1f);
    EXPECT_EQ(log.back(), "init failed INTERNAL_ERROR");
}

// A listener that is not a scene object cannot be watched, so it is refused.
class PlainListener : public VideoAdInitializationListener {
  public:
    // Counts success and failure alike, so 0 means that neither callback was made.
    int calls = 0;
    void on_initialization_complete() override { ++calls; }
    void on_initialization_failed(VideoAdInitializationError, std::string_view) override {
        ++calls;
    }
};

TEST_F(VideoAdTest, ListenerThatIsNotASceneComponentIsRefused) {
    PlainListener plain;
    // The service can't tell when such an object dies, and a late answer could reach freed memory.
    // The whole request is dropped with one logged error: nothing is called and the service stays
    // uninitialised.
    rewarded_video().initialize("1234567", false, &plain);
    step();
    EXPECT_EQ(plain.calls, 0);
    EXPECT_FALSE(rewarded_video().is_initialized());
    EXPECT_EQ(journal().count(JournalKind::log_error), 1u);
    // No listener at all is allowed: the request runs, nobody hears it.
    rewarded_video().initialize("1234567", false, nullptr);
    step();
    EXPECT_TRUE(rewarded_video().is_initialized());
}

}  // namespace
}  // namespace engine
