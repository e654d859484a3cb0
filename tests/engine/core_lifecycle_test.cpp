// Order of component callbacks: waking inside add_component (also nested and from inside a
// pass), start before the first update, enable/disable only on real changes, deferred wake
// in builders.

#include <gtest/gtest.h>

#include "core_probe.hpp"
#include "engine/core.hpp"
#include "engine/testing.hpp"

namespace {

using core_test::EventLog;
using core_test::Probe;

// Each test drives the engine by hand: it attaches probes that append "id:callback" to the shared
// log, steps frames with a chosen dt and compares the joined text. That checks the set of
// callbacks and their order at once, since one extra or misplaced event changes the string.
class Lifecycle : public ::testing::Test {
  protected:
    // Objects, time, prefs and the journal are reached through global functions, so without this
    // reset one test would see another's leftovers, such as a frame count or a quit entry that is
    // expected to be exactly 1.
    void SetUp() override { engine::testing::reset_engine(); }
    EventLog log;
};

TEST_F(Lifecycle, AddWakesInsideTheCallAndStartsBeforeTheFirstUpdate) {
    engine::Object* o = engine::create_object("a");
    Probe* p = o->add_component<Probe>("A", &log);
    ASSERT_NE(p, nullptr);
    // No frame has been stepped yet, so both events can only have come from inside add_component.
    EXPECT_EQ(log.joined(), "A:awake A:enable");
    EXPECT_TRUE(p->is_active_and_enabled());

    log.clear();
    // A dt of 0.02 gives one fixed step here. The start comes before that fixed step, not merely
    // before the update.
    engine::runtime().step(0.02f);
    EXPECT_EQ(log.joined(), "A:start A:fixed A:update A:late");
    log.clear();
    engine::runtime().step(0.0f);  // dt 0: no fixed step, but a frame
    EXPECT_EQ(log.joined(), "A:update A:late");
}

// Adds a Probe "B" to its own object while it wakes.
struct NestingProbe : Probe {
    explicit NestingProbe(EventLog* l) : Probe("A", l) {}
    Probe* inner = nullptr;
    // The base call comes first so that "A:awake" is logged before anything of B. The nested add
    // then runs B through awake and enable before this function returns, and only after that is A
    // enabled.
    void awake() override {
        Probe::awake();
        inner = object().add_component<Probe>("B", log);
    }
};

TEST_F(Lifecycle, NestedAddInsideAwakeWakesTheInnerComponentFirst) {
    engine::Object* o = engine::create_object("a");
    auto* outer = o->add_component<NestingProbe>(&log);
    ASSERT_NE(outer->inner, nullptr);
    EXPECT_EQ(log.joined(), "A:awake B:awake B:enable A:enable");
    // B was enabled first, but A was attached first, and the lookup goes by attachment. A search
    // for the base type also finds the derived NestingProbe.
    EXPECT_EQ(o->get_component<Probe>(), outer) << "first attached, derived types count";

    log.clear();
    // Two orders show in this one frame: starts follow enabling (B, then A), while update and late
    // update follow attachment (A, then B).
    engine::runtime().step(0.0f);
    // Both start before either updates (in the order they were enabled).
    EXPECT_EQ(log.joined(), "B:start A:start A:update B:update A:late B:late");
}

TEST_F(Lifecycle, AddInsideUpdateWakesAtOnceAndUpdatesFromTheNextFrame) {
    engine::Object* o = engine::create_object("a");
    Probe* a = o->add_component<Probe>("A", &log);
    Probe* added = nullptr;
    a->on_update = [&](Probe& self) {
        // The hook runs on every update, so without this guard the second frame would attach
        // another C.
        if (added == nullptr) {
            added = self.object().add_component<Probe>("C", &log);
            EXPECT_TRUE(added->is_active_and_enabled());
        }
    };
    engine::runtime().step(0.0f);
    // C is awake and enabled in the middle of the update pass, but it has not started, so it gets
    // neither an update nor a late update in this frame.
    EXPECT_EQ(log.joined(), "A:awake A:enable A:start A:update C:awake C:enable A:late");
    log.clear();
    engine::runtime().step(0.0f);
    // The pending start of C runs ahead of the whole update pass, which is why it comes even
    // before A:update.
    EXPECT_EQ(log.joined(), "C:start A:update C:update A:late C:late");
}

TEST_F(Lifecycle, AddInsideFixedUpdateWaitsForStartBeforeItsUpdate) {
    engine::Object* o = engine::create_object("a");
    Probe* a = o->add_component<Probe>("A", &log);
    bool done = false;
    a->on_fixed = [&](Probe& self) {
        // Keeps the add to a single one, however many fixed steps the test runs.
        if (!done) {
            done = true;
            self.object().add_component<Probe>("F", &log);
        }
    };
    engine::runtime().step(0.02f);
    // F woke in the fixed step but had no start yet, so it gets no update in this frame.
    EXPECT_EQ(log.joined(), "A:awake A:enable A:start A:fixed F:awake F:enable A:update A:late");
    log.clear();
    engine::runtime().step(0.0f);
    EXPECT_EQ(log.joined(), "F:start A:update F:update A:late F:late");
}

// Enable and disable follow one combined state: the component's own flag together with the
// activity of its object and all parents. A callback is due only when that combination flips, not
// whenever one of its parts changes.
TEST_F(Lifecycle, EnableAndDisableFireOnlyOnRealChanges) {
    engine::Object* parent = engine::create_object("parent");
    engine::Object* child = engine::create_object("child", &parent->transform());
    Probe* p = child->add_component<Probe>("P", &log);
    // Drops the awake and enable from attaching, so that the table starts from an enabled
    // component on an active object.
    log.clear();

    // One row: the text shown on failure, the change to make, and the whole log expected from that
    // change alone. An empty string means that no callback may fire.
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* expected;
    };
    // The rows build on each other and must keep their order. After "disable", P stays effectively
    // off through five silent rows, because at each point its own flag, the parent or the child is
    // still off. Only "child back" makes all three true again, and so gives the single P:enable.
    const std::vector<Step> steps = {
        {"enable when enabled", [&] { p->set_enabled(true); }, ""},
        {"activate when active", [&] { child->set_active(true); }, ""},
        {"disable", [&] { p->set_enabled(false); }, "P:disable"},
        {"disable again", [&] { p->set_enabled(false); }, ""},
        {"deactivate while disabled", [&] { parent->set_active(false); }, ""},
        {"enable while parent inactive", [&] { p->set_enabled(true); }, ""},
        {"child inactive below inactive parent", [&] { child->set_active(false); }, ""},
        {"parent back, child still inactive", [&] { parent->set_active(true); }, ""},
        {"child back", [&] { child->set_active(true); }, "P:enable"},
        {"parent off", [&] { parent->set_active(false); }, "P:disable"},
        {"parent on", [&] { parent->set_active(true); }, "P:enable"},
    };
    for (const auto& s : steps) {
        log.clear();
        s.act();
        EXPECT_EQ(log.joined(), s.expected) << s.what;
    }
    EXPECT_EQ(log.count("P:awake"), 0u) << "awake ran once, before the steps";
}

