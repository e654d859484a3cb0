// Handles and destroy: a destroyed target is dead at once (handles empty, lookups skip it,
// its callbacks stop), its subtree goes with it, and its memory goes at the end of the frame.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "core_probe.hpp"
#include "engine/core.hpp"
#include "engine/testing.hpp"

namespace {

using core_test::EventLog;
using core_test::Plain;
using core_test::Probe;

class Handles : public ::testing::Test {
  protected:
    void SetUp() override { engine::testing::reset_engine(); }
    EventLog log;
};

TEST_F(Handles, ObjectHandlesEmptyAtOnceForTheWholeSubtree) {
    engine::Object* root = engine::create_object("root");
    engine::Object* mid = engine::create_object("mid", &root->transform());
    engine::Object* leaf = engine::create_object("leaf", &mid->transform());
    engine::Object* other = engine::create_object("other");
    leaf->add_component<Probe>("L", &log);
    for (auto* o : {root, mid, leaf})
        o->set_tag("Enemy");

    engine::Ref<engine::Object> r_root = root, r_mid = mid, r_leaf = leaf, r_other = other;
    engine::Ref<Probe> r_probe = leaf->get_component<Probe>();
    engine::Ref<engine::Transform> r_transform = &leaf->transform();
    ASSERT_TRUE(r_probe);
    EXPECT_EQ(engine::find_all_with_tag("Enemy").size(), 3u);

    engine::destroy(mid);
    EXPECT_TRUE(r_root);
    EXPECT_TRUE(r_other);
    EXPECT_FALSE(r_mid);
    EXPECT_FALSE(r_leaf);
    EXPECT_FALSE(r_probe);
    EXPECT_FALSE(r_transform);
    EXPECT_EQ(r_leaf.get(), nullptr);
    EXPECT_EQ(r_leaf, nullptr);
    EXPECT_EQ(r_leaf, engine::Ref<engine::Object>());
    EXPECT_EQ(log.joined(), "L:awake L:enable L:disable L:destroy");
    EXPECT_EQ(engine::find_all_with_tag("Enemy"), std::vector<engine::Object*>{root});
    EXPECT_EQ(root->transform().find("mid"), nullptr);
    EXPECT_EQ(root->get_component_in_children<Probe>(true), nullptr);
    EXPECT_TRUE(engine::journal().contains(engine::JournalKind::destroyed, "mid"));
    EXPECT_EQ(engine::journal().count(engine::JournalKind::destroyed), 1u)
        << "only the root is journalled";

    // Memory stays until the end of the frame; children stay listed until then.
    EXPECT_EQ(root->transform().child_count(), 1u);
    EXPECT_EQ(engine::runtime().objects().size(), 4u);
    engine::runtime().step(0.0f);
    EXPECT_EQ(engine::runtime().objects().size(), 2u);
    EXPECT_EQ(root->transform().child_count(), 0u);
    EXPECT_EQ(engine::runtime().live_component_count(), 0u);
}

TEST_F(Handles, ComponentDestroyLeavesTheObjectAndSiblings) {
    engine::Object* o = engine::create_object("o");
    Probe* a = o->add_component<Probe>("A", &log);
    Probe* b = o->add_component<Probe>("B", &log);
    engine::Ref<Probe> ra = a, rb = b;
    engine::destroy(a);
    EXPECT_FALSE(ra);
    EXPECT_TRUE(rb);
    EXPECT_EQ(o->get_component<Probe>(), b);
    EXPECT_EQ(o->get_components<Probe>().size(), 1u);
    log.clear();
    engine::runtime().step(0.0f);
    EXPECT_EQ(log.joined(), "B:start B:update B:late");
    EXPECT_EQ(o->components().size(), 1u);

    // A disabled component is not disabled again; one that never woke is not destroyed.
    b->set_enabled(false);
    engine::Object* off = engine::create_object("off");
    off->set_active(false);
    off->add_component<Probe>("Z", &log);
    log.clear();
    engine::destroy(b);
    engine::destroy(off);
    EXPECT_EQ(log.joined(), "B:destroy");
}

TEST_F(Handles, RefsCompareConvertAndCast) {
    engine::Object* o = engine::create_object("o");
    Probe* p = o->add_component<Probe>("P", nullptr);
    engine::Ref<Probe> rp = p;
    engine::Ref<engine::Component> rc = rp;  // to a base
    EXPECT_EQ(rc, rp);
    EXPECT_EQ(rc.get(), static_cast<engine::Component*>(p));
    EXPECT_EQ(engine::ref_cast<Probe>(rc), rp);
    EXPECT_FALSE(engine::ref_cast<Plain>(rc));
    engine::Ref<Probe> other = o->add_component<Probe>("Q", nullptr);
    EXPECT_FALSE(rp == other);
    engine::destroy(p);
    engine::destroy(other.get());
    EXPECT_EQ(rp, other) << "two dead handles read alike";
    EXPECT_EQ(rc, nullptr);
}

TEST_F(Handles, HandlesOutliveTheMemoryOfTheirTargets) {
    // Handles kept past the sweep that frees the target, copied, moved and assigned while
    // dead, and dropped in any order: each reads empty, and nothing leaks or is read after
    // it was given back (the sanitizer builds check the memory).
    engine::Object* o = engine::create_object("o");
    engine::Ref<Probe> kept = o->add_component<Probe>("P", nullptr);
    engine::Ref<engine::Object> object = o;
    engine::Ref<engine::Transform> transform = &o->transform();
    engine::destroy(o);
    engine::testing::step_frames(2);
    engine::Ref<Probe> copy = kept;
    engine::Ref<Probe> moved = std::move(copy);
    engine::Ref<engine::Component> base = moved;
    kept = moved;
    moved = std::move(kept);
    object.reset();
    EXPECT_FALSE(moved);
    EXPECT_FALSE(base);
    EXPECT_FALSE(transform);
    EXPECT_EQ(moved, base);
}

// Targets made in every way a target can be: with new, built while another target waits for
// its constructor, on the stack, inside a shared allocation, and one whose constructor throws.
struct Thing : engine::Tracked {
    explicit Thing(int v = 0, bool fail = false) : value(v) {
        if (fail)
            throw std::runtime_error("refused");
    }
    void kill() { mark_dead(); }
    int value;
};
struct Pair : engine::Tracked {
    explicit Pair(std::unique_ptr<Thing> t) : inner(std::move(t)) {}
    std::unique_ptr<Thing> inner;
};

TEST(TrackedTargets, EveryWayOfMakingATargetKeepsItsOwnLife) {
    auto pair = std::make_unique<Pair>(std::make_unique<Thing>(7));
    engine::Ref<Pair> outer = pair.get();
    engine::Ref<Thing> inner = pair->inner.get();
    Thing on_stack(3);
    engine::Ref<Thing> local = &on_stack;
    auto shared = std::make_shared<Thing>(5);
    engine::Ref<Thing> in_shared = shared.get();
    EXPECT_THROW(Thing(1, true), std::runtime_error);
    EXPECT_THROW((void)std::make_unique<Thing>(1, true), std::runtime_error);
    auto after = std::make_unique<Thing>(9);  // made right after a refused one
    engine::Ref<Thing> later = after.get();

    ASSERT_TRUE(outer && inner && local && in_shared && later);
    EXPECT_EQ(inner->value, 7);
    EXPECT_EQ(later->value, 9);
    pair->inner->kill();
    EXPECT_TRUE(outer) << "the inner target's life is its own";
    EXPECT_FALSE(inner);
    on_stack.kill();
    EXPECT_FALSE(local);
    EXPECT_TRUE(in_shared && later);
    pair.reset();
    shared.reset();
    after.reset();
    EXPECT_FALSE(outer);
    EXPECT_FALSE(in_shared) << "a target deleted without a destroy reads empty all the same";
    EXPECT_FALSE(later);
}

// A scene singleton in the form game classes use.
struct Manager : engine::Component {
    static engine::Ref<Manager> current;
    bool went_on = false;
    void awake() override {
        if (!engine::claim_current(current, this, engine::LogLevel::error, "Not Single Manager"))
            return;
        went_on = true;
    }
};
engine::Ref<Manager> Manager::current;

TEST_F(Handles, CurrentIsClaimedOnceAndFreedByDestroy) {
    Manager::current.reset();
    Manager* first = engine::create_object("m1")->add_component<Manager>();
    Manager* second = engine::create_object("m2")->add_component<Manager>();
    EXPECT_EQ(Manager::current.get(), first);
    EXPECT_TRUE(first->went_on);
    EXPECT_FALSE(second->went_on);
    EXPECT_EQ(engine::journal().count(engine::JournalKind::log_error, "Not Single Manager"), 1u);
    // Claiming again by the holder is fine.
    EXPECT_TRUE(engine::claim_current(Manager::current, first, engine::LogLevel::error, "x"));

    engine::destroy(&first->object());
    EXPECT_FALSE(Manager::current) << "a static handle outlives its object but reads empty";
    Manager* third = engine::create_object("m3")->add_component<Manager>();
    EXPECT_EQ(Manager::current.get(), third);
    engine::release_current(Manager::current, third);
    EXPECT_FALSE(Manager::current);
}

TEST_F(Handles, AddComponentToADeadObjectIsRefused) {
    engine::Object* o = engine::create_object("o");
    engine::destroy(o);
    EXPECT_EQ(o->add_component<Plain>(), nullptr);
    EXPECT_TRUE(engine::journal().contains(engine::JournalKind::log_error,
                                           "add_component on a destroyed object: o"));
}

TEST_F(Handles, DelayedDestroyWaitsInScaledTime) {
    engine::Object* o = engine::create_object("o");
    engine::Ref<engine::Object> r = o;
    engine::destroy(o, 1.0f);
    engine::testing::step_seconds(0.9f, 0.1f);
    EXPECT_TRUE(r);
    engine::time().set_time_scale(0.0f);
    engine::testing::step_seconds(5.0f, 0.1f);
    EXPECT_TRUE(r) << "no scaled time passed";
    engine::time().set_time_scale(1.0f);
    engine::testing::step_seconds(0.2f, 0.1f);
    EXPECT_FALSE(r);
}

// Destroying from inside each pass: the destroyed component gets no further callbacks, its
// teardown runs once, and the frame goes on for the others.
struct PassCase {
    const char* pass;
    std::function<void(Probe&, std::function<void()>)> arm;
};

class DestroyDuringPass : public Handles, public ::testing::WithParamInterface<PassCase> {};

TEST_P(DestroyDuringPass, VictimStopsAtOnceAndTheFrameGoesOn) {
    const PassCase& c = GetParam();
    engine::Object* killer_obj = engine::create_object("killer");
    engine::Object* victim_obj = engine::create_object("victim");
    engine::Object* bystander_obj = engine::create_object("bystander");
    Probe* killer = killer_obj->add_component<Probe>("K", &log);
    Probe* victim = victim_obj->add_component<Probe>("V", &log);
    bystander_obj->add_component<Probe>("B", &log);
    engine::Ref<Probe> r_victim = victim;
    bool fired = false;
    c.arm(*killer, [&] {
        if (fired)
            return;
        fired = true;
        engine::destroy(victim_obj);
        engine::destroy(killer_obj);  // itself too
        EXPECT_FALSE(r_victim);
    });
    for (int i = 0; i < 3; ++i)
        engine::runtime().step(0.02f);
    ASSERT_TRUE(fired) << c.pass;
    EXPECT_EQ(log.count("V:destroy"), 1u);
    EXPECT_EQ(log.count("K:destroy"), 1u);
    const auto& ev = log.events;
    const auto at = std::find(ev.begin(), ev.end(), "V:destroy");
    for (auto it = at; it != ev.end(); ++it) {
        const bool teardown = *it == "V:destroy" || *it == "K:destroy" || *it == "K:disable";
        const bool of_the_dead = it->rfind("V:", 0) == 0 || it->rfind("K:", 0) == 0;
        EXPECT_TRUE(teardown || !of_the_dead) << "called after destroy: " << *it;
    }
    EXPECT_EQ(log.count("B:update"), 3u);
    EXPECT_EQ(log.count("B:late"), 3u);
    EXPECT_EQ(engine::runtime().objects().size(), 1u);
}

engine::Routine wait_then(std::function<void()> fn, bool at_end_of_frame) {
    if (at_end_of_frame) {
        co_await engine::end_of_frame();
    } else {
        co_await engine::next_frame();
    }
    fn();
}

INSTANTIATE_TEST_SUITE_P(AllPasses, DestroyDuringPass,
                         ::testing::Values(PassCase{"start",
                                                    [](Probe& p, std::function<void()> f) {
                                                        p.on_start = [f](Probe&) { f(); };
                                                    }},
                                           PassCase{"fixed",
                                                    [](Probe& p, std::function<void()> f) {
                                                        p.on_fixed = [f](Probe&) { f(); };
                                                    }},
                                           PassCase{"update",
                                                    [](Probe& p, std::function<void()> f) {
                                                        p.on_update = [f](Probe&) { f(); };
                                                    }},
                                           PassCase{"late",
                                                    [](Probe& p, std::function<void()> f) {
                                                        p.on_late = [f](Probe&) { f(); };
                                                    }},
                                           PassCase{"scheduled call",
                                                    [](Probe& p, std::function<void()> f) {
                                                        p.invoke("kill", 0.01f, f);
                                                    }},
                                           PassCase{"routine",
                                                    [](Probe& p, std::function<void()> f) {
                                                        p.start_routine("kill",
                                                                        wait_then(f, false));
                                                    }},
                                           PassCase{"end of frame",
                                                    [](Probe& p, std::function<void()> f) {
                                                        p.start_routine("kill", wait_then(f, true));
                                                    }},
                                           PassCase{"frame hook",
                                                    [](Probe&, std::function<void()> f) {
                                                        auto id =
                                                            std::make_shared<engine::PhaseHookId>();
                                                        *id = engine::runtime().add_phase_hook(
                                                            engine::FramePhase::animation,
                                                            [f, id](float) {
                                                                f();
                                                                engine::runtime().remove_phase_hook(
                                                                    *id);
                                                            });
                                                    }}),
                         [](const ::testing::TestParamInfo<PassCase>& info) {
                             std::string n = info.param.pass;
                             for (char& ch : n) {
                                 if (ch == ' ')
                                     ch = '_';
                             }
                             return n;
                         });

}  // namespace
