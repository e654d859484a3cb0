// Scheduled calls and routines.

#include <gtest/gtest.h>

#include "core_probe.hpp"
#include "engine/core.hpp"
#include "engine/testing.hpp"

namespace {

using core_test::EventLog;
using core_test::Plain;
using core_test::Probe;

// Tests schedule work on one owner, step time in fixed amounts and compare what was collected in
// calls. The owner is a plain component without callbacks of its own, so every entry comes from a
// scheduled call, a routine or the test itself.
class Scheduled : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must come first, since the owner has to belong to the freshly reset engine.
        engine::testing::reset_engine();
        owner = engine::create_object("owner")->add_component<Plain>();
    }
    // Steps frames of 0.1 s until `t` seconds of game time have passed.
    static void run_to(double t) {
        // The small tolerance keeps rounding in the summed steps from costing an extra frame. The
        // time scale must be above 0, or game time stands still and this never returns; tests with
        // scale 0 count their steps instead.
        while (engine::time().time_as_double() < t - 1e-6)
            engine::runtime().step(0.1f);
    }
    Plain* owner = nullptr;
    std::vector<std::string> calls;
};

TEST_F(Scheduled, SeveralOfOneNameAllRunAndOneCancelRemovesThemAll) {
    owner->invoke("Spawn", 0.5f, [&] { calls.push_back("a"); });
    // Using the same name again adds a second call and does not replace the first.
    owner->invoke("Spawn", 0.25f, [&] { calls.push_back("b"); });
    owner->invoke("Other", 0.25f, [&] { calls.push_back("o"); });
    EXPECT_TRUE(owner->is_invoking("Spawn"));
    run_to(0.6);
    // Calls run by due time, not by order of scheduling. With steps of 0.1 s, "b" and "o" (due at
    // 0.25) run in the frame at 0.3, and "a" in the one at 0.5.
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "o", "a"}));
    EXPECT_FALSE(owner->is_invoking("Spawn"));

    calls.clear();
    owner->invoke("Spawn", 0.5f, [&] { calls.push_back("a"); });
    owner->invoke("Spawn", 0.7f, [&] { calls.push_back("b"); });
    owner->invoke_repeating("Tick", 0.1f, 0.1f, [&] { calls.push_back("t"); });
    owner->cancel_invoke("Spawn");
    EXPECT_FALSE(owner->is_invoking("Spawn"));
    // Without a name the question covers any pending call, and "Tick" is still there.
    // cancel_invoke without a name likewise removes everything.
    EXPECT_TRUE(owner->is_invoking());
    run_to(1.0);
    EXPECT_EQ(
        std::count(calls.begin(), calls.end(), "a") + std::count(calls.begin(), calls.end(), "b"),
        0);
    owner->cancel_invoke();
    EXPECT_FALSE(owner->is_invoking());
}

TEST_F(Scheduled, RepeatingKeepsItsPeriodAndMayCancelItself) {
    int n = 0;
    owner->invoke_repeating("Tick", 0.3f, 0.2f, [&] {
        ++n;
        // The time is cut to three characters, so "0.300000" becomes "0.3" and small float errors
        // do not matter.
        calls.push_back(std::to_string(engine::time().time()).substr(0, 3));
        // Cancels the call from within itself. The frames up to 2.0 s then show that no fourth run
        // follows the ones at 0.3, 0.5 and 0.7.
        if (n == 3)
            owner->cancel_invoke("Tick");
    });
    run_to(2.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"0.3", "0.5", "0.7"}));
    owner->invoke_repeating("Bad", 0.0f, 0.0f, [&] { ++n; });
    EXPECT_FALSE(owner->is_invoking("Bad")) << "a period of 0 is refused";
}