TEST_F(Lifecycle, InactiveObjectWakesItsComponentsWhenFirstActivated) {
    engine::Object* o = engine::create_object("a");
    // Must come before the add; on an active object add_component would wake the probe at once.
    o->set_active(false);
    Probe* p = o->add_component<Probe>("P", &log);
    engine::runtime().step(0.0f);
    EXPECT_EQ(log.joined(), "");
    EXPECT_FALSE(p->is_active_and_enabled());

    o->set_active(true);
    // The activation itself wakes the component, with no frame in between. Start still waits for
    // the next step.
    EXPECT_EQ(log.joined(), "P:awake P:enable");
    log.clear();
    engine::runtime().step(0.0f);
    EXPECT_EQ(log.joined(), "P:start P:update P:late");

    // A disabled component wakes with its object, but neither enables nor starts.
    engine::Object* o2 = engine::create_object("b");
    o2->set_active(false);
    Probe* q = o2->add_component<Probe>("Q", &log);
    // Set before the first wake, so that the activation below meets a component whose own flag is
    // off.
    q->set_enabled(false);
    log.clear();
    o2->set_active(true);
    engine::runtime().step(0.0f);
    EXPECT_EQ(log.count("Q:awake"), 1u);
    EXPECT_EQ(log.count("Q:enable"), 0u);
    EXPECT_EQ(log.count("Q:start"), 0u);
    // Enabling makes up for what was held back: the next step runs the start and, in the same
    // frame, the first update.
    q->set_enabled(true);
    engine::runtime().step(0.0f);
    EXPECT_EQ(log.count("Q:start"), 1u);
    EXPECT_EQ(log.count("Q:update"), 1u);
}

