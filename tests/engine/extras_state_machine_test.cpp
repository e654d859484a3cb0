#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animator_controller.hpp"
#include "engine/log.hpp"

namespace engine {
namespace {

using Mode = AnimatorConditionMode;
using Type = AnimatorParameterType;

// Idle (looping) -> Attack on AnimState > 0, -> Run on Run, Any -> Die on the Die trigger;
// Attack returns to Idle at its end. Attack raises "Hit" at 0.5 and "Start" at 0.
std::shared_ptr<AnimatorController> monster() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "monster";
    c->add_parameter("AnimState", Type::int_value)
        .add_parameter("Run", Type::bool_value)
        .add_parameter("Speed", Type::float_value, 1.5f)
        .add_parameter("Die", Type::trigger)
        .add_parameter("hit", Type::trigger);
    c->add_state("Idle", 2.0f, true).event(0.25f, "Step");
    c->add_state("Run", 1.0f, true);
    c->add_state("Attack", 1.0f).event(0.5f, "Hit", "s").event(0.0f, "Start");
    c->states.back().events[0].float_parameter = 2.0f;
    c->states.back().events[0].int_parameter = 3;
    c->add_state("Die", 2.0f);
    c->add_transition("", "Die").when("Die", Mode::if_true);
    c->add_transition("Idle", "Attack").when("AnimState", Mode::greater, 0);
    c->add_transition("Idle", "Run").when("Run", Mode::if_true);
    c->add_transition("Run", "Idle").when("Run", Mode::if_false);
    c->add_transition("Attack", "Idle").at_exit_time(1.0f);
    return c;
}

class StateMachineTest : public testing::Test {
  protected:
    void SetUp() override {
        journal().clear();
        sm.set_controller(monster());
        sm.set_label("Goblin");
        sm.set_event_sink([this](const AnimationEvent& e) {
            events.push_back(e.function + "@" + e.state);
            last = e;
        });
    }
    AnimatorStateMachine sm;
    std::vector<std::string> events;
    AnimationEvent last;
};

TEST_F(StateMachineTest, ParametersOfUnknownNameOrKindAreIgnored) {
    EXPECT_FLOAT_EQ(sm.get_float("Speed"), 1.5f);
    sm.set_integer("AnimState", 2);
    sm.set_bool("AnimState", true);   // wrong kind
    sm.set_float("AnimState", 9.0f);  // wrong kind
    sm.set_bool("Nope", true);
    sm.set_float("Speed", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(sm.get_integer("AnimState"), 2);
    EXPECT_FALSE(sm.get_bool("Nope"));
    EXPECT_EQ(sm.get_integer("Nope"), 0);
    EXPECT_FLOAT_EQ(sm.get_float("Speed"), 1.5f);
    EXPECT_FALSE(sm.has_parameter("Nope"));
    sm.set_trigger("Nope");
    EXPECT_EQ(journal().count(JournalKind::animator_trigger), 0u);
    sm.set_trigger("Die");
    EXPECT_TRUE(sm.get_trigger("Die"));
    EXPECT_TRUE(journal().contains(JournalKind::animator_trigger, "Goblin:Die"));
    sm.reset_trigger("Die");
    EXPECT_FALSE(sm.get_trigger("Die"));
}

TEST_F(StateMachineTest, TransitionsFollowConditionsAndStateEnd) {
    struct Step {
        const char* action;  // "attack", "run", "stop", "die", "-"
        float dt;
        const char* state;
    };
    const Step steps[] = {
        {"-", 0.1f, "Idle"},  // the default state is entered on the first update
        {"run", 0.1f, "Run"},       {"stop", 0.1f, "Idle"},
        {"attack", 0.1f, "Attack"}, {"-", 0.5f, "Attack"},  // 0.6 of 1 s
        {"-", 0.5f, "Attack"},  // reaches 1.1: still Attack until the next update
        {"-", 0.0f, "Idle"},    // the exit time passed: back to Idle (AnimState still 1)
        {"die", 0.0f, "Die"},   // any state wins over Idle -> Attack
        {"die", 0.0f, "Die"},   // no re-entry of the same state from any state
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        const std::string a = s.action;
        if (a == "run") {
            sm.set_bool("Run", true);
        } else if (a == "stop") {
            sm.set_bool("Run", false);
        } else if (a == "attack") {
            sm.set_integer("AnimState", 1);
        } else if (a == "die") {
            sm.set_trigger("Die");
        }
        sm.update(s.dt);
        EXPECT_EQ(sm.current_state().name, s.state);
    }
    // The first Die trigger was consumed by its transition; the second was not (no
    // transition fired), so it stays set.
    EXPECT_TRUE(sm.get_trigger("Die"));
    const auto states = journal().texts(JournalKind::animator_state);
    EXPECT_EQ(states, (std::vector<std::string>{"Goblin:Idle", "Goblin:Run", "Goblin:Idle",
                                                "Goblin:Attack", "Goblin:Idle", "Goblin:Die"}));
}

TEST_F(StateMachineTest, TriggerIsConsumedByTheTransitionItFires) {
    sm.update(0.1f);
    sm.set_trigger("Die");
    sm.set_trigger("hit");  // no transition uses it: it stays set
    sm.update(0.1f);
    EXPECT_TRUE(sm.is_in_state("Die"));
    EXPECT_FALSE(sm.get_trigger("Die"));
    EXPECT_TRUE(sm.get_trigger("hit"));
}

// A machine that found no transition for many updates in a state none of whose transitions
// waits on time rests; every way of changing a parameter wakes it for the very next update,
// and writing the value it already holds changes nothing.
TEST_F(StateMachineTest, AMachineAtRestWakesOnEveryParameterChange) {
    struct Case {
        const char* name;
        void (*change)(AnimatorStateMachine&);
        const char* state;
    };
    const Case cases[] = {
        {"bool by name", [](AnimatorStateMachine& m) { m.set_bool("Run", true); }, "Run"},
        {"bool by id",
         [](AnimatorStateMachine& m) { m.set_bool(animator_parameter_id("Run"), true); }, "Run"},
        {"integer by name", [](AnimatorStateMachine& m) { m.set_integer("AnimState", 2); },
         "Attack"},
        {"integer by id",
         [](AnimatorStateMachine& m) { m.set_integer(animator_parameter_id("AnimState"), 2); },
         "Attack"},
        {"trigger by name", [](AnimatorStateMachine& m) { m.set_trigger("Die"); }, "Die"},
        {"trigger by id",
         [](AnimatorStateMachine& m) { m.set_trigger(animator_parameter_id("Die")); }, "Die"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimatorStateMachine m;
        m.set_controller(monster());
        for (int i = 0; i < 50; ++i) {
            m.set_bool("Run", false);  // the value it holds: no change
            m.set_integer("AnimState", 0);
            m.update(0.1f);
        }
        ASSERT_TRUE(m.is_in_state("Idle"));
        c.change(m);
        m.update(0.1f);
        EXPECT_EQ(m.current_state().name, c.state);
    }
}

// A state left on its exit time leaves by time alone, however long no parameter changed;
// and a controller with more parameters than the machine keeps inline reads and writes the
// last of them like the first.
TEST(StateMachineRest, ExitTimesPassWithoutChangesAndManyParametersWork) {
    auto c = std::make_shared<AnimatorController>();
    c->name = "many";
    for (int i = 0; i < 12; ++i)
        c->add_parameter("p" + std::to_string(i), Type::bool_value);
    c->add_state("Idle", 1.0f, true);
    c->add_state("Swing", 0.5f);
    c->add_state("Last", 1.0f, true);
    c->add_transition("Idle", "Swing").when("p0", Mode::if_true);
    c->add_transition("Swing", "Idle").at_exit_time(1.0f);
    c->add_transition("Idle", "Last").when("p11", Mode::if_true).when("p0", Mode::if_false);
    AnimatorStateMachine m;
    m.set_controller(c);
    m.update(0.1f);
    m.set_bool("p0", true);
    m.update(0.1f);
    ASSERT_TRUE(m.is_in_state("Swing"));
    m.set_bool("p0", false);
    for (int i = 0; i < 4; ++i)
        m.update(0.1f);
    EXPECT_TRUE(m.is_in_state("Swing"));  // 0.4 of its 0.5 s
    m.update(0.2f);
    m.update(0.0f);
    EXPECT_TRUE(m.is_in_state("Idle"));
    m.set_bool(animator_parameter_id("p11"), true);
    EXPECT_TRUE(m.get_bool("p11"));
    EXPECT_FALSE(m.get_bool("p10"));
    m.update(0.1f);
    EXPECT_TRUE(m.is_in_state("Last"));
}

// A state that does not loop and found no transition rests until the earliest exit time
// ahead; an exit time already passed still fires on the very next update once its condition
// comes true. Steps of 1/8 s keep the times exact.
TEST(StateMachineRest, AStateThatDoesNotLoopRestsUntilItsNextExitTime) {
    auto c = std::make_shared<AnimatorController>();
    c->name = "strike";
    c->add_parameter("p0", Type::bool_value).add_parameter("p1", Type::bool_value);
    c->add_state("Strike", 1.0f);
    c->add_state("Early", 1.0f, true);
    c->add_state("Late", 1.0f, true);
    c->add_state("End", 1.0f, true);
    c->add_transition("Strike", "Early").at_exit_time(0.25f).when("p0", Mode::if_true);
    c->add_transition("Strike", "Late").at_exit_time(0.5f).when("p1", Mode::if_true);
    c->add_transition("Strike", "End").at_exit_time(0.75f);
    struct Case {
        const char* parameter;  // set after update `after`, or nullptr
        int after;
        const char* state;
        int left_on;  // the update that leaves Strike
    };
    const Case cases[] = {
        {nullptr, 0, "End", 7},  // by time alone
        {"p0", 4, "Early", 5},   // its exit time long passed
        {"p1", 2, "Late", 5},    // before its exit time: waits for it
        {"p1", 5, "Late", 6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.parameter != nullptr ? k.parameter : "none") + " after " +
                     std::to_string(k.after));
        AnimatorStateMachine m;
        m.set_controller(c);
        int left_on = 0;
        for (int n = 1; n <= 10 && left_on == 0; ++n) {
            m.update(0.125f);
            if (!m.is_in_state("Strike"))
                left_on = n;
            if (k.parameter != nullptr && n == k.after)
                m.set_bool(k.parameter, true);
        }
        EXPECT_EQ(left_on, k.left_on);
        EXPECT_EQ(m.current_state().name, k.state);
    }
}

TEST_F(StateMachineTest, EventsFireWhenTheirTimeIsReached) {
    sm.update(0.0f);
    ASSERT_TRUE(sm.play("Attack"));
    struct Step {
        float dt;
        std::vector<std::string> fired;
    };
    const Step steps[] = {
        {0.25f, {"Start@Attack"}},  // an event at 0 fires on the first advance
        {0.125f, {}},               // 0.375
        {0.125f, {"Hit@Attack"}},   // reaches 0.5 exactly
        {0.25f, {}},                // not again
    };
    for (const Step& s : steps) {
        events.clear();
        sm.update(s.dt);
        EXPECT_EQ(events, s.fired) << sm.current_state().normalized_time;
    }
    EXPECT_EQ(last.string_parameter, "s");
    EXPECT_FLOAT_EQ(last.float_parameter, 2.0f);
    EXPECT_EQ(last.int_parameter, 3);
}

TEST_F(StateMachineTest, LoopingStateRaisesItsEventEveryCycle) {
    events.clear();
    sm.update(0.4f);  // enters Idle, 0.2 of 2 s
    EXPECT_TRUE(events.empty());
    sm.update(0.2f);  // 0.3: passes 0.25
    EXPECT_EQ(events.size(), 1u);
    sm.update(4.0f);  // 2.3: passes 1.25 and 2.25
    EXPECT_EQ(events.size(), 3u);
    sm.update(std::numeric_limits<float>::infinity());  // ignored
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(StateMachineTest, PlayRefusesUnknownStatesAndEnteringFromAnEventIsDeferred) {
    EXPECT_FALSE(sm.play("Fly"));
    sm.set_event_sink([this](const AnimationEvent& e) {
        events.push_back(e.function);
        if (e.function == "Start") {
            sm.play("Die");
        }
    });
    sm.play("Attack");
    sm.update(0.6f);
    // "Start" moved the machine to Die: the Attack's later event in the same step is not
    // raised from a state that was left.
    EXPECT_EQ(events, (std::vector<std::string>{"Start"}));
    EXPECT_TRUE(sm.is_in_state("Die"));
}

TEST(StateMachineRegistry, ControllersAreFoundByName) {
    clear_animator_controllers();
    register_animator_controller(monster());
    ASSERT_NE(find_animator_controller("monster"), nullptr);
    EXPECT_EQ(find_animator_controller("player"), nullptr);
    clear_animator_controllers();
    EXPECT_EQ(find_animator_controller("monster"), nullptr);
}

}  // namespace
}  // namespace engine