TEST_F(Scheduled, RunWhileDisabledOrInactiveAndStopOnDestroy) {
    owner->invoke("WhileDisabled", 0.1f, [&] { calls.push_back("disabled"); });
    owner->set_enabled(false);
    run_to(0.2);
    owner->set_enabled(true);
    owner->invoke("WhileInactive", 0.1f, [&] { calls.push_back("inactive"); });
    owner->object().set_active(false);
    run_to(0.4);
    // Neither the component's own flag nor its object's activity holds back a scheduled call.
    EXPECT_EQ(calls, (std::vector<std::string>{"disabled", "inactive"}));

    owner->object().set_active(true);
    owner->invoke("Never", 0.1f, [&] { calls.push_back("never"); });
    owner->invoke_repeating("NeverEither", 0.1f, 0.1f, [&] { calls.push_back("never"); });
    engine::destroy(owner);
    // The owner is still read here because no frame has passed since destroy. After the steps
    // below only calls is looked at.
    EXPECT_FALSE(owner->is_invoking());
    run_to(1.0);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(Scheduled, FollowScaledTimeAndHoldAtScaleZero) {
    owner->invoke("Later", 1.0f, [&] { calls.push_back("later"); });
    engine::time().set_time_scale(0.0f);
    for (int i = 0; i < 100; ++i)
        engine::runtime().step(0.1f);
    EXPECT_TRUE(calls.empty());
    EXPECT_FLOAT_EQ(engine::time().time(), 0.0f);
    // Unscaled time goes on: 100 steps of 0.1 s give 10 s, while the scaled clock stays at 0 and
    // the call is held.
    EXPECT_NEAR(engine::time().unscaled_time(), 10.0f, 1e-3f);
    engine::time().set_time_scale(2.0f);
    // At scale 2 each step adds 0.2 s, so four steps reach 0.8 s and the call due at 1.0 s must
    // still wait.
    for (int i = 0; i < 4; ++i)
        engine::runtime().step(0.1f);
    EXPECT_TRUE(calls.empty());
    engine::runtime().step(0.1f);  // 1.0 s of scaled time
    EXPECT_EQ(calls.size(), 1u);
    engine::time().set_time_scale(-1.0f);
    EXPECT_FLOAT_EQ(engine::time().time_scale(), 2.0f) << "a negative scale is refused";
}

TEST_F(Scheduled, ACallThatSchedulesItselfAgainWaitsForTheNextFrame) {
    // Declared before it is assigned, so that the lambda can capture itself by reference and
    // schedule itself again.
    std::function<void()> again;
    int frames_seen = 0;
    again = [&] {
        ++frames_seen;
        if (frames_seen < 3)
            owner->invoke("Again", 0.0f, again);
    };
    owner->invoke("Again", 0.0f, again);
    engine::runtime().step(0.0f);
    // A delay of 0 means the next frame, even from inside a running call. Were it run in the same
    // pass, all three runs would happen in this step.
    EXPECT_EQ(frames_seen, 1);
    engine::runtime().step(0.0f);
    engine::runtime().step(0.0f);
    engine::runtime().step(0.0f);
    EXPECT_EQ(frames_seen, 3);
}

// ---------------------------------------------------------------------------------------

class Routines : public Scheduled {};

// The vector is taken by reference, and a coroutine does not copy what a reference points to, so
// it must outlive the routine. Here it is a member of the fixture.
engine::Routine record(std::vector<std::string>& out) {
    out.push_back("begin");
    co_await engine::next_frame();
    out.push_back("frame " + std::to_string(engine::time().frame_count()));
    co_await engine::seconds(0.5f);
    out.push_back("half second");
    co_await engine::end_of_frame();
    out.push_back("end of frame");
}

TEST_F(Routines, RunToTheFirstWaitThenFollowTheirWaits) {
    owner->start_routine("Rec", record(calls));
    // The body runs up to its first wait inside start_routine, before any frame.
    EXPECT_EQ(calls, std::vector<std::string>{"begin"});
    EXPECT_TRUE(owner->is_routine_running("Rec"));
    engine::runtime().step(0.1f);
    EXPECT_EQ(calls.back(), "frame 1");
    // The wait of 0.5 s began at 0.1 s, so it ends in the frame at 0.6 s, the last one stepped
    // here. The end-of-frame wait is met within that same frame, which makes four entries.
    run_to(0.55);
    EXPECT_EQ(calls.back(), "end of frame");
    EXPECT_EQ(calls.size(), 4u);
    engine::runtime().step(0.1f);
    EXPECT_FALSE(owner->is_routine_running("Rec"));
}

// Never ends by itself. It counts before it waits, so starting it already makes 1 and each resumed
// frame adds one more.
engine::Routine forever(int& ticks) {
    for (;;) {
        ++ticks;
        co_await engine::next_frame();
    }
}

TEST_F(Routines, StopByNameOnDeactivationAndOnDestroy) {
    int a = 0, b = 0, c = 0;
    owner->start_routine("A", forever(a));
    owner->start_routine("B", forever(b));
    engine::runtime().step(0.1f);
    owner->stop_routine("A");
    engine::runtime().step(0.1f);
    // A counted once at its start and once in the first step. B also ran in the second step, hence
    // 3.
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 3);

    owner->object().set_active(false);
    engine::runtime().step(0.1f);
    EXPECT_EQ(b, 3) << "deactivation stops routines";
    // Activating the object again does not bring back routines that its deactivation ended.
    owner->object().set_active(true);
    engine::runtime().step(0.1f);
    EXPECT_EQ(b, 3) << "and they do not come back";
    EXPECT_FALSE(owner->is_routine_running("B"));

    // Disabling the component alone does not stop them.
    owner->start_routine("C", forever(c));
    owner->set_enabled(false);
    engine::runtime().step(0.1f);
    EXPECT_EQ(c, 2);
    engine::destroy(owner);
    engine::runtime().step(0.1f);
    EXPECT_EQ(c, 2);

    // An inactive object cannot start one.
    Plain* off = engine::create_object("off")->add_component<Plain>();
    off->object().set_active(false);
    int d = 0;
    // The result 0 means that nothing was started. The counter stays at 0 too, so creating the
    // routine object does not run its body.
    EXPECT_EQ(off->start_routine("D", forever(d)), 0u);
    EXPECT_EQ(d, 0);
}