TEST_F(Lifecycle, ReparentingUnderAnInactiveObjectDisables) {
    engine::Object* off = engine::create_object("off");
    off->set_active(false);
    engine::Object* o = engine::create_object("o");
    o->add_component<Probe>("P", &log);
    log.clear();
    // The object's own active flag is untouched; only its place in the tree changes, and that is
    // enough to disable the component. Moving it back to the root below enables it again.
    o->transform().set_parent(&off->transform());
    EXPECT_FALSE(o->active_in_hierarchy());
    EXPECT_EQ(log.joined(), "P:disable");
    log.clear();
    o->transform().set_parent(nullptr);
    EXPECT_TRUE(o->active_in_hierarchy());
    EXPECT_EQ(log.joined(), "P:enable");
}

// Takes a snapshot of what is visible at the moment of waking. A -1 left in either field means
// that awake has not run; sibling_seen turns to 0 or 1 depending on whether the tagged object was
// found.
struct Configured : engine::Component {
    int speed = 0;
    int seen_in_awake = -1;
    int sibling_seen = -1;
    void awake() override {
        seen_in_awake = speed;
        sibling_seen = engine::find_with_tag("Later") != nullptr ? 1 : 0;
    }
};

TEST_F(Lifecycle, BuildersAndTemplatesWakeOnceTheTreeIsComplete) {
    Configured* in_scene = nullptr;
    // The builder only runs when the scene is loaded. Had the component woken inside
    // add_component, it would have seen speed 0 and no "Later" object, since both come after the
    // add.
    engine::register_scene(1, "Field", [&](engine::Scene& scene) {
        engine::Object* a = scene.create_object("a");
        in_scene = a->add_component<Configured>();
        in_scene->speed = 7;  // scene data is filled in before the wake
        scene.create_object("b")->set_tag("Later");
    });
    ASSERT_TRUE(engine::runtime().load_scene_now(1));
    ASSERT_NE(in_scene, nullptr);
    EXPECT_EQ(in_scene->seen_in_awake, 7);
    EXPECT_EQ(in_scene->sibling_seen, 1);

    engine::register_template("Wolf", [] {
        engine::Object* root = engine::create_object("Wolf");
        root->add_component<Configured>()->speed = 3;
        return root;
    });
    engine::Object* wolf = engine::instantiate("Wolf", {1, 2, 3}, engine::Quaternion(1, 0, 0, 0));
    ASSERT_NE(wolf, nullptr);
    // The suffix goes on the new object's name only; the journal entry checked below uses the
    // registered name.
    EXPECT_EQ(wolf->name(), "Wolf(Clone)");
    EXPECT_EQ(wolf->get_component<Configured>()->seen_in_awake, 3);
    EXPECT_EQ(wolf->transform().position(), engine::Vector3(1, 2, 3));
    EXPECT_TRUE(engine::journal().contains(engine::JournalKind::instantiated, "Wolf"));
    // An unregistered name gives null.
    EXPECT_EQ(engine::instantiate("Nothing", {}, engine::Quaternion(1, 0, 0, 0)), nullptr);
}

