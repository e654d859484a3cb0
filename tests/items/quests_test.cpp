// The NPCs and their delivery quests: the reach of a figure and of the talk button, the later
// spot winning, the chatter, unequal or empty arrays, a missing quest manager; offers,
// deliveries with enough and too few items, a done quest, a refused trophy write, the reward
// popup of the delivered quest and two deliveries in turn, quest indices outside the table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/craft_manager.hpp"
#include "items/quest_fixture.hpp"

namespace quest_test {
namespace {

using enum world::ItemType;
using items::TrophyManager;

TEST_F(QuestScene, TheFigureAndTheTalkButtonFollowTheirReach) {
    struct Case {
        float distance;
        bool figure;
        bool talk;
    };
    for (const Case c : {Case{29.0f, true, false}, Case{4.9f, true, true}, Case{5.0f, true, false},
                         Case{30.0f, false, false}, Case{29.9f, true, false}}) {
        SCOPED_TRACE(c.distance);
        stand_near(3, c.distance);
        npcs->loop();
        EXPECT_EQ(has_figure(3), c.figure);
        EXPECT_EQ(talk_shown(), c.talk);
        EXPECT_EQ(quests->selectindex, c.talk ? 3 : -1);
    }
    // Height counts too: straight above the spot, 30 units up, is out of reach.
    body->transform().set_position(spot(3) + engine::Vector3(0.0f, 30.0f, 0.0f));
    npcs->loop();
    EXPECT_FALSE(has_figure(3));
}

TEST_F(QuestScene, TheCheckRunsAfterThreeSecondsThenEveryFour) {
    stand_near(3, 4.9f);
    step_seconds(2.9f);
    EXPECT_FALSE(talk_shown());
    step_seconds(0.2f);
    EXPECT_TRUE(talk_shown());
    stand_near(3, 40.0f);
    step_seconds(3.8f);
    EXPECT_TRUE(talk_shown()) << "the button follows the last check";
    step_seconds(0.3f);
    EXPECT_FALSE(talk_shown());
    EXPECT_FALSE(has_figure(3));
}

TEST_F(QuestScene, TheLaterSpotWinsAndNoLocalPlayerChecksNothing) {
    npcs->NpcPos[5]->set_position(spot(2) + engine::Vector3(0.0f, 0.0f, 3.0f));
    stand_near(2, 1.0f);
    npcs->loop();
    EXPECT_EQ(quests->selectindex, 5);
    EXPECT_TRUE(has_figure(2));
    EXPECT_TRUE(has_figure(5));
    // Without a local player the check leaves everything as it was.
    registry->myPlayer.reset();
    stand_near(2, 100.0f);
    npcs->loop();
    EXPECT_EQ(quests->selectindex, 5);
    EXPECT_TRUE(has_figure(2));
}

TEST_F(QuestScene, ChatterCyclesAndANewFigureStartsAgain) {
    std::vector<std::pair<int, std::string>> said;
    const engine::Connection heard = npcs->events.said.connect(
        [&](int s, const std::string& line) { said.emplace_back(s, line); });
    const std::vector<int> lines = scenes::npc_chatter(4);
    ASSERT_EQ(lines.size(), 4u);
    stand_near(4, 10.0f);
    npcs->loop();
    step_seconds(0.05f);  // the figure starts: its first line at once
    step_seconds(15.0f);  // three more lines, 5 s apart
    step_seconds(5.0f);   // and back to the first
    ASSERT_EQ(said.size(), 5u);
    for (std::size_t i = 0; i < said.size(); ++i) {
        EXPECT_EQ(said[i].first, 4);
        EXPECT_EQ(said[i].second, msg(lines[i % lines.size()])) << i;
    }
    // The figure goes and comes back: it starts from its first line.
    stand_near(4, 30.0f);
    npcs->loop();
    stand_near(4, 10.0f);
    npcs->loop();
    said.clear();
    step_seconds(0.05f);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].second, msg(lines[0]));
}

TEST_F(QuestScene, ShortArraysAreWalkedToTheShorterAndAMissingManagerIsSkipped) {
    npcs->NpcTemplates.resize(3);
    stand_near(5, 1.0f);
    npcs->loop();
    EXPECT_FALSE(has_figure(5));
    EXPECT_EQ(quests->selectindex, -1);
    stand_near(2, 1.0f);
    npcs->loop();
    EXPECT_TRUE(has_figure(2));
    EXPECT_EQ(quests->selectindex, 2);
    // Empty chatter says nothing.
    items::NPCMsg silent;
    silent.Onmsg();
    EXPECT_EQ(silent.index, 0);
    // Without a quest manager the figures still come.
    engine::destroy(&quests->object());
    stand_near(1, 2.0f);
    npcs->loop();
    EXPECT_TRUE(has_figure(1));
}

TEST_F(QuestScene, TheTalkButtonOffersAnOpenQuestAndFollowsUpADoneOne) {
    quests->BtnActive(0);
    quests->OnTextActive();
    EXPECT_TRUE(quests->QWindow->active_self());
    EXPECT_EQ(quests->TitleText->text(), msg(270));
    quests->QWindow->set_active(false);
    ASSERT_TRUE(TrophyManager::SetData(0));
    for (int draw : {0, 1}) {
        engine::random().script({static_cast<double>(draw)});
        quests->OnTextActive();
        EXPECT_FALSE(quests->QWindow->active_self());
        EXPECT_TRUE(quests->RWindow->active_self());
        EXPECT_EQ(quests->ResultText->text(), msg(271 + draw));
    }
}

