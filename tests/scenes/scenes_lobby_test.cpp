// The start, tutorial and lobby scenes as built, and the battle scenes' match end: what each
// holds and how its controls are wired.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle_session_lobby.hpp"
#include "battle/main_title.hpp"
#include "battle/match_end.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/runtime.hpp"
#include "engine/settings.hpp"
#include "engine/testing.hpp"
#include "engine/ui.hpp"
#include "lobby/game_start.hpp"
#include "lobby/load_main.hpp"
#include "lobby/lobby_fixture.hpp"
#include "lobby/lobby_frame.hpp"
#include "lobby/menus.hpp"
#include "lobby/options.hpp"
#include "lobby/scene_loader.hpp"
#include "lobby/server_select.hpp"
#include "record/language_mgr.hpp"
#include "record/save_data_mgr.hpp"
#include "record/save_data_sc.hpp"
#include "record/stored_keys.hpp"
#include "scenes/quest_scenes.hpp"
#include "scenes/scenes.hpp"
#include "world/battle_manager.hpp"

namespace {

// Each test takes its engine from fresh_engine and gives it back through reset_engine, because the
// runtime, the preferences and the current manager pointers are all reached through globals. A
// test loads a scene by its build index, finds objects by name, presses their buttons and steps
// frames to let the scene changes they ask for happen.
class LobbyScenes : public ::testing::Test {
  protected:
    void SetUp() override { lobby_test::fresh_engine(); }
    void TearDown() override { engine::testing::reset_engine(); }

    // ASSERT_TRUE leaves only this function, so after a failed load the failure is recorded but
    // the calling test runs on. The one stepped frame lets the new scene run once before a test
    // looks at it.
    static void load(int index) {
        ASSERT_TRUE(engine::runtime().load_scene_now(index));
        engine::testing::step_frames(1);
    }
    static engine::Object* named(std::string_view name) { return scenes::find_scene_object(name); }
    // Returns the first text found on the object or below it. An object without text gives an
    // empty string, so a missing caption shows as a failed comparison and not as a null access.
    static std::string caption(engine::Object& o) {
        const engine::Text* t = o.get_component_in_children<engine::Text>(true);
        return t != nullptr ? t->text() : std::string();
    }
};

TEST_F(LobbyScenes, TheStartSceneHoldsTheStartControlAndTheTutorialScenesTheDialogue) {
    load(scenes::kStartScene);
    ASSERT_NE(named(scenes::kStartButtonObject), nullptr);
    EXPECT_EQ(caption(*named(scenes::kStartButtonObject)), "Game Start");
    EXPECT_NE(engine::find_object_of_type<lobby::StartResolution>(), nullptr);
    engine::Object* title = named("TitleMenu");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->get_component<lobby::StartMenuActive>(), nullptr);
    // The press works in two stages. The title menu is hidden within the call itself, while the
    // scene changes only in the stepped frame, so the title has to be checked before that step.
    named(scenes::kStartButtonObject)->get_component<engine::Button>()->press();
    EXPECT_FALSE(title->active_self()) << "the title menu goes first";
    engine::testing::step_frames(1);
    EXPECT_EQ(engine::active_scene().build_index(), scenes::kTutorialScene1);

    // Both tutorials are loaded directly by index, so the second is checked without playing
    // through the first.
    for (int index : {scenes::kTutorialScene1, scenes::kTutorialScene2}) {
        SCOPED_TRACE(index);
        load(index);
        // The dialogue replaces the start control: its end loads the lobby itself.
        EXPECT_EQ(named(scenes::kStartButtonObject), nullptr);
        EXPECT_EQ(engine::find_object_of_type<lobby::LoadMain>(), nullptr);
        ASSERT_NE(named(scenes::kTutorialTalkObject), nullptr);
        EXPECT_EQ(caption(*named(scenes::kTutorialTalkObject)), "Talk");
        ASSERT_NE(named(scenes::kDialogueObject), nullptr);
        EXPECT_FALSE(named(scenes::kDialogueObject)->active_self());
        // Neither manager is current during a tutorial, so what runs there has to manage without a
        // lobby or a battle.
        EXPECT_EQ(lobby::LobbyManager::current.get(), nullptr);
        EXPECT_EQ(world::BattleManager::current.get(), nullptr);
    }
}

