// The scene data of the quests, trophies and tutorial: the battle scenes' NPC spots on open
// floor where players come in, with a figure template each and the quest controls wired; the
// tutorial scenes' dialogue with its lines, its gift and the lobby after the last line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/runtime.hpp"
#include "engine/settings.hpp"
#include "engine/testing.hpp"
#include "engine/ui.hpp"
#include "items/npc_manager.hpp"
#include "items/quest_manager.hpp"
#include "items/trophy_manager.hpp"
#include "items/tutori_quest.hpp"
#include "lobby/lobby_fixture.hpp"
#include "record/language_mgr.hpp"
#include "record/save_data_sc.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "scenes/quest_scenes.hpp"
#include "scenes/scenes.hpp"

namespace {

namespace key = record::StoredKey;
using record::SecurityPlayerPrefs;

// Each test starts on a fresh engine, since saves, preferences and the managers' current pointers
// are global. The helpers drive the scenes as a player would, by pressing buttons found by name;
// the handlers run inside the press, so texts and windows can be read straight after it, while a
// change of scene needs a stepped frame.
class QuestScenes : public ::testing::Test {
  protected:
    void SetUp() override { lobby_test::fresh_engine(); }
    void TearDown() override { engine::testing::reset_engine(); }

    static void load(int index) {
        ASSERT_TRUE(engine::runtime().load_scene_now(index));
        engine::testing::step_frames(1);
    }
    static engine::Object* named(std::string_view name) { return scenes::find_scene_object(name); }
    static void press(std::string_view name) {
        engine::Object* o = named(name);
        // A missing object fails under its own name here, but the assertion leaves only this
        // helper and the calling test continues.
        ASSERT_NE(o, nullptr) << name;
        o->get_component<engine::Button>()->press();
    }
    // Call this only while a scene with a dialogue is loaded, since the result of the search is
    // dereferenced at once. The reference must not be used after that scene is gone.
    static items::TutoriQuest& dialogue() {
        return *engine::find_object_of_type<items::TutoriQuest>(true);
    }
    // Taps the next control `n` times.
    static void next(int n) {
        // The button is looked up once, below the dialogue object, and then pressed n times with
        // no frame in between. Each press moves on one line, and a press on the last line asks for
        // the lobby.
        engine::Transform* t =
            named(scenes::kDialogueObject)->transform().find(scenes::kDialogueNextObject);
        for (int i = 0; i < n; ++i)
            t->object().get_component<engine::Button>()->press();
    }
};

TEST_F(QuestScenes, EveryBattleMapHasElevenSpotsOnOpenFloorWherePlayersComeIn) {
    for (int index : {scenes::kBattleScene, scenes::kBattleSmallScene, scenes::kBattleColdScene}) {
        SCOPED_TRACE(index);
        // Layout and spots come from plain functions of the scene index, so no scene is loaded in
        // this test.
        const scenes::MapLayout map = scenes::map_layout(index);
        const std::vector<engine::Vector3> spots = scenes::npc_spots(index);
        ASSERT_EQ(spots.size(), 11u);
        for (const engine::Vector3& s : spots) {
            EXPECT_GT(s.x, 0.0f);
            EXPECT_LT(s.x, map.width);
            // Within the band where the battle server lets players in (z 100 to 270).
            EXPECT_GE(s.z, 100.0f);
            EXPECT_LE(s.z, 270.0f);
            // Only the spot's own point is tested against the water and rock areas, with height
            // left out.
            for (const scenes::Area& a : map.water)
                EXPECT_FALSE(a.contains(s.x, s.z)) << s.x << "," << s.z;
            for (const scenes::Area& a : map.rocks)
                EXPECT_FALSE(a.contains(s.x, s.z)) << s.x << "," << s.z;
        }
        // Neighbours are farther apart than a figure's reach and a talk button's.
        for (std::size_t i = 1; i < spots.size(); ++i)
            EXPECT_GT(engine::distance(spots[i], spots[i - 1]), 10.0f);
    }
}

TEST_F(QuestScenes, TheBattleSceneHoldsTheNpcsAndTheQuestControls) {
    load(scenes::kBattleScene);
    const items::NPCManager* npcs = items::NPCManager::current.get();
    items::QuestManager* quests = items::QuestManager::current.get();
    ASSERT_NE(npcs, nullptr);
    ASSERT_NE(quests, nullptr);
    ASSERT_NE(items::TrophyManager::current.get(), nullptr);
    // Positions and templates are two separate arrays, so both lengths are pinned to the same
    // eleven.
    ASSERT_EQ(npcs->NpcPos.size(), 11u);
    ASSERT_EQ(npcs->NpcTemplates.size(), 11u);
    // Every NPC has chatter of its own, and all of it is said by someone.
    std::vector<int> all;
    for (int i = 0; i < 11; ++i) {
        // The lists are joined in NPC order, so the first number overall belongs to NPC 0 and the
        // last to NPC 10. The expected 41 lines are exactly as many as the numbers from 448 to 488
        // (488 - 448 + 1).
        const std::vector<int> lines = scenes::npc_chatter(i);
        EXPECT_GE(lines.size(), 3u) << i;
        all.insert(all.end(), lines.begin(), lines.end());
    }
    ASSERT_EQ(all.size(), 41u);
    EXPECT_EQ(all.front(), 448);
    EXPECT_EQ(all.back(), 488);
    for (std::string_view hidden : {scenes::kTalkButtonObject, scenes::kQuestWindowObject,
                                    scenes::kQuestResultObject, scenes::kRewardPopupObject}) {
        ASSERT_NE(named(hidden), nullptr) << hidden;
        EXPECT_FALSE(named(hidden)->active_self()) << hidden;
    }
    // The talk button opens the selected quest's offer; its yes delivers.
    quests->BtnActive(4);
    press(scenes::kTalkButtonObject);
    EXPECT_TRUE(named(scenes::kQuestWindowObject)->active_self());
    EXPECT_EQ(quests->TitleText->text(), record::LanguageMgr::GetMsg(283));
    // The yes button is searched for below the quest window, so it is this window's own button
    // that is pressed.
    named(scenes::kQuestWindowObject)
        ->transform()
        .find(scenes::kYesButtonObject)
        ->object()
        .get_component<engine::Button>()
        ->press();
    EXPECT_TRUE(named(scenes::kQuestResultObject)->active_self());
    EXPECT_EQ(quests->ResultText->text(), record::LanguageMgr::GetMsg(371));
}

TEST_F(QuestScenes, TheFirstTutorialTellsItsLinesGivesItsGiftAndEndsInTheLobby) {
    load(scenes::kTutorialScene1);
    std::vector<std::string> shown;
    items::TutoriQuest& talk = dialogue();
    // The listener writes into shown by reference. Because shown is declared before the
    // connection, it is destroyed after it.
    const engine::Connection heard =
        talk.events.line.connect([&](const std::string& who, const std::string& line) {
            shown.push_back(who + ": " + line);
        });
    // The twelve lines are messages 234 to 245, so line n shows message 233 + n.
    ASSERT_EQ(talk.lines(), 12);
    press(scenes::kTutorialTalkObject);
    EXPECT_TRUE(named(scenes::kDialogueObject)->active_self());
    EXPECT_FALSE(named(scenes::kTutorialTalkObject)->active_self());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Old Man: " + record::LanguageMgr::GetMsg(234));
    EXPECT_EQ(talk.IDText->text(), "Old Man");
    next(1);
    EXPECT_EQ(talk.IDText->text(), "Me");
    EXPECT_EQ(talk.MsgText->text(), record::LanguageMgr::GetMsg(235));
    next(4);
    EXPECT_FALSE(named(scenes::kGiftObject)->active_self());
    next(1);  // the seventh line: the gift
    EXPECT_EQ(talk.MsgText->text(), record::LanguageMgr::GetMsg(240));
    EXPECT_TRUE(named(scenes::kGiftObject)->active_self());
    // The fallback of -1 would come back if no gold were stored, so 9 proves that the gift was
    // really written.
    EXPECT_EQ(SecurityPlayerPrefs::GetInt(key::Gold, -1), 9);
    next(5);
    EXPECT_EQ(talk.MsgText->text(), record::LanguageMgr::GetMsg(245));
    EXPECT_EQ(shown.size(), 12u);
    // A frame is run while the last line is showing, to prove that reaching it does not leave the
    // scene; only the press after it does.
    engine::testing::step_frames(1);
    EXPECT_EQ(engine::active_scene().build_index(), scenes::kTutorialScene1);
    next(1);  // after the last line: the lobby, straight away
    engine::testing::step_frames(1);
    EXPECT_EQ(engine::active_scene().build_index(), scenes::kLobbyScene);
    // Getting the fallback of -1 back means that nothing was stored under Tuto.
    EXPECT_EQ(engine::prefs().get_int(key::Tuto, -1), -1) << "the routing is not called";
}

TEST_F(QuestScenes, TheGiftComesOnlyFromAFirstPassAndAWriteCarriedOut) {
    struct Case {
        // The gold saved before the scene loads, the gold expected after the gift line, and
        // whether the gift's picture is shown.
        std::int32_t gold;
        std::int32_t after;
        bool picture;
    };
    // Starting from 0 and 88 the player gains nine (88 + 9 = 97), while 9, 87 and -1 stay as they
    // are. No single threshold gives this, since 87 is turned down although 0 below it and 88
    // above it are accepted.
    for (const Case c : {Case{0, 9, true}, Case{88, 97, true}, Case{9, 9, false},
                         Case{87, 87, false}, Case{-1, -1, false}}) {
        SCOPED_TRACE(c.gold);
        // GoogleTest calls SetUp once per test, not once per loop pass, so it is called by hand to
        // give each case a fresh engine.
        SetUp();
        ASSERT_TRUE(record::SaveDataSc::SetInt(key::Gold, c.gold));
        load(scenes::kTutorialScene1);
        dialogue().ActiveWindow();
        next(6);
        EXPECT_EQ(named(scenes::kGiftObject)->active_self(), c.picture);
        // The fallback is -99 because -1 is itself one of the stored amounts, and the two must be
        // told apart.
        EXPECT_EQ(SecurityPlayerPrefs::GetInt(key::Gold, -99), c.after);
        next(6);
        EXPECT_EQ(SecurityPlayerPrefs::GetInt(key::Gold, -99), c.after) << "once only";
    }
    // A refused write (the checksum no longer matches) shows no gift.
    SetUp();
    lobby_test::break_save_checksum();
    load(scenes::kTutorialScene1);
    dialogue().ActiveWindow();
    next(6);
    EXPECT_FALSE(named(scenes::kGiftObject)->active_self());
    // A result of 0 and not -99 shows that a value is stored, and 0 and not 9 that the gift was
    // not added.
    EXPECT_EQ(SecurityPlayerPrefs::GetInt(key::Gold, -99), 0) << "the reset's value";
}

TEST_F(QuestScenes, TheSecondTutorialHasNoGiftAndEndsInTheLobby) {
    load(scenes::kTutorialScene2);
    items::TutoriQuest& talk = dialogue();
    // Six lines, messages 246 to 251: the first appears on opening and the five presses below
    // reach the last.
    EXPECT_EQ(talk.lines(), 6);
    // This dialogue has no reward object, so walking through its lines must work with a null one.
    EXPECT_EQ(talk.RewardObj.get(), nullptr);
    EXPECT_EQ(named(scenes::kGiftObject), nullptr);
    press(scenes::kTutorialTalkObject);
    EXPECT_EQ(talk.MsgText->text(), record::LanguageMgr::GetMsg(246));
    next(5);
    EXPECT_EQ(talk.MsgText->text(), record::LanguageMgr::GetMsg(251));
    // The fallback coming back means that this tutorial stored no gold at all.
    EXPECT_EQ(SecurityPlayerPrefs::GetInt(key::Gold, -1), -1);
    next(1);
    engine::testing::step_frames(1);
    EXPECT_EQ(engine::active_scene().build_index(), scenes::kLobbyScene);
}

TEST_F(QuestScenes, UnequalDialogueArraysAreWalkedToTheShorter) {
    load(scenes::kTutorialScene2);
    items::TutoriQuest& talk = dialogue();
    talk.IDTxtArray.resize(2);
    talk.ActiveWindow();
    next(1);
    EXPECT_EQ(talk.TalkCount, 2);
    next(1);
    engine::testing::step_frames(1);
    EXPECT_EQ(engine::active_scene().build_index(), scenes::kLobbyScene);
}

TEST_F(QuestScenes, TheLobbyHoldsTheLootBook) {
    load(scenes::kLobbyScene);
    ASSERT_NE(named(scenes::kLootBookObject), nullptr);
    EXPECT_FALSE(named(scenes::kLootBookObject)->active_self());
    // The book starts closed, so one press must open it, and it does so without a stepped frame.
    press(scenes::kLootButtonObject);
    EXPECT_TRUE(named(scenes::kLootBookObject)->active_self());
    for (int i = 0; i < 19; ++i)
        EXPECT_NE(named(scenes::loot_button_object(i)), nullptr) << i;
}

}  // namespace