TEST_F(Lifecycle, ExceptionInOneCallbackIsLoggedAndTheFrameGoesOn) {
    engine::Object* o = engine::create_object("thrower");
    Probe* a = o->add_component<Probe>("A", &log);
    o->add_component<Probe>("B", &log);
    a->on_update = [](Probe&) { throw std::runtime_error("boom"); };
    log.clear();
    engine::runtime().step(0.0f);
    // A's own entry is there because the probe logs before it runs its hook, and so before the
    // throw. B's entry shows that the rest of the pass still ran.
    EXPECT_EQ(log.joined("update"), "A:update B:update");
    // The message names the callback and the object, "thrower", not the probe's id.
    EXPECT_TRUE(engine::journal().contains(engine::JournalKind::log_error,
                                           "exception in update of thrower: boom"));
}

TEST_F(Lifecycle, PauseAndResumePairUpAndQuitRunsOnce) {
    engine::Object* o = engine::create_object("a");
    o->add_component<Probe>("A", &log);
    engine::runtime().application_pause(false);  // a resume without a pause: dropped
    EXPECT_EQ(log.joined("resume"), "");
    engine::runtime().application_pause(true);
    engine::runtime().application_pause(true);  // repeated: dropped
    o->add_component<Probe>("Late", &log);      // joined while paused
    engine::runtime().application_pause(false);
    EXPECT_EQ(log.count("A:pause"), 1u);
    EXPECT_EQ(log.count("A:resume"), 1u);
    EXPECT_EQ(log.count("Late:resume"), 0u) << "never heard the pause";

    // No step follows, so the quit callback runs inside this call. The second call must add no
    // callback, no journal entry and no further save.
    engine::app().quit();
    engine::app().quit();
    EXPECT_EQ(log.count("A:quit"), 1u);
    EXPECT_TRUE(engine::app().quit_requested());
    EXPECT_EQ(engine::journal().count(engine::JournalKind::quit), 1u);
    EXPECT_EQ(engine::prefs().save_count(), 1u) << "the store is saved at quit";
}

}  // namespace

namespace {

TEST_F(Lifecycle, DeferredWakeScopesNestAndWakeInOrderOfAdding) {
    engine::Object* o = engine::create_object("o");
    {
        // Components added while this scope is open stay asleep until its destructor runs. With
        // nested scopes, only the end of the outermost one wakes them.
        engine::DeferredWake outer;
        o->add_component<Probe>("A", &log);
        {
            engine::DeferredWake inner;
            o->add_component<Probe>("B", &log);
        }
        EXPECT_EQ(log.joined(), "") << "the inner scope's end wakes nothing";
        o->set_active(false);
        o->set_active(true);
        EXPECT_EQ(log.joined(), "") << "activation does not wake deferred components";
    }
    // Each component finishes awake and enable before the next one wakes, so the result is not two
    // awakes followed by two enables.
    EXPECT_EQ(log.joined(), "A:awake A:enable B:awake B:enable");
}

TEST_F(Lifecycle, SteppingFromInsideAFrameIsRefused) {
    Probe* p = engine::create_object("o")->add_component<Probe>("A", &log);
    // Without the refusal this would recurse: the inner step would update A again, which would
    // step again. The nested call returns without counting a frame, so the frame count stays at 1.
    p->on_update = [](Probe&) { engine::runtime().step(0.1f); };
    engine::runtime().step(0.0f);
    EXPECT_EQ(engine::time().frame_count(), 1);
    EXPECT_EQ(log.count("A:update"), 1u);
    EXPECT_TRUE(engine::journal().contains(engine::JournalKind::log_error,
                                           "Runtime::step called from inside a frame; ignored"));
}

}  // namespace
