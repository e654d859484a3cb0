/*
 * Drives animators frame by frame through small controllers built in code and checks state
 * changes, behaviour callbacks, timed events and parameters. Behaviours append text to one shared
 * list, which the fixture empties for each test, and the tests compare it with the exact order
 * they expect. No state is entered until the first step or play, so a test that needs Idle steps
 * once first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animator.hpp"
#include "engine/log.hpp"
#include "extras_fixture.hpp"

namespace engine {
namespace {

using Mode = AnimatorConditionMode;
using Type = AnimatorParameterType;

std::vector<std::string>& calls() {
    static std::vector<std::string> list;
    return list;
}

// Records enter/exit/update and, on entering, hands the state's "AnimState" back to 0 the
// way an attack state's behaviour does.
class Recorder : public StateMachineBehaviour {
  public:
    // The tag tells apart two recorders on one state, which then shows the order they are called
    // in.
    explicit Recorder(std::string tag) : tag_(std::move(tag)) {}
    void on_state_enter(Animator& a, const AnimatorStateInfo& s) override {
        calls().push_back("enter " + s.name + " " + tag_);
        // Without this AnimState would stay at 1, and the transition from Idle to Attack would be
        // taken again as soon as the attack ended.
        a.set_integer("AnimState", 0);
    }
    void on_state_update(Animator&, const AnimatorStateInfo& s) override {
        // Updates of other states are left out, as they would bury the enter and exit entries. No
        // tag is added, so two recorders on Attack log the same text twice per frame.
        if (s.name == "Attack") {
            calls().push_back("update " + s.name);
        }
    }
    void on_state_exit(Animator&, const AnimatorStateInfo& s) override {
        calls().push_back("exit " + s.name + " " + tag_);
    }

  private:
    std::string tag_;
};

std::shared_ptr<AnimatorController> player_controller() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "player";
    c->add_parameter("AnimState", Type::int_value)
        .add_parameter("Run", Type::bool_value)
        .add_parameter("Die", Type::trigger);
    c->add_state("Idle", 1.0f, true).behaviour_of<Recorder>(std::string("a"));
    // Two recorders, a before b, so the tests can check that behaviours are called in the order
    // they were added.
    c->add_state("Attack", 1.0f)
        .event(0.35f, "Hit", "sword")
        .behaviour_of<Recorder>(std::string("a"))
        .behaviour_of<Recorder>(std::string("b"));
    c->add_state("Die", 2.0f).behaviour_of<Recorder>(std::string("a"));
    c->add_transition("", "Die").when("Die", Mode::if_true);
    c->add_transition("Idle", "Attack").when("AnimState", Mode::greater, 0);
    c->add_transition("Attack", "Idle").at_exit_time(1.0f);
    return c;
}

class Receiver : public Component, public AnimationEventReceiver {
  public:
    std::vector<std::string> heard;
    std::vector<float> at_time;
    void on_animation_event(const AnimationEvent& e) override {
        heard.push_back(e.function + ":" + e.string_parameter);
        at_time.push_back(engine::time().time());
    }
};

// Sets the attack parameter in its update, as game code does before animators run.
class Attacker : public Component {
  public:
    Ref<Animator> animator;
    bool attack = false;
    void update() override {
        if (attack && animator) {
            animator->set_integer("AnimState", 1);
            // Cleared after one use, so a single request sets the parameter in one frame only;
            // otherwise each update would undo the reset made by Recorder.
            attack = false;
        }
    }
};

class AnimatorTest : public EngineTest {
  protected:
    void SetUp() override {
        // The base resets the engine, so it must run before any object or controller is made here.
        EngineTest::SetUp();
        calls().clear();
        register_animator_controller(player_controller());
        unit = create_object("Hero");
        animator = unit->add_component<Animator>();
        ASSERT_TRUE(animator->set_controller("player"));
    }
    Object* unit = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TransitionsRunBehavioursInExitThenEnterOrder) {
    auto* attacker = unit->add_component<Attacker>();
    attacker->animator = animator;
    step(0.1f);
    EXPECT_EQ(calls(), (std::vector<std::string>{"enter Idle a"}));
    calls().clear();

    // The parameter set in this frame's update is seen by this frame's animator step.
    attacker->attack = true;
    // AnimState is 1 when the animator runs, 1 > 0 holds, and the change happens within this one
    // step. The two equal update lines come from the two recorders, already in the entering frame.
    step(0.1f);
    EXPECT_TRUE(animator->is_in_state("Attack"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"exit Idle a", "enter Attack a", "enter Attack b",
                                                 "update Attack", "update Attack"}));
    // The entering behaviour put AnimState back to 0.
    EXPECT_EQ(animator->get_integer("AnimState"), 0);
    calls().clear();

    // The attack ends after its length and returns to Idle.
    for (int i = 0; i < 12; ++i) {
        step(0.1f);
    }
    EXPECT_TRUE(animator->is_in_state("Idle"));
    EXPECT_EQ(calls().back(), "enter Idle a");
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "exit Attack a"), 1);
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "exit Attack b"), 1);

    // A trigger fires the any-state transition once and is consumed; journalled both ways.
    journal().clear();
    animator->set_trigger("Die");
    step(0.1f);
    EXPECT_TRUE(animator->is_in_state("Die"));
    EXPECT_FALSE(animator->get_trigger("Die"));
    EXPECT_TRUE(journal().contains(JournalKind::animator_trigger, "Hero:Die"));
    EXPECT_TRUE(journal().contains(JournalKind::animator_state, "Hero:Die"));
}

// A behaviour that only reacts to entering and leaving its state.
class EnterExitOnly : public StateMachineBehaviour {
  public:
    void on_state_enter(Animator&, const AnimatorStateInfo& s) override {
        calls().push_back("enter " + s.name);
    }
    void on_state_update(Animator&, const AnimatorStateInfo& s) override {
        calls().push_back("update " + s.name + " (not asked for)");
    }
    void on_state_exit(Animator&, const AnimatorStateInfo& s) override {
        calls().push_back("exit " + s.name);
    }
    bool updates() const override { return false; }
};

TEST_F(AnimatorTest, ABehaviourThatDoesNotUpdateStillSeesItsStateBeginAndEnd) {
    auto c = std::make_shared<AnimatorController>();
    c->name = "strike";
    c->add_parameter("Atk", Type::bool_value);
    c->add_state("Idle", 1.0f, true);
    c->add_state("Strike", 0.3f).behaviour_of<EnterExitOnly>();
    // Swing mixes a behaviour without updates and one with them, so an update meant for one must
    // not reach the other. Recorder also writes AnimState here, which this controller does not
    // declare.
    c->add_state("Swing", 0.3f)
        .behaviour_of<EnterExitOnly>()
        .behaviour_of<Recorder>(std::string("a"));
    c->add_transition("Idle", "Strike").when("Atk", Mode::if_true);
    c->add_transition("Strike", "Swing").at_exit_time(1.0f);
    c->add_transition("Swing", "Idle").at_exit_time(1.0f);
    register_animator_controller(c);
    // Replaces "player" before any step, so no Idle entry from that controller gets into the log.
    ASSERT_TRUE(animator->set_controller("strike"));
    step(0.1f);
    animator->set_bool("Atk", true);
    step(0.1f);
    // A bool is not consumed like a trigger, so it is put back by hand; left true, it would start
    // Strike again from Idle. The eight frames then cover the 0.3 + 0.3 seconds of both states.
    animator->set_bool("Atk", false);
    for (int i = 0; i < 8; ++i)
        step(0.1f);
    EXPECT_TRUE(animator->is_in_state("Idle"));
    // Recorder logs updates of "Attack" only, so the log holds exactly the state changes.
    EXPECT_EQ(calls(), (std::vector<std::string>{"enter Strike", "exit Strike", "enter Swing",
                                                 "enter Swing a", "exit Swing", "exit Swing a"}));
}

TEST_F(AnimatorTest, EventsReachReceiversAndHandlersAtTheirTime) {
    auto* receiver = unit->add_component<Receiver>();
    Object* other = create_object("listener");
    std::vector<float> handler_times;
    animator->add_event_handler("Hit", Ref<Tracked>(other), [&](const AnimationEvent& e) {
        EXPECT_EQ(e.state, "Attack");
        handler_times.push_back(engine::time().time());
    });
    animator->add_event_handler("Other", Ref<Tracked>(other),
                                [&](const AnimationEvent&) { ADD_FAILURE() << "wrong name"; });
    step(0.1f);
    // The clock reads 0.1 here. Four more frames bring the state to 0.4, past 0.35, when the clock
    // reads 0.5, the time expected below.
    ASSERT_TRUE(animator->play("Attack"));
    // 0.35 of a 1-second state: reached in the fourth 0.1-second frame after entering.
    for (int i = 0; i < 6; ++i) {
        step(0.1f);
    }
    ASSERT_EQ(receiver->heard, (std::vector<std::string>{"Hit:sword"}));
    ASSERT_EQ(handler_times.size(), 1u);
    EXPECT_NEAR(receiver->at_time[0], 0.5f, 1e-4f);
    EXPECT_NEAR(handler_times[0], 0.5f, 1e-4f);

    // A handler whose owner is destroyed is not called again.
    destroy(other);
    // Attack is 0.6 seconds in, past its event, so a second "Hit" can only come from play starting
    // the state over from the beginning.
    animator->play("Attack");
    for (int i = 0; i < 6; ++i) {
        step(0.1f);
    }
    EXPECT_EQ(handler_times.size(), 1u);
    EXPECT_EQ(receiver->heard.size(), 2u);
}

TEST_F(AnimatorTest, PlayEntersAtOnceAndReenablingStartsOver) {
    step(0.1f);
    calls().clear();
    // play makes its exit and enter calls before it returns; no step lies between it and the
    // check.
    ASSERT_TRUE(animator->play("Die"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"exit Idle a", "enter Die a"}));
    EXPECT_FALSE(animator->play("Nowhere"));
    EXPECT_TRUE(animator->is_in_state("Die"));
    animator->set_bool("Run", true);
    unit->set_active(false);
    step(0.1f);  // an inactive animator does not step
    EXPECT_TRUE(animator->is_in_state("Die"));
    unit->set_active(true);
    calls().clear();
    step(0.1f);
    EXPECT_TRUE(animator->is_in_state("Idle"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"enter Idle a"}));
    EXPECT_TRUE(animator->get_bool("Run")) << "parameters are kept";
}

TEST_F(AnimatorTest, UnknownControllerAndParametersAreHarmless) {
    Animator* bare = create_object("Bare")->add_component<Animator>();
    EXPECT_FALSE(bare->set_controller("nobody"));
    bare->set_trigger("Die");
    bare->set_bool("Atk", true);
    EXPECT_FALSE(bare->get_bool("Atk"));
    EXPECT_EQ(bare->get_integer("AnimState"), 0);
    EXPECT_FALSE(bare->play("Idle"));
    // Animator speed scales the state's time.
    animator->set_speed(2.0f);
    step(0.1f);
    EXPECT_FALSE(bare->has_state());
    // 0.1 seconds at speed 2 is 0.2 seconds of a state 1 second long, counted from the very step
    // that enters it.
    EXPECT_NEAR(animator->current_state().normalized_time, 0.2f, 1e-5f);
}

}  // namespace
}  // namespace engine
