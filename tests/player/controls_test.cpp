// The battle scene's joystick and run button, pressed and dragged through the UI toolkit,
// reach the local player through the unit registry.

#include <gtest/gtest.h>

#include "battle/main_title.hpp"
#include "engine/app.hpp"
#include "engine/runtime.hpp"
#include "engine/testing.hpp"
#include "engine/ui.hpp"
#include "player/joystick.hpp"
#include "player/my_player.hpp"
#include "scenes/scenes.hpp"
#include "world/battle_manager.hpp"

namespace {

// Drives the battle scene's real controls with pointer events and checks what reaches the local
// player's flags, stick vector and position. SetUp loads the scene, removes the session, then adds
// unit 3 and keeps plain pointers to the registry, the event system and that player for the tests
// to use. The order matters: the registry and the event system exist only once the scene is
// loaded, and the player only once it has been added. The last test deletes the player again, so
// it must not use `me` afterwards.
class ControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::testing::reset_engine();
        engine::app().set_screen(1280, 720, 320, 60);
        scenes::register_all();
        ASSERT_TRUE(engine::runtime().load_scene_now(scenes::kBattleScene));
        // No battle server here: the session would give up and return to the lobby.
        if (battle::CMainTitle* session = engine::find_object_of_type<battle::CMainTitle>(true))
            engine::destroy(&session->object());
        engine::testing::step_frames(1, 0.0f);
        registry = world::BattleManager::current.get();
        ASSERT_NE(registry, nullptr);
        events = engine::EventSystem::current();
        ASSERT_NE(events, nullptr);
        // The own number goes in before AddPlayer, so that unit 3 is taken for the local player
        // and local_player() finds it.
        registry->m_MySN = 3;
        registry->AddPlayer(3, 100, 100, -1, {250, 0, 400}, 1);
        me = player::local_player();
        ASSERT_NE(me, nullptr);
    }
    void TearDown() override { engine::testing::reset_engine(); }

    // The screen point at the centre of a control of the scene.
    static engine::Vector2 centre_of(std::string_view name) {
        engine::Object* o = scenes::find_scene_object(name);
        // An ASSERT cannot be used in a function that returns a value, hence the separate null
        // check below.
        EXPECT_NE(o, nullptr) << name;
        if (o == nullptr)
            return {-1, -1};
        const engine::Vector3 p = o->transform().position();
        return {p.x, p.y};
    }

    world::BattleManager* registry = nullptr;
    engine::EventSystem* events = nullptr;
    player::MyPlayer* me = nullptr;
};

TEST_F(ControlsTest, TheJoystickPressesDragsAndReleasesForThePlayer) {
    // Start from a known released state, so that the flag turning false can only come from the
    // press.
    me->MoveEnd();
    ASSERT_TRUE(me->IsmoveEnd);
    const engine::Vector2 centre = centre_of("Joystick");
    events->pointer_down(centre);
    EXPECT_FALSE(me->IsmoveEnd);
    events->pointer_move(centre + engine::Vector2(60, 0));  // half of the half-size
    EXPECT_NEAR(me->m_vJoyDir.x, 0.5f, 1e-5f);
    EXPECT_NEAR(me->m_vJoyDir.y, 0.0f, 1e-5f);
    const engine::Vector3 start = me->transform().position();
    engine::testing::step_seconds(0.5f, 0.02f);
    EXPECT_GT(engine::distance(me->transform().position(), start), 0.5f) << "did not walk";
    events->pointer_up(centre + engine::Vector2(60, 0));
    EXPECT_TRUE(me->IsmoveEnd);
    // The release flag is set at once, but the stick snaps back only with the next frame.
    engine::testing::step_frames(1, 0.02f);
    EXPECT_EQ(me->m_vJoyDir, engine::Vector2(0, 0));
}

TEST_F(ControlsTest, TheRunButtonRunsWhileHeld) {
    const engine::Vector2 run = centre_of("RunButton");
    events->pointer_down(run);
    EXPECT_TRUE(me->IsRuning);
    events->pointer_up(run + engine::Vector2(200, 0));  // released elsewhere: still a release
    EXPECT_FALSE(me->IsRuning);
}

TEST_F(ControlsTest, WithoutALocalPlayerTheControlsDoNothing) {
    registry->DeleteUser(3, false);
    engine::testing::step_frames(1, 0.0f);
    ASSERT_EQ(registry->myPlayer.get(), nullptr);
    const engine::Vector2 centre = centre_of("Joystick");
    events->pointer_down(centre);
    events->pointer_move(centre + engine::Vector2(60, 0));
    events->pointer_up(centre);
    engine::testing::step_frames(2, 0.02f);
    const engine::Vector2 run = centre_of("RunButton");
    events->pointer_down(run);
    events->pointer_up(run);
    // Passing means only that none of the events above crashed or failed without a player.
    SUCCEED();
}

}  // namespace
