// Trophies: the stored bit layout shared with the character sheet, the award once with its
// popup, the refused guarded write, indices outside the table, the point trophies through
// the world's award point, and the lobby's loot book.

#include <gtest/gtest.h>

#include <set>

#include <fmt/format.h>
#include <vector>

#include "items/quest_fixture.hpp"
#include "items/reward_window.hpp"
#include "items/trophy_info_print.hpp"
#include "record/save_data_mgr.hpp"
#include "world/items.hpp"

namespace quest_test {
namespace {

using items::TrophyManager;

TEST_F(QuestScene, TrophyBitsFollowTheStoredLayout) {
    struct Case {
        int trophy;
        std::int32_t stored;
    };
    for (const Case c : {Case{0, 1}, Case{1, 4}, Case{2, 8}, Case{18, 524288}}) {
        SCOPED_TRACE(c.trophy);
        ASSERT_TRUE(record::SaveDataSc::SetInt(key::TrophyPoint, 0));
        EXPECT_FALSE(TrophyManager::CheckData(c.trophy));
        EXPECT_TRUE(TrophyManager::SetData(c.trophy));
        EXPECT_EQ(trophy_set(), c.stored);
        EXPECT_TRUE(TrophyManager::CheckData(c.trophy));
        // Set again: the value stays.
        EXPECT_TRUE(TrophyManager::SetData(c.trophy));
        EXPECT_EQ(trophy_set(), c.stored);
    }
    // The value 2 is no trophy's.
    ASSERT_TRUE(record::SaveDataSc::SetInt(key::TrophyPoint, 2));
    for (int i = 0; i < items::kTrophyCount; ++i)
        EXPECT_FALSE(TrophyManager::CheckData(i)) << i;
    // Outside 0 to 18: reads false and writes nothing, whatever the bits.
    ASSERT_TRUE(record::SaveDataSc::SetInt(key::TrophyPoint, -1));
    for (int outside : {-1, 19, 31, 32, -2147483647 - 1}) {
        EXPECT_FALSE(TrophyManager::CheckData(outside)) << outside;
        EXPECT_FALSE(TrophyManager::SetData(outside)) << outside;
        EXPECT_EQ(trophy_set(), -1);
    }
    // The character sheet's bonuses read the same bits: trophies 1, 5 and 8 raise STR.
    ASSERT_TRUE(record::SaveDataSc::SetInt(key::TrophyPoint, 0));
    for (int t : {1, 5, 8, 3})
        ASSERT_TRUE(TrophyManager::SetData(t));
    const record::Stats bonus = record::trophy_bonus(trophy_set());
    EXPECT_EQ(bonus[record::index(record::StateID::STR)], 3);
    EXPECT_EQ(bonus[record::index(record::StateID::HEA)], 1);
}

TEST_F(QuestScene, ATrophyIsAwardedOnceWithItsPopup) {
    std::vector<int> won;
    const engine::Connection heard =
        quests->events.trophy_won.connect([&](int t) { won.push_back(t); });
    quests->ProphyRewardComplate(0);
    EXPECT_EQ(trophy_set(), 1);
    EXPECT_TRUE(popup_shown());
    EXPECT_EQ(popup_name(), "고블린 요강");
    EXPECT_EQ(quests->rewardWin->RewardImage->sprite(), "trophy_0");
    quests->rewardWin->object().set_active(false);
    quests->ProphyRewardComplate(1);
    EXPECT_EQ(trophy_set(), 5);
    EXPECT_EQ(popup_name(), "최고급 보석");
    quests->rewardWin->object().set_active(false);
    // Again, and outside the table: nothing at all.
    for (int again : {1, 0, -1, 19}) {
        quests->ProphyRewardComplate(again);
        EXPECT_FALSE(popup_shown()) << again;
        EXPECT_EQ(trophy_set(), 5);
    }
    EXPECT_EQ(won, (std::vector<int>{0, 1}));
    // The ranking panel's point trophies come through the world's award point.
    world::trophy_award()(12);
    EXPECT_TRUE(TrophyManager::CheckData(12));
    EXPECT_EQ(popup_name(), "중수의 열정");
    EXPECT_EQ(won, (std::vector<int>{0, 1, 12}));
}

TEST_F(QuestScene, ARefusedTrophyWriteShowsNoPopup) {
    std::vector<int> won;
    const engine::Connection heard =
        quests->events.trophy_won.connect([&](int t) { won.push_back(t); });
    break_save_checksum();
    quests->ProphyRewardComplate(3);
    EXPECT_FALSE(popup_shown());
    EXPECT_FALSE(TrophyManager::CheckData(3));
    EXPECT_TRUE(won.empty());
    // The reset stored a fresh checksum: the next award goes through.
    quests->ProphyRewardComplate(3);
    EXPECT_TRUE(TrophyManager::CheckData(3));
    EXPECT_TRUE(popup_shown());
}

TEST_F(QuestScene, ThePopupIndexesNoPictureItHasNot) {
    items::RewardWindow& popup = *quests->rewardWin;
    popup.rewardSprite.resize(2);
    popup.ActiveReward(1);
    EXPECT_EQ(popup.RewardImage->sprite(), "trophy_1");
    for (int index : {2, 18, 19, -1}) {
        popup.ActiveReward(index);
        EXPECT_EQ(popup.RewardImage->sprite(), "trophy_1") << index;
    }
    // 18 had a name; the others leave it.
    EXPECT_EQ(popup.ItemName->text(), "드래곤의 보물");
    EXPECT_TRUE(popup.object().active_self());
}

class LootBook : public ::testing::Test {
  protected:
    void SetUp() override { lobby_test::fresh_engine(); }
    void TearDown() override { engine::testing::reset_engine(); }

