// The start routing: the tutorial step moves one step a call, the lobby for good once it is
// done, and every return from a battle goes through it; and the battle scene a stored
// server leads to.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "battle/battle_session_lobby.hpp"
#include "battle/main_title.hpp"
#include "lobby/load_main.hpp"
#include "lobby_fixture.hpp"
#include "scenes/quest_scenes.hpp"

namespace lobby_test {
namespace {

struct RouteCase {
    std::optional<std::int32_t> step;  // "Tuto" before; nullopt: never written
    int scene;                         // loaded by the routing
    std::int32_t step_after;
};

void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << "Tuto " << (c.step ? std::to_string(*c.step) : std::string("absent"));
}

const std::vector<RouteCase> kRoutes = {
    {std::nullopt, scenes::kTutorialScene1, 1},
    {0, scenes::kTutorialScene1, 1},
    {1, scenes::kTutorialScene2, 2},
    {2, scenes::kLobbyScene, 3},
    {3, scenes::kLobbyScene, 3},
    {7, scenes::kLobbyScene, 7},
    {-1, scenes::kLobbyScene, -1},
};

class Routing : public LobbyTest, public ::testing::WithParamInterface<RouteCase> {
  protected:
    void set_step() {
        if (GetParam().step)
            engine::prefs().set_int(key::Tuto, *GetParam().step);
    }
    void expect_routed() {
        const RouteCase& c = GetParam();
        EXPECT_EQ(engine::active_scene().build_index(), c.scene);
        EXPECT_EQ(engine::prefs().get_int(key::Tuto, -99), c.step_after);
        // The step is a plain value, outside the secure store.
        EXPECT_FALSE(SecurityPlayerPrefs::HasKey(key::Tuto));
    }
};

TEST_P(Routing, TheStartControlOpensTheSceneOfTheStep) {
    ASSERT_TRUE(engine::runtime().load_scene_now(scenes::kStartScene));
    set_step();
    engine::testing::step_frames(1);
    press(scenes::kStartButtonObject);
    engine::testing::step_frames(1);
    expect_routed();
}

TEST_P(Routing, AReturnFromTheBattleGoesThroughTheRouting) {
    // The battle scene without its session, whose own returns need a server.
    ASSERT_TRUE(engine::runtime().load_scene_now(scenes::kBattleScene));
    engine::destroy(&engine::find_object_of_type<battle::CMainTitle>(true)->object());
    set_step();
    engine::testing::step_frames(1);
    ASSERT_TRUE(battle::lobby_route().connected());
    battle::lobby_route()();
    engine::testing::step_frames(1);
    expect_routed();
}

INSTANTIATE_TEST_SUITE_P(EveryStep, Routing, ::testing::ValuesIn(kRoutes));

TEST_F(LobbyTest, TheFirstRunGoesThroughBothTutorialScenesIntoTheLobby) {
    ASSERT_TRUE(engine::runtime().load_scene_now(scenes::kStartScene));
    engine::testing::step_frames(1);
    press(scenes::kStartButtonObject);
    engine::testing::step_frames(1);
    // Each tutorial's dialogue, tapped through, loads the lobby itself; the next return to
    // the lobby (a battle's, here the routing called as it would call it) opens the second.
    std::vector<int> scenes_seen{engine::active_scene().build_index()};
    std::vector<std::int32_t> steps;
    for (int i = 0; i < 3; ++i) {
        if (engine::active_scene().build_index() != scenes::kLobbyScene) {
            press(scenes::kTutorialTalkObject);
            for (int tap = 0;
                 tap < 20 && engine::active_scene().build_index() != scenes::kLobbyScene; ++tap) {
                press_in(scenes::kDialogueObject, scenes::kDialogueNextObject);
                engine::testing::step_frames(1);
            }
            scenes_seen.push_back(engine::active_scene().build_index());
        }
        steps.push_back(engine::prefs().get_int(key::Tuto, -1));
        lobby::LoadMain::GoMain();
        engine::testing::step_frames(1);
        scenes_seen.push_back(engine::active_scene().build_index());
    }
    EXPECT_EQ(scenes_seen, (std::vector<int>{scenes::kTutorialScene1, scenes::kLobbyScene,
                                             scenes::kTutorialScene2, scenes::kLobbyScene,
                                             scenes::kLobbyScene, scenes::kLobbyScene}));
    EXPECT_EQ(steps, (std::vector<std::int32_t>{1, 2, 3}));
    // The lobby has no start control and no link of its own to the route.
    EXPECT_EQ(scenes::find_scene_object(scenes::kStartButtonObject), nullptr);
    EXPECT_FALSE(battle::lobby_route().connected());
}

TEST(BattleScene, ByStoredServer) {
    const std::pair<std::int32_t, int> cases[] = {
        {0, scenes::kBattleScene},  {1, scenes::kBattleScene},      {2, scenes::kBattleColdScene},
        {3, scenes::kBattleScene},  {4, scenes::kBattleSmallScene}, {5, scenes::kBattleColdScene},
        {-1, scenes::kBattleScene}, {6, scenes::kBattleScene},      {99, scenes::kBattleScene},
    };
    for (const auto& [svid, scene] : cases)
        EXPECT_EQ(lobby::battle_scene_for(svid), scene) << svid;
}

}  // namespace
}  // namespace lobby_test
