// The older character controller: the walk three units ahead, the turn, the Space key's
// targeting and follow steps, and the press and release handlers.

#include <gtest/gtest.h>

#include <memory>

#include "engine/animator.hpp"
#include "engine/animator_controller.hpp"
#include "engine/input.hpp"
#include "engine/navigation.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/testing.hpp"
#include "player/playermovement.hpp"

namespace {

// Builds a small scene without the battle: a tagged main camera and a hero at (10, 0, 10) with an
// agent, an animator and the controller under test. The tests call the controller's handlers or
// tap Space, then read the results from the agent and the animator. The Atk and Run parameters
// must exist on the animator because the controller reports its state through them.
class PlayermovementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::testing::reset_engine();
        engine::Object* cam = engine::create_object("Camera");
        cam->set_tag("MainCamera");
        cam->add_component<engine::Camera>();
        engine::Object* o = engine::create_object("Hero");
        o->transform().set_position({10, 0, 10});
        nav = o->add_component<engine::NavMeshAgent>();
        auto c = std::make_shared<engine::AnimatorController>();
        c->add_parameter("Atk", engine::AnimatorParameterType::bool_value);
        c->add_parameter("Run", engine::AnimatorParameterType::bool_value);
        c->add_state("Idle", 1.0f, true);
        anim = o->add_component<engine::Animator>();
        anim->set_controller(c);
        mover = o->add_component<player::Playermovement>();
    }
    void TearDown() override { engine::testing::reset_engine(); }

    engine::Object* enemy(float x, float z) {
        engine::Object* e = engine::create_object("Foe");
        e->set_tag("Enemy");
        e->transform().set_position({x, 0, z});
        return e;
    }
    // The frame has zero length: the key tap is handled, but the agent covers no ground, so
    // distances between presses stay as the test set them.
    void press_space() {
        engine::input().queue_key_tap("Space");
        engine::testing::step_frames(1, 0.0f);
    }

    engine::NavMeshAgent* nav = nullptr;
    engine::Animator* anim = nullptr;
    player::Playermovement* mover = nullptr;
};

TEST_F(PlayermovementTest, WalksThreeUnitsAheadAndTurnsTowardsTheStick) {
    // A single call with a weak stick. Its length does not scale the walk: the goal is still three
    // units away along the stick's direction.
    mover->JoyStickMove({0.2f, 0});
    engine::testing::step_frames(1, 0.02f);
    // Worked out after the frame, from where the hero is now. It may already have taken a small
    // step, hence the tolerance of 0.1.
    const engine::Vector3 goal = mover->transform().position() + engine::Vector3(3, 0, 0);
    EXPECT_NEAR(nav->destination().x, goal.x, 0.1f);
    const engine::Quaternion facing = engine::look_rotation({1, 0, 0});
    const float first = engine::angle(mover->transform().rotation(), facing);
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 90.0f);
    engine::testing::step_frames(60, 0.02f);
    EXPECT_LT(engine::angle(mover->transform().rotation(), facing), 1.0f);
}

// Each press does one step: the first only picks the target, and later ones run or attack
// depending on the distance at that moment.
TEST_F(PlayermovementTest, SpaceTargetsTheNearestEnemyThenFollowsIt) {
    enemy(10, 17);  // 7 units: too far
    engine::Object* near = enemy(15, 10);
    press_space();
    EXPECT_EQ(mover->target.get(), &near->transform());

    press_space();  // 5 units away: run towards it
    EXPECT_TRUE(anim->get_bool("Run"));
    EXPECT_FALSE(anim->get_bool("Atk"));
    EXPECT_EQ(nav->destination(), near->transform().position());
    EXPECT_FALSE(nav->is_stopped());

    // Placed relative to the hero's current position, so the gap is 1.2 wherever the hero stands.
    near->transform().set_position(mover->transform().position() + engine::Vector3(1.2f, 0, 0));
    press_space();  // within reach: stand and attack
    EXPECT_TRUE(anim->get_bool("Atk"));
    EXPECT_FALSE(anim->get_bool("Run"));
    EXPECT_TRUE(nav->is_stopped());
}

TEST_F(PlayermovementTest, PressAndReleaseStartAndStopTheAgent) {
    // Stopping comes first so that the MoveBegin below has a stopped agent to restart.
    mover->MoveEnd();
    EXPECT_TRUE(nav->is_stopped());
    EXPECT_FALSE(anim->get_bool("Run"));
    EXPECT_EQ(nav->destination(), mover->transform().position());
    mover->MoveBegin();
    EXPECT_FALSE(nav->is_stopped());
    EXPECT_TRUE(anim->get_bool("Run"));
    EXPECT_EQ(mover->PrePos, mover->transform().position());
}

}  // namespace