TEST_F(LobbyScenes, TheLobbyHoldsItsFrameWindowsTabsAndLoader) {
    load(scenes::kLobbyScene);
    EXPECT_NE(lobby::LobbyManager::current.get(), nullptr);
    EXPECT_NE(lobby::LobbyMsg::current.get(), nullptr);
    EXPECT_NE(lobby::SceneLoader::current.get(), nullptr);
    EXPECT_NE(record::SaveDataMgr::current.get(), nullptr);
    EXPECT_NE(record::LanguageMgr::current.get(), nullptr);
    // The lookup by name finds inactive objects too. Each window is therefore first required to
    // exist and then to be closed; without the first check a missing window would be dereferenced.
    for (std::string_view hidden :
         {scenes::kServerListObject, scenes::kRestoreWindowObject, scenes::kLobbyQuitObject,
          scenes::kMessagePopupObject, scenes::kLoadingScreenObject}) {
        ASSERT_NE(named(hidden), nullptr) << hidden;
        EXPECT_FALSE(named(hidden)->active_self()) << hidden;
    }
    // Unlike the windows in the loop above, this one is open from the start, with nothing saved by
    // the test before the load.
    EXPECT_TRUE(named(scenes::kDeadWindowObject)->active_self()) << "a new player's flag is set";
    for (std::string_view component_holder : {"StatePanel", "Rank", "Options"})
        EXPECT_NE(named(component_holder), nullptr) << component_holder;
    EXPECT_NE(engine::find_object_of_type<lobby::MyRankInfo>(true), nullptr);
    EXPECT_NE(engine::find_object_of_type<lobby::Mapconnect>(true), nullptr);
    EXPECT_NE(engine::find_object_of_type<lobby::MainMenuActive>(true), nullptr);
    EXPECT_NE(engine::find_object_of_type<lobby::NickSetting>(true), nullptr);
    EXPECT_NE(engine::find_object_of_type<lobby::WebPageMove>(true), nullptr);
    EXPECT_NE(engine::find_object_of_type<lobby::StartResolution>(true), nullptr);

    // Six tabs, the home tab open; four sets with their prices and captions.
    const auto* frame = engine::find_object_of_type<lobby::StartMainCam>(true);
    // The count is asserted, not just expected, because the next line indexes the array.
    ASSERT_EQ(frame->MenuArray.size(), 6u);
    EXPECT_TRUE(frame->MenuArray[0].get()->active_self());
    const std::vector<std::pair<std::string, std::string>> sets = {{"Beginners Set", "15"},
                                                                   {"Warriors Set", "30"},
                                                                   {"Camping Set", "100"},
                                                                   {"Battle Set", "160"}};
    // Sets are numbered from 1 but the table counts from 0, so set 1 is compared with sets[0]
    // (Beginners Set, 15) and set 4 with sets[3] (Battle Set, 160).
    for (int set = 1; set <= 4; ++set) {
        engine::Object* b = named(scenes::starting_set_object(set));
        ASSERT_NE(b, nullptr) << set;
        EXPECT_EQ(caption(*b), sets[static_cast<std::size_t>(set - 1)].first);
        // The price is a second text on the same button. It is reached through the child named
        // Price because caption() stops at the first text it finds.
        EXPECT_EQ(b->transform().find("Price")->object().get_component<engine::Text>()->text(),
                  sets[static_cast<std::size_t>(set - 1)].second);
    }

    // The lobby's music plays; the start sound waits for a game start.
    EXPECT_TRUE(frame->BGM.get()->active_self());
    EXPECT_FALSE(frame->StartSound.get()->active_self());
}