TEST_F(QuestScene, ADeliveryTakesTheItemsOnlyWhenThereAreEnough) {
    // The craft list the delivery must rebuild: a craft manager of the scene's own.
    auto* crafts = engine::create_object("Crafts")->add_component<items::CraftManager>();
    int rebuilt = 0;
    const engine::Connection craft =
        crafts->events.listed.connect([&](const std::vector<world::ItemType>&) { ++rebuilt; });
    bag->GetItem(LEAF, 14);
    quests->BtnActive(1);
    quests->OnTextActive();
    quests->OnYesclick();
    EXPECT_EQ(held(LEAF), 14);
    EXPECT_EQ(quests->ResultText->text(), msg(365));
    EXPECT_FALSE(quests->QWindow->active_self());
    EXPECT_TRUE(quests->RWindow->active_self());
    EXPECT_FALSE(TrophyManager::CheckData(1));

    bag->GetItem(LEAF, 6);
    const int before = rebuilt;
    quests->OnYesclick();
    EXPECT_EQ(held(LEAF), 5);
    EXPECT_EQ(quests->ResultText->text(), msg(364));
    EXPECT_TRUE(TrophyManager::CheckData(1));
    EXPECT_GT(rebuilt, before);
    // The popup 1.5 s later, for trophy 1.
    step_seconds(1.4f);
    EXPECT_FALSE(popup_shown());
    step_seconds(0.2f);
    EXPECT_TRUE(popup_shown());
    EXPECT_EQ(popup_name(), "최고급 보석");

    // Exactly the count held empties the slot.
    bag->GetItem(STON, 15);
    quests->BtnActive(2);
    quests->OnYesclick();
    EXPECT_EQ(bag->FindItem(STON), nullptr);
    EXPECT_EQ(quests->ResultText->text(), msg(366));
}

TEST_F(QuestScene, ADoneQuestTakesNothingAgain) {
    bag->GetItem(LEAF, 40);
    quests->BtnActive(1);
    quests->OnYesclick();
    ASSERT_EQ(held(LEAF), 25);
    step_seconds(2.0f);
    quests->rewardWin->object().set_active(false);
    engine::random().script({1});
    quests->OnYesclick();
    EXPECT_EQ(held(LEAF), 25);
    EXPECT_EQ(quests->ResultText->text(), msg(275));
    step_seconds(2.0f);
    EXPECT_FALSE(popup_shown());
}

TEST_F(QuestScene, ARefusedTrophyWriteTakesNothingAndShowsNoThanks) {
    bag->GetItem(CAMPFIRE, 1);
    quests->BtnActive(6);
    quests->OnTextActive();
    break_save_checksum();
    quests->OnYesclick();
    EXPECT_EQ(held(CAMPFIRE), 1);
    EXPECT_FALSE(TrophyManager::CheckData(6));
    EXPECT_FALSE(quests->RWindow->active_self());
    EXPECT_NE(quests->ResultText->text(), msg(374));
    step_seconds(2.0f);
    EXPECT_FALSE(popup_shown());
}

TEST_F(QuestScene, EachDeliveryOpensThePopupOfItsOwnQuestInTurn) {
    bag->GetItem(LEAF, 15);
    bag->GetItem(STON, 15);
    quests->BtnActive(1);
    quests->OnYesclick();
    step_seconds(0.5f);
    quests->BtnActive(2);
    quests->OnYesclick();
    // The selection moves on (the next check found no NPC in reach).
    quests->DisActive();
    step_seconds(1.1f);
    EXPECT_TRUE(popup_shown());
    EXPECT_EQ(popup_name(), "최고급 보석");
    step_seconds(0.5f);
    EXPECT_EQ(popup_name(), "강냉이");
    step_seconds(3.0f);
    EXPECT_TRUE(popup_shown());
    EXPECT_EQ(popup_name(), "강냉이");
    // Nothing waits any more.
    quests->rewardWin->object().set_active(false);
    quests->ActiveReward();
    EXPECT_FALSE(popup_shown());
}

TEST_F(QuestScene, AQuestIndexOutsideTheTableOnlyMovesTheWindows) {
    quests->TitleText->set_text("before");
    quests->ResultText->set_text("result");
    for (int outside : {-1, 11, 19, -100}) {
        SCOPED_TRACE(outside);
        quests->selectindex = outside;
        quests->QWindow->set_active(false);
        quests->RWindow->set_active(false);
        quests->OnTextActive();
        EXPECT_TRUE(quests->QWindow->active_self());
        EXPECT_EQ(quests->TitleText->text(), "before");
        quests->OnYesclick();
        EXPECT_FALSE(quests->QWindow->active_self());
        EXPECT_TRUE(quests->RWindow->active_self());
        EXPECT_EQ(quests->ResultText->text(), "result");
    }
    EXPECT_EQ(trophy_set(), 0);
}

}  // namespace
}  // namespace quest_test
