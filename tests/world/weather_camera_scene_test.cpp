// The sky, the play zone, the follow camera, its drag area and the minimap in the game's own
// battle scene, with its session connected to a loopback stand-in for the battle server: the
// game time asked for and applied, the local player followed, ranking rows on the minimap.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/battle_fixture.hpp"
#include "engine/math.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "items/craft_manager.hpp"
#include "player/my_player.hpp"
#include "scenes/scenes.hpp"
#include "world/cam_follow.hpp"
#include "world/cam_rot.hpp"
#include "world/minimap.hpp"
#include "world/play_zone.hpp"
#include "world/ranking.hpp"
#include "world/weather.hpp"

namespace {

using namespace battle_test;

constexpr std::int32_t kMe = 7;
// Open floor of battle scene 2, 150 units west of the map's centre.
constexpr float kMeX = 250.0f, kMeZ = 400.0f;

class SkyCameraSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server = std::make_unique<LoopbackServer>();
        fresh_engine(server->port());
        scenes::register_all();
        ASSERT_TRUE(engine::runtime().load_scene_now(scenes::kBattleScene));
        session = engine::find_object_of_type<battle::CMainTitle>(true);
        ASSERT_NE(session, nullptr);
        ASSERT_TRUE(
            pump_until(server.get(), [&] { return !server->received(id::PROGRAM_VER).empty(); }));
        deliver(*session, id::ROOM_CONNECT_OK, Body().i32(kMe));
        deliver(*session, id::USERINFO, unit_info(kMe, 1, 100, 100, kMeX, kMeZ, -1, 3));
        ASSERT_NE(world::BattleManager::current->myPlayer.get(), nullptr);
        server->clear();
    }
    void TearDown() override { scenes::clear_battle_scene_steps(); }

    // Moves game time by `seconds`, counting the frames after which the play zone has the
    // local player marked as outside (the survival tick clears the mark again).
    void advance_watching_the_zone(float seconds) {
        const int steps = static_cast<int>(seconds / 0.02f + 0.5f);
        for (int i = 0; i < steps; ++i) {
            advance(server.get(), 0.02f);
            const world::LocalPlayer* me = world::BattleManager::current->myPlayer.get();
            if (me != nullptr && me->IsOutField)
                ++marked;
        }
    }

    static engine::Object* hud_child(std::string_view name) {
        engine::Transform* t =
            scenes::find_scene_object(scenes::kHudObject)->transform().find(name);
        return t != nullptr ? &t->object() : nullptr;
    }

    std::unique_ptr<LoopbackServer> server;
    battle::CMainTitle* session = nullptr;
    int marked = 0;
};

TEST_F(SkyCameraSceneTest, SceneHoldsTheSkyTheZoneTheCameraAndTheMinimap) {
    world::Weather* weather = world::Weather::current.get();
    ASSERT_NE(weather, nullptr);
    ASSERT_NE(weather->SunLight.get(), nullptr);
    EXPECT_EQ(weather->SunLight->type, engine::LightType::directional);
    EXPECT_TRUE(engine::render_settings().fog);
    EXPECT_FLOAT_EQ(engine::render_settings().fog_density, 0.003f);

    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->get_component<world::CamFollow>(), world::CamFollow::current.get());
    advance(server.get(), 0.1f);
    for (engine::ImageEffect* e : camera->get_components<engine::ImageEffect>())
        EXPECT_TRUE(e->enabled()) << e->effect_name();

    // The drag area lies beneath every other piece of the HUD.
    engine::Transform& hud = scenes::find_scene_object(scenes::kHudObject)->transform();
    ASSERT_GT(hud.child_count(), 1u);
    EXPECT_NE(hud.child(0)->object().get_component<world::CamRotUI>(), nullptr);

    world::mapPrinter* map = world::mapPrinter::current.get();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->EnemyList.size(), 10u);
    for (const auto& m : map->EnemyList)
        EXPECT_FALSE(m->object().active_self());
    engine::Object* window = map->obj.get();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->active_self());
    engine::Object* button = hud_child("MapButton");
    ASSERT_NE(button, nullptr);
    button->get_component<engine::Button>()->press();
    EXPECT_TRUE(window->active_self());
    // The own marker follows the camera, which follows the player near the map's west.
    advance(server.get(), 0.1f);
    EXPECT_LT(map->player->transform().local_position().x, -70.0f);
    button->get_component<engine::Button>()->press();
    EXPECT_FALSE(window->active_self());
}

TEST_F(SkyCameraSceneTest, ThePlayZoneStartsAfterThreeSecondsAndShrinksOntoThePlayer) {
    engine::Object* zone = scenes::find_scene_object("MagField");
    ASSERT_NE(zone, nullptr);
    EXPECT_FALSE(zone->active_self());
    advance(server.get(), 2.9f);
    EXPECT_FALSE(zone->active_self());
    advance(server.get(), 0.2f);
    EXPECT_TRUE(zone->active_self());
    // A whole map is inside the first zone.
    advance_watching_the_zone(3.1f);
    EXPECT_EQ(marked, 0);
    // The scene's countdown from 61 s: after its first step one minute is left, the zone
    // closes in on the centre and the player 150 units away is out.
    items::CraftManager* crafts = items::CraftManager::current.get();
    ASSERT_NE(crafts, nullptr);
    crafts->SetTimer(61);
    EXPECT_EQ(crafts->EndTimer, 60);
    advance_watching_the_zone(12.0f);
    EXPECT_GE(marked, 1);
}