TEST_F(LobbyScenes, TheServerListsSixEntriesAndTheLastNeverOpens) {
    // The level is saved before the load, so the scene comes up for a level 20 player from its
    // first frame.
    ASSERT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::LV, 20));
    load(scenes::kLobbyScene);
    engine::Object* sets = named("ItemShop");
    // The start scene's title menu carries the same component. There the start control hides its
    // object; here the server button does, and choosing a server shows it again.
    ASSERT_NE(sets->get_component<lobby::StartMenuActive>(), nullptr);
    named(scenes::kServerButtonObject)->get_component<engine::Button>()->press();
    EXPECT_FALSE(sets->active_self()) << "the sets stand aside while the list is open";
    engine::testing::step_frames(2);
    const auto* chooser = engine::find_object_of_type<lobby::Selectserver>();
    ASSERT_NE(chooser, nullptr);
    // The buttons must match the entry table in number before they are indexed below, up to index
    // 5.
    ASSERT_EQ(chooser->btnarray.size(), scenes::server_entries().size());
    // Indexes count from 0, so 5 is the sixth and last entry, which stays disabled even at level
    // 20, and 4 is the fifth, which can be chosen.
    EXPECT_FALSE(chooser->btnarray[5].get()->interactable());
    EXPECT_TRUE(chooser->btnarray[4].get()->interactable());
    // Each entry carries its region's name and rule.
    EXPECT_EQ(caption(chooser->btnarray[0].get()->object()), "Beginners Sanctuary");
    // All the texts are collected because caption() would return only the first. The name comes
    // first and the rule second, so the order of the texts under an entry matters.
    const std::vector<engine::Text*> first =
        chooser->btnarray[0].get()->object().get_components_in_children<engine::Text>(true);
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[1]->text(), "Under Level 10");
    // Choosing an entry undoes the opening press: the sets are back and the list is closed as soon
    // as the call returns, with no frame stepped.
    chooser->btnarray[4].get()->press();
    EXPECT_TRUE(sets->active_self());
    EXPECT_FALSE(named(scenes::kServerListObject)->active_self());
}

TEST_F(LobbyScenes, BattleScenesHoldTheMatchEndAndLinkTheirReturnsToTheRouting) {
    for (int index : {scenes::kBattleScene, scenes::kBattleSmallScene, scenes::kBattleColdScene}) {
        SCOPED_TRACE(index);
        load(index);
        // The title object is destroyed and a frame run first, so the match-end checks and the
        // Escape press below take place without it.
        engine::destroy(&engine::find_object_of_type<battle::CMainTitle>(true)->object());
        engine::testing::step_frames(1);
        auto* manager = engine::find_object_of_type<battle::QuitManager>();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(manager->QuitWindow.get(), nullptr);
        ASSERT_NE(manager->ResultWindow.get(), nullptr);
        // The windows are followed through the manager's own references, not by name, which proves
        // the wiring as well as the objects.
        EXPECT_NE(manager->QuitWindow.get()->get_component<battle::QuitWindow>(), nullptr);
        EXPECT_NE(manager->ResultWindow.get()->get_component<battle::RestartGame>(), nullptr);
        engine::Object* die_result = named(scenes::kDieResultObject);
        ASSERT_NE(die_result, nullptr);
        EXPECT_EQ(die_result->transform().parent()->object().name(), "DieImage");
        // The death result carries the same component type as the manager's result window, but it
        // hangs under DieImage and is a separate object found by name.
        EXPECT_NE(die_result->get_component<battle::RestartGame>(), nullptr);
        // The route is one global link shared by the battle scenes. Checking it on each pass shows
        // that it is connected again after one battle scene replaces another.
        EXPECT_TRUE(battle::lobby_route().connected());

        // The tap is only queued here; the quit window opens in the frame that is stepped next.
        engine::input().queue_key_tap("Escape");
        engine::testing::step_frames(1);
        EXPECT_TRUE(manager->QuitWindow.get()->active_self());
    }
    // Out of the battle the link is gone with its scene.
    engine::prefs().set_int(record::StoredKey::Tuto, 3);
    battle::lobby_route()();
    engine::testing::step_frames(1);
    EXPECT_EQ(engine::active_scene().build_index(), scenes::kLobbyScene);
    EXPECT_FALSE(battle::lobby_route().connected());
}

}  // namespace