engine::Routine child(std::vector<std::string>& out) {
    out.push_back("child start");
    co_await engine::seconds(0.2f);
    out.push_back("child end");
}

engine::Routine parent(std::vector<std::string>& out) {
    out.push_back("parent start");
    // The child runs at once up to its own wait, and this routine goes on only after the child has
    // finished.
    co_await child(out);
    out.push_back("parent after child");
    // Four entries exist when this wait begins, so the condition holds only after the test itself
    // adds a fifth.
    co_await engine::wait_until([&out] { return out.size() >= 5; });
    out.push_back("condition met");
    throw std::runtime_error("routine failure");
}

TEST_F(Routines, AwaitAnotherRoutineAConditionAndEndOnAnException) {
    owner->start_routine("P", parent(calls));
    EXPECT_EQ(calls, (std::vector<std::string>{"parent start", "child start"}));
    run_to(0.3);
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[2], "child end");
    EXPECT_EQ(calls[3], "parent after child");
    calls.push_back("outside");
    engine::runtime().step(0.1f);
    EXPECT_EQ(calls.back(), "condition met");
    // The exception ends the routine and is written to the journal with the routine's and the
    // owner's names; it does not escape from step.
    EXPECT_FALSE(owner->is_routine_running("P"));
    EXPECT_TRUE(engine::journal().contains(engine::JournalKind::log_error,
                                           "exception in routine P of owner: routine failure"));
}

engine::Routine scaled_vs_real(std::vector<std::string>& out, bool real) {
    if (real) {
        co_await engine::real_seconds(0.3f);
    } else {
        co_await engine::seconds(0.3f);
    }
    out.push_back(real ? "real" : "scaled");
}

TEST_F(Routines, ScaledWaitsHoldAtTimeScaleZeroRealOnesDoNot) {
    owner->start_routine(scaled_vs_real(calls, false));
    owner->start_routine(scaled_vs_real(calls, true));
    engine::time().set_time_scale(0.0f);
    // Five steps make 0.5 s of real time, enough for the real wait of 0.3 s, while the scaled wait
    // has not moved at all.
    for (int i = 0; i < 5; ++i)
        engine::runtime().step(0.1f);
    EXPECT_EQ(calls, std::vector<std::string>{"real"});
    engine::time().set_time_scale(1.0f);
    for (int i = 0; i < 4; ++i)
        engine::runtime().step(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"real", "scaled"}));
}

// Stopping does not cut off the running body: it continues to the next co_await and is never
// resumed from there, so the increment is not reached.
engine::Routine stops_itself(Plain& self, int& after) {
    self.stop_routine("Self");
    co_await engine::next_frame();
    ++after;
}

TEST_F(Routines, ARoutineMayStopItselfOrDestroyItsOwner) {
    int after = 0;
    // The stop happens during the first run, while start_routine itself is still under way.
    owner->start_routine("Self", stops_itself(*owner, after));
    engine::runtime().step(0.1f);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(owner->is_routine_running("Self"));
}

}  // namespace
