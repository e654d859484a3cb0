// The skin tab: browsing and its pages, the order in which skins are sold, wearing, the
// reset of a record past the last skin, the checks that keep a purchase to the skin on show
// and next in order, a refused guarded write, and the sheet's own multipliers.

#include <gtest/gtest.h>

#include "scenes/scenes.hpp"
#include "shop_fixture.hpp"

namespace lobby_test {
namespace {

using lobby::SkinBuybtn;
using lobby::SkinManager;

class SkinTest : public ShopTest {
  protected:
    static SkinManager& browser() { return component<SkinManager>(); }
    static SkinBuybtn& seller() { return component<SkinBuybtn>(); }
    static std::string model() { return browser().skinrender.get()->material_name(); }
    static bool wear_shown() { return object_named(scenes::kSkinWearObject).active_self(); }
    static bool buy_shown() { return object_named(scenes::kSkinBuyObject).active_self(); }
    // Browses to skin `skin` with the arrow buttons.
    static void browse_to(int skin) {
        while (browser().Selectnum < skin)
            press(scenes::kSkinNextObject);
        while (browser().Selectnum > skin)
            press(scenes::kSkinPreviousObject);
    }
};

TEST_F(SkinTest, ANewPlayerWearsSkinZeroAndIsOfferedSkinOneOnly) {
    open_lobby();
    open_tab(scenes::kSkinTab);
    EXPECT_EQ(browser().Selectnum, 0);
    EXPECT_EQ(model(), scenes::skin_material_name(0));
    EXPECT_EQ(text_of(browser().StoryText), "TYPE 0 : " + msg(51));
    EXPECT_TRUE(wear_shown());
    EXPECT_FALSE(buy_shown());

    press(scenes::kSkinNextObject);
    EXPECT_FALSE(wear_shown());
    EXPECT_TRUE(buy_shown());
    EXPECT_EQ(text_of(seller().priceText), "15");
    EXPECT_EQ(text_of(browser().AbilityText),
              "Skin Effect\nStrength 70%\nHealth 70%\nHunger 40%\nCold 40%");

    press(scenes::kSkinNextObject);
    EXPECT_EQ(model(), scenes::skin_material_name(2));
    EXPECT_FALSE(wear_shown());
    EXPECT_FALSE(buy_shown());

    // Browsing does not wrap around at either end.
    browse_to(0);
    browser().OnPre();
    EXPECT_EQ(browser().Selectnum, 0);
    browse_to(14);
    browser().OnNext();
    EXPECT_EQ(browser().Selectnum, 14);
    EXPECT_EQ(text_of(browser().StoryText), "TYPE 14 : " + msg(65));
}

struct SkinBuyCase {
    std::int32_t silver;
    bool bought;
};

TEST_F(SkinTest, SkinOneIsBoughtWithExactlyFifteenSilverAndWornAtOnce) {
    for (const SkinBuyCase& c : {SkinBuyCase{15, true}, SkinBuyCase{14, false}}) {
        SCOPED_TRACE(c.silver);
        fresh_engine();
        open_lobby();
        progress(key::Iron, c.silver);
        open_tab(scenes::kSkinTab);
        browse_to(1);
        const std::size_t saves = engine::prefs().save_count();
        press(scenes::kSkinBuyObject);
        if (!c.bought) {
            EXPECT_EQ(popup(), msg(203));
            EXPECT_EQ(silver(), 14);
            EXPECT_EQ(stored(key::SkinIndex, 0), 0);
            EXPECT_EQ(stored(key::Equipskin, 0), 0);
            EXPECT_EQ(engine::prefs().save_count(), saves);
            continue;
        }
        EXPECT_EQ(silver(), 0);
        EXPECT_EQ(stored(key::SkinIndex, 0), 1);
        EXPECT_EQ(stored(key::Equipskin, 0), 1);
        EXPECT_EQ(engine::prefs().save_count(), saves + 1) << "one save for the whole purchase";
        EXPECT_EQ(popup(), msg(202));
        EXPECT_TRUE(wear_shown());
        EXPECT_FALSE(buy_shown());
        EXPECT_EQ(seller().audio.get()->play_count(), 1);
        // The sheet applies skin 1's multipliers at once.
        EXPECT_FLOAT_EQ(sheet().m_Skinstate[record::index(record::StateID::STR)], 0.7f);
        EXPECT_FLOAT_EQ(sheet().m_Skinstate[record::index(record::StateID::MAN)], 0.4f);
        // The next skin in order is offered now.
        press(scenes::kSkinNextObject);
        EXPECT_TRUE(buy_shown());
        EXPECT_EQ(text_of(seller().priceText), "40");
    }
}

TEST_F(SkinTest, ASkinOnlyLookedAtIsTakenOffWhenTheTabCloses) {
    open_lobby();
    progress(key::SkinIndex, 6);
    progress(key::Equipskin, 3);
    open_tab(scenes::kSkinTab);
    EXPECT_EQ(model(), scenes::skin_material_name(3));
    browse_to(5);
    EXPECT_EQ(model(), scenes::skin_material_name(5));
    open_tab(0);
    EXPECT_EQ(model(), scenes::skin_material_name(3));
    EXPECT_EQ(text_of(browser().StoryText), "TYPE 3 : " + msg(54));
    // Wearing one owned is stored through the guarded write, without a save of its own.
    open_tab(scenes::kSkinTab);
    browse_to(5);
    const std::size_t saves = engine::prefs().save_count();
    press(scenes::kSkinWearObject);
    EXPECT_EQ(stored(key::Equipskin, 0), 5);
    EXPECT_EQ(engine::prefs().save_count(), saves);
    EXPECT_EQ(record::SaveDataSc::CreateCodeData(), stored(key::Checksum, 0));
}

struct RecordCase {
    std::int32_t skin_index;
    int offered;  // the skin the buy button offers; -1 none
    std::int32_t skin_index_after;
};

TEST_F(SkinTest, TheRecordAtItsEdgesDecidesWhatIsOwnedAndOffered) {
    const RecordCase cases[] = {{-1, 0, -1}, {0, 1, 0}, {13, 14, 13}, {14, -1, 14}, {15, 2, 1}};
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.skin_index);
        fresh_engine();
        open_lobby();
        progress(key::SkinIndex, c.skin_index);
        progress(key::Equipskin, 0);
        open_tab(scenes::kSkinTab);
        EXPECT_EQ(stored(key::SkinIndex, -9), c.skin_index_after);
        int offered = -1;
        for (int skin = 0; skin < browser().skin_count(); ++skin) {
            browse_to(skin);
            if (buy_shown()) {
                EXPECT_EQ(offered, -1) << "one skin on offer";
                offered = skin;
                EXPECT_FALSE(wear_shown());
            }
        }
        EXPECT_EQ(offered, c.offered);
        if (c.offered == 0) {
            EXPECT_EQ(SkinManager::indexToPrice(0), 1);
            browse_to(0);
            EXPECT_EQ(text_of(seller().priceText), "1");
        }
    }
    EXPECT_EQ(SkinManager::indexToPrice(-1), 3000);
    EXPECT_EQ(SkinManager::indexToPrice(15), 3000);
}