TEST_F(SkyCameraSceneTest, TheCameraFollowsTheLocalPlayerAndTurnsWhenDragged) {
    world::CamFollow* follow = world::CamFollow::current.get();
    ASSERT_NE(follow, nullptr);
    ASSERT_NE(follow->target.get(), nullptr);
    EXPECT_TRUE(follow->target->is_child_of(world::BattleManager::current->myPlayer->transform()));
    advance(server.get(), 0.1f);
    const engine::Vector3 cam = follow->transform().position();
    const engine::Vector3 aim = follow->target->position();
    EXPECT_NEAR(engine::length(engine::Vector2(cam.x - aim.x, cam.z - aim.z)), follow->distance,
                1e-3f);
    // Behind the player along the base yaw 0: to the south.
    EXPECT_NEAR(cam.z, aim.z - follow->distance, 1e-3f);

    // A drag on an empty part of the screen turns the base yaw.
    engine::EventSystem* events = engine::EventSystem::current();
    ASSERT_NE(events, nullptr);
    const engine::Vector2 press(1500.0f, 300.0f);
    engine::Object* hit = events->raycast(press);
    ASSERT_NE(hit, nullptr);
    EXPECT_NE(hit->get_component<world::CamRotUI>(), nullptr) << hit->name();
    events->pointer_down(press);
    events->pointer_move(press + engine::Vector2(20.0f, 0.0f));
    events->pointer_move(press + engine::Vector2(120.0f, 0.0f));
    events->pointer_up(press + engine::Vector2(120.0f, 0.0f));
    EXPECT_NEAR(follow->lookAtAngle, 28.0f, 1e-3f);
    advance(server.get(), 0.1f);
    const engine::Vector3 turned = follow->transform().position();
    // Yaw 28: behind is to the south-west.
    EXPECT_LT(turned.x, follow->target->position().x - 1.0f);
}

TEST_F(SkyCameraSceneTest, TheWeatherAsksForTheGameTimeAndFollowsTheReply) {
    advance(server.get(), 29.9f);
    EXPECT_TRUE(server->received(id::GAMETIME).empty());
    advance(server.get(), 0.2f);
    ASSERT_TRUE(pump_until(server.get(), [&] { return !server->received(id::GAMETIME).empty(); }));
    EXPECT_EQ(server->received(id::GAMETIME).size(), 1u);
    EXPECT_TRUE(server->received(id::GAMETIME)[0].fields.empty());

    deliver(*session, id::GAMETIME, Body().i32(250));
    EXPECT_FLOAT_EQ(world::Weather::current->GameTimer, 250.0f);
    advance(server.get(), 0.02f);
    EXPECT_TRUE(console_has("[hud] The night has begun. Please make bonfire."));
    EXPECT_FALSE(world::Weather::current->IsSunMoon);

    deliver(*session, id::GAMETIME, Body().i32(400));
    advance(server.get(), 0.02f);
    EXPECT_TRUE(console_has("[hud] Morning has came."));
    EXPECT_LT(world::Weather::current->GameTimer, 1.0f);
}

TEST_F(SkyCameraSceneTest, ARankingListPlacesTheMarkersThatExist) {
    ASSERT_NE(world::RankManager::current.get(), nullptr);
    // More rows than markers; every row within 50 points of the own 0 shows.
    Body rows;
    rows.i32(12);
    for (int i = 0; i < 12; ++i)
        rows.str("p" + std::to_string(i)).i32(100 - i).f32(400.0f + 10.0f * i).f32(400.0f);
    deliver(*session, id::RANK_LIST, rows);
    world::mapPrinter* map = world::mapPrinter::current.get();
    ASSERT_NE(map, nullptr);
    for (std::size_t i = 0; i < map->EnemyList.size(); ++i) {
        SCOPED_TRACE(i);
        engine::Transform* m = map->EnemyList[i].get();
        EXPECT_TRUE(m->object().active_self());
        EXPECT_EQ(m->local_position(), engine::Vector3(5.0f * static_cast<float>(i), 0.0f, 0.0f));
    }
    // The next list clears what it does not place again.
    deliver(*session, id::RANK_LIST, Body().i32(1).str("solo").i32(5).f32(0.0f).f32(800.0f));
    EXPECT_EQ(map->EnemyList[0]->local_position(), engine::Vector3(-200.0f, 200.0f, 0.0f));
    EXPECT_TRUE(map->EnemyList[0]->object().active_self());
    EXPECT_FALSE(map->EnemyList[1]->object().active_self());
}

}  // namespace