    // The lobby with its loot book opened once.
    items::TrophyInfoPrint& open_book() {
        EXPECT_TRUE(engine::runtime().load_scene_now(scenes::kLobbyScene));
        engine::testing::step_frames(1);
        scenes::find_scene_object(scenes::kLootButtonObject)
            ->get_component<engine::Button>()
            ->press();
        engine::testing::step_frames(1);
        return *engine::find_object_of_type<items::TrophyInfoPrint>();
    }
};

TEST_F(LootBook, ShareAndBonusesOfTheOwnedTrophies) {
    struct Case {
        std::set<int> owned;
        std::string share;
        std::vector<int> bonus;  // Strength, Health, Hunger, Cold
    };
    std::set<int> all, ten;
    for (int i = 0; i < items::kTrophyCount; ++i) {
        all.insert(i);
        if (i < 10)
            ten.insert(i);
    }
    const std::vector<Case> cases = {
        {{}, "Obtained Loot : 0.00%", {0, 0, 0, 0}},
        {{1, 5, 8}, "Obtained Loot : 15.79%", {3, 0, 0, 0}},
        {ten, "Obtained Loot : 52.63%", {4, 2, 2, 2}},
        {all, "Obtained Loot : 100.00%", {6, 5, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.share);
        SetUp();
        std::uint32_t bits = 0;
        for (int t : c.owned)
            bits |= record::trophy_bit(t);
        ASSERT_TRUE(record::SaveDataSc::SetInt(key::TrophyPoint, static_cast<std::int32_t>(bits)));
        items::TrophyInfoPrint& book = open_book();
        EXPECT_EQ(book.TotalCount->text(), c.share);
        EXPECT_EQ(book.AddState->text(),
                  fmt::format("Additional Status\nStrength +{}\nHealth +{}\nHunger +{}\nCold +{}\n",
                              c.bonus[0], c.bonus[1], c.bonus[2], c.bonus[3]));
        ASSERT_EQ(book.BtnArray.size(), 19u);
        for (int i = 0; i < items::kTrophyCount; ++i)
            EXPECT_EQ(book.BtnArray[static_cast<std::size_t>(i)]->interactable(),
                      c.owned.count(i) == 1)
                << i;
    }
    EXPECT_EQ(items::TrophyInfoPrint::share_text(0, 0), "Obtained Loot : 0.00%");
}

TEST_F(LootBook, AChosenTrophyShowsItsPictureNameTextAndStat) {
    items::TrophyInfoPrint& book = open_book();
    scenes::find_scene_object(scenes::loot_button_object(3))
        ->get_component<engine::Button>()
        ->press();
    // Not owned: the button takes no press; the operation itself still shows it.
    EXPECT_EQ(book.SelectName->text(), "");
    book.OnClick(3);
    EXPECT_EQ(book.SelectImage->sprite(), "trophy_3");
    EXPECT_EQ(book.SelectName->text(), "Childs telescope");
    EXPECT_EQ(book.SelectContant->text(), msg(198) + " \n Health +1");
    book.OnClick(18);
    EXPECT_EQ(book.SelectContant->text(), msg(105) + " \n Strength +1");
    // Outside the table: the picture only, and only where there is one.
    book.TrophyIcon.resize(19);
    for (int outside : {-1, 19, 100}) {
        book.OnClick(outside);
        EXPECT_EQ(book.SelectImage->sprite(), "trophy_18") << outside;
        EXPECT_EQ(book.SelectName->text(), "Treasure of Dragon");
    }
}

}  // namespace
}  // namespace quest_test