TEST_F(SkinTest, APurchaseTakesOnlyTheSkinOnShowThatIsNextInOrder) {
    open_lobby();
    progress(key::Iron, 10000);
    open_tab(scenes::kSkinTab);
    browse_to(1);
    ASSERT_TRUE(buy_shown());
    // The browser moved on while the offer stood: the skin charged for is not the one shown.
    browser().Selectnum = 3;
    seller().OnBuy();
    // An offer past the next skin, and one outside the skins.
    for (int skin : {3, -1, 15}) {
        browser().Selectnum = skin;
        seller().OnActiveBuy(skin);
        seller().OnBuy();
    }
    EXPECT_EQ(silver(), 10000);
    EXPECT_EQ(stored(key::SkinIndex, 0), 0);
    EXPECT_EQ(stored(key::Equipskin, 0), 0);
    // Nor is a skin not owned worn, or one outside the skins.
    for (int skin : {1, 14, -1, 15}) {
        browser().Selectnum = skin;
        browser().OnSelect();
        EXPECT_EQ(stored(key::Equipskin, 0), 0) << skin;
    }
}

TEST_F(SkinTest, ARefusedWriteLeavesNeitherPaymentNorSkin) {
    open_lobby();
    progress(key::Iron, 100);
    open_tab(scenes::kSkinTab);
    browse_to(1);
    break_save_checksum();
    press(scenes::kSkinBuyObject);
    EXPECT_EQ(silver(), 0);
    EXPECT_EQ(stored(key::SkinIndex, 0), 0);
    EXPECT_EQ(stored(key::Equipskin, 0), 0);
    EXPECT_NE(popup(), msg(202));
    EXPECT_EQ(record::SaveDataSc::CreateCodeData(), stored(key::Checksum, 0));
}

TEST_F(SkinTest, SkinNinesPageShowsNinetyWhileTheSheetAppliesItsOwnMultipliers) {
    open_lobby();
    progress(key::SkinIndex, 9);
    open_tab(scenes::kSkinTab);
    browse_to(9);
    EXPECT_EQ(text_of(browser().AbilityText),
              "Skin Effect\nStrength 90%\nHealth 90%\nHunger 90%\nCold 90%");
    press(scenes::kSkinWearObject);
    const auto& m = sheet().m_Skinstate;
    EXPECT_FLOAT_EQ(m[record::index(record::StateID::STR)], 0.8f);
    EXPECT_FLOAT_EQ(m[record::index(record::StateID::HEA)], 1.2f);
    EXPECT_FLOAT_EQ(m[record::index(record::StateID::MAN)], 0.9f);
    EXPECT_FLOAT_EQ(m[record::index(record::StateID::LUK)], 0.9f);
}

}  // namespace
}  // namespace lobby_test
