// Stat points bought with silver and equipment strengthening: the price and chance tables at
// their edges, purchases with exactly enough and one too few, the caps each operation keeps
// by itself, the rows and the result window, a refused guarded write, and the character
// sheet taking each upgrade at once.

#include <gtest/gtest.h>

#include "engine/time.hpp"
#include "shop_fixture.hpp"

namespace lobby_test {
namespace {

using lobby::BuyStateManager;
using lobby::WeaponUpgrade;

// Checks the shop's static price and chance tables directly, then drives the stat point window and
// the strengthening window through the lobby. The fixture tests seed progress first, then click a
// handler or button, and read back what is stored, the currencies, the save count and the texts on
// screen. Cases looped within one open lobby share its components, so each round seeds again the
// values it depends on. Refusals are tested with every other condition met, so that the rule under
// test alone can explain the result.
TEST(ShopTables, PointPricesAndStrengtheningCostsAtTheirEdges) {
    // The level is the number of points already bought, so the entry at 60 is the price of point
    // 61. Levels -1, 63 and 1000 fall back to 10000. Levels 61 and 62 still have prices, so the
    // table does not enforce the cap of 61; the purchase does that itself.
    const std::pair<std::int32_t, std::int32_t> points[] = {
        {-1, 10000}, {0, 5},     {9, 95},    {10, 110},  {29, 710},   {30, 750},
        {50, 2230},  {60, 5330}, {61, 5630}, {62, 6030}, {63, 10000}, {1000, 10000}};
    for (const auto& [level, price] : points)
        EXPECT_EQ(BuyStateManager::UpgradePrice(level), price) << "points " << level;

    struct Step {
        std::int32_t level, silver, gold, chance;
    };
    // The pairs sit on both sides of each change in gold: 15 at level 1 and 25 at 2, 25 at 4 and
    // 50 at 5, 200 at 16 and 300 at 17. Outside the levels the costs fall back to an end value
    // while the chance is 0. Level 22 still has a chance of 5, so a refusal there cannot come from
    // this table.
    const Step steps[] = {
        {-1, 250000, 15, 0}, {0, 25, 15, 100},     {1, 50, 15, 90},      {2, 120, 25, 80},
        {4, 250, 25, 60},    {5, 350, 50, 50},     {7, 1000, 50, 50},    {8, 1500, 100, 50},
        {12, 7500, 100, 40}, {13, 10500, 200, 30}, {16, 28500, 200, 20}, {17, 33500, 300, 20},
        {21, 75000, 300, 5}, {22, 100000, 300, 5}, {23, 250000, 300, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << "level " << s.level);
        EXPECT_EQ(WeaponUpgrade::GetSilver(s.level), s.silver);
        EXPECT_EQ(WeaponUpgrade::GetGold(s.level), s.gold);
        EXPECT_EQ(WeaponUpgrade::GetUpResult(s.level), s.chance);
    }
    // An index outside the four stats maps to "n" instead of a stat key. A later test uses this to
    // see whether a bad index was ever written under that name.
    EXPECT_EQ(BuyStateManager::IndexToString(4), "n");
    EXPECT_EQ(WeaponUpgrade::GetTypeName(-1), "");
}

struct PointCase {
    std::int32_t points, silver;
    bool bought;
    std::int32_t points_after, silver_after;
};

TEST_F(ShopTest, AStatPointIsBoughtWithExactlyEnoughSilverAndNotWithOneTooFew) {
    // At 60 points the price is 5330: that exact sum buys point 61, and 5329 changes nothing. At
    // 61 points even 999999 silver is refused, because the cap is checked apart from the price. A
    // negative count pays the fallback price of 10000 and still moves up by one, from -3 to -2.
    const PointCase cases[] = {
        {0, 5, true, 1, 0},
        {0, 4, false, 0, 4},
        {60, 5330, true, 61, 0},
        {60, 5329, false, 60, 5329},
        {61, 999999, false, 61, 999999},
        {-3, 10000, true, -2, 0},
    };
    open_lobby();
    open_tab(scenes::kStatusTab);
    auto& window = component<BuyStateManager>();
    for (const PointCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.points << " points, " << c.silver << " silver");
        progress(key::PHEA, c.points);
        progress(key::Iron, c.silver);
        window.Refresh();
        // Counted after seeding and Refresh, so the difference covers the click alone: one save
        // for a purchase, none for a refusal.
        const std::size_t saves = engine::prefs().save_count();
        window.OnClickUp(1);
        EXPECT_EQ(stored(key::PHEA, 0), c.points_after);
        EXPECT_EQ(silver(), c.silver_after);
        EXPECT_EQ(engine::prefs().save_count(), saves + (c.bought ? 1u : 0u));
        EXPECT_EQ(window.audio.get()->play_count() > 0, true);
    }
    // The last purchase redraws the row and the counter.
    EXPECT_EQ(text_of(window.PointText[1]), "-2");
    EXPECT_EQ(text_of(component<lobby::LobbyManager>().IronText), "0");
}

TEST_F(ShopTest, TheRowsShowMaxFromSixtyOnePointsAndAStoredValueAboveItBecomesOne) {
    open_lobby();
    progress(key::PSTR, 61);
    progress(key::PMAN, 62);
    progress(key::PLUK, 60);
    open_tab(scenes::kStatusTab);
    auto& window = component<BuyStateManager>();
    EXPECT_EQ(text_of(window.PriceText[0]), "MAX");
    EXPECT_FALSE(shown(scenes::stat_up_object(0)));
    // 61 is the cap itself and is left as stored; 62 is the first value that gets replaced.
    EXPECT_EQ(stored(key::PSTR, 0), 61);
    // 62 is shown once as it is, then stored as 1 through the guarded write.
    EXPECT_EQ(text_of(window.PointText[2]), "62");
    EXPECT_EQ(text_of(window.PriceText[2]), "MAX");
    EXPECT_EQ(stored(key::PMAN, 0), 1);
    EXPECT_EQ(text_of(window.PriceText[3]), "5330");
    EXPECT_TRUE(shown(scenes::stat_up_object(3)));
    EXPECT_EQ(record::SaveDataSc::CreateCodeData(), stored(key::Checksum, 0));
    // The first drawing stored 1 but still showed 62. Drawing again reads the 1, so the price of
    // the second point appears and the button returns.
    window.Refresh();
    EXPECT_EQ(text_of(window.PointText[2]), "1");
    EXPECT_EQ(text_of(window.PriceText[2]), "10");
    EXPECT_TRUE(shown(scenes::stat_up_object(2)));

    // No index outside the four stats is bought, whatever the caller.
    progress(key::Iron, 100000);
    // Silver is ample here, so the index check alone stops the purchase. Without it a point could
    // be stored under "n", the name such indexes map to.
    for (int index : {-1, 4, 99}) {
        window.OnClickUp(index);
        EXPECT_EQ(silver(), 100000) << index;
        EXPECT_FALSE(SecurityPlayerPrefs::HasKey("n"));
    }
}

TEST_F(ShopTest, ThePointButtonBuysAndTheSheetCountsThePointAtOnce) {
    open_lobby();
    // Exactly two purchases: 5 for the first point and 10 for the second leave 0.
    progress(key::Iron, 15);
    open_tab(scenes::kStatusTab);
    // Held by value, so it keeps the old totals while the sheet changes with the two presses.
    const record::AddPoints before = sheet().m_Addstate;
    press(scenes::stat_up_object(0));
    press(scenes::stat_up_object(0));
    EXPECT_EQ(stored(key::PSTR, 0), 2);
    EXPECT_EQ(silver(), 0);
    EXPECT_EQ(sheet().m_Addstate.value[record::index(record::StateID::STR)],
              before.value[record::index(record::StateID::STR)] + 2);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[1], "stat point Strength 1 -> 2 for 10 silver (silver 0)");
}

TEST_F(ShopTest, ARefusedWriteGrantsNothingAndHandsNoOldSilverBack) {
    open_lobby();
    open_tab(scenes::kStatusTab);
    progress(key::Iron, 500);
    break_save_checksum();
    // The click would take 5 from the 500 seen before the write. Storing that earlier figure after
    // the reset would leave 495, so the check for 0 shows that no stale amount is written back.
    component<BuyStateManager>().OnClickUp(0);
    // The reset stands: no silver, no point, no success.
    EXPECT_EQ(silver(), 0);
    EXPECT_EQ(stored(key::PSTR, 0), 0);
    EXPECT_EQ(record::SaveDataSc::CreateCodeData(), stored(key::Checksum, 0));
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions.back(), "stat point Strength: refused, the progress was reset");

    // The same for strengthening: the refused "Gold" write ends it before "Iron".
    progress(key::PSTR, 17);
    // 25 silver and 15 gold are the exact cost at level 0, and 17 points unlock strengthening, so
    // neither a shortfall nor the lock can explain the refusal.
    progress(key::Iron, 25);
    progress(key::Gold, 15);
    auto& upgrade = component<WeaponUpgrade>();
    // The choice is made while the checksum still matches; it is broken afterwards, so the attempt
    // itself runs into the refusal.
    upgrade.OnClick(0);
    break_save_checksum();
    upgrade.OnUpClick();
    EXPECT_EQ(silver(), 0);
    EXPECT_EQ(gold(), 0);
    EXPECT_EQ(stored(key::WSTR, 0), 0);
    EXPECT_FALSE(shown(scenes::kWeaponResultObject));
    EXPECT_FALSE(object_named(scenes::kWeaponConfirmObject).active_self());
}

TEST_F(ShopTest, StrengtheningOpensAtSeventeenBoughtPointsInAnyStat) {
    open_lobby();
    for (std::string_view points : {key::PSTR, key::PHEA, key::PMAN, key::PLUK}) {
        SCOPED_TRACE(points);
        // With 16 in each stat the sum is 64, yet the lock stays shut: the threshold of 17 applies
        // to a single stat and not to the total.
        for (std::string_view other : {key::PSTR, key::PHEA, key::PMAN, key::PLUK})
            progress(other, 16);
        open_tab(scenes::kStatusTab);
        engine::Button* lock =
            object_named(scenes::kWeaponLockObject).get_component<engine::Button>();
        EXPECT_FALSE(lock->is_interactable());
        // Closing and reopening the tab makes the lock reflect the new value. The button pointer
        // stays in use across this, since the tab is hidden and not rebuilt.
        open_tab(0);
        progress(points, 17);
        open_tab(scenes::kStatusTab);
        EXPECT_TRUE(lock->is_interactable());
        open_tab(0);
    }
}

struct AttemptCase {
    std::int32_t level;
    double roll;  // the scripted draw
    bool success;
};

TEST_F(ShopTest, AnAttemptPaysBothCostsAndTheRollDecides) {
    // A draw succeeds when it is below the chance. Level 1 has 90, so 89 succeeds and 90 fails;
    // level 21 has 5, so 4 succeeds and 5 fails. The success at 21 must stay last, because the
    // check after the loop expects the row to have reached +22.
    const AttemptCase cases[] = {
        {21, 5, false}, {0, 99, true}, {1, 89, true}, {1, 90, false}, {18, 9, true}, {21, 4, true},
    };
    open_lobby();
    // Luck points unlock the window while Health is strengthened: the stat that opens it need not
    // be the one improved.
    progress(key::PLUK, 17);
    open_tab(scenes::kStatusTab);
    press(scenes::kWeaponLockObject);
    ASSERT_TRUE(shown(scenes::kWeaponWindowObject));
    auto& upgrade = component<WeaponUpgrade>();
    for (const AttemptCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << ", roll " << c.roll);
        progress(key::WHEA, c.level);
        // Seeding the exact costs means both balances must end at 0, on failure as well as on
        // success.
        progress(key::Iron, WeaponUpgrade::GetSilver(c.level));
        progress(key::Gold, WeaponUpgrade::GetGold(c.level));
        // The window is already open when the level is seeded, so its rows are redrawn before one
        // is pressed.
        upgrade.RefreshRows();
        press(scenes::weapon_row_object(1));
        ASSERT_TRUE(shown(scenes::kWeaponConfirmObject));
        EXPECT_EQ(text_of(upgrade.PreTextState), "Health+" + std::to_string(c.level));
        EXPECT_EQ(text_of(upgrade.PostTextGrade), "+" + std::to_string(c.level + 1));
        // The draw has to be scripted before Start is pressed, since that press decides the
        // attempt.
        engine::random().script({c.roll});
        const std::size_t saves = engine::prefs().save_count();
        press(scenes::kWeaponStartObject);
        EXPECT_EQ(stored(key::WHEA, 0), c.level + (c.success ? 1 : 0));
        EXPECT_EQ(silver(), 0);
        EXPECT_EQ(gold(), 0);
        // Both payments and the outcome share one save, whichever way the roll goes.
        EXPECT_EQ(engine::prefs().save_count(), saves + 1);
        EXPECT_FALSE(shown(scenes::kWeaponConfirmObject));
        auto& result = component<lobby::WeaponUpEffect>();
        EXPECT_TRUE(shown(scenes::kWeaponResultObject));
        EXPECT_EQ(text_of(result.ResultText), msg(c.success ? 215 : 216));
        EXPECT_EQ(text_of(result.mainTex), "+" + std::to_string(c.level + (c.success ? 1 : 0)));
        EXPECT_EQ(text_of(result.preTex), c.success ? "+" + std::to_string(c.level) : "");
        EXPECT_EQ(result.audio.get()->clip(), c.success ? result.succseseClip : result.FailedClip);
        // Each strengthening level adds 4 to the sheet, so the last case ends at 4 * 22 = 88. No
        // Health points are bought here that could add to it.
        EXPECT_EQ(sheet().m_Addstate.value[record::index(record::StateID::HEA)],
                  4 * std::int64_t{stored(key::WHEA, 0)});
    }
    // The row at +22 offers no attempt.
    EXPECT_EQ(text_of(upgrade.WeaponArray[1].get()->UpText), "+22 MAX");
}

TEST_F(ShopTest, AShortfallShowsNotEnoughCostAndKeepsTheConfirmationOpen) {
    // Level 0 costs 25 silver and 15 gold. The first pair is one silver short with gold to spare,
    // the second one gold short with exact silver. Both balances must stay whole, so neither cost
    // may be taken before the other is known to be covered.
    const std::array<std::int32_t, 2> shortfalls[] = {{24, 100}, {25, 14}};
    open_lobby();
    progress(key::PSTR, 17);
    auto& upgrade = component<WeaponUpgrade>();
    for (const auto& [s, g] : shortfalls) {
        progress(key::Iron, s);
        progress(key::Gold, g);
        upgrade.OnClick(0);
        upgrade.OnUpClick();
        EXPECT_EQ(popup(), msg(205));
        EXPECT_EQ(silver(), s);
        EXPECT_EQ(gold(), g);
        EXPECT_TRUE(object_named(scenes::kWeaponConfirmObject).active_self());
    }
}

TEST_F(ShopTest, NoAttemptIsChargedOutsideLevelsZeroToTwentyOneOrWhileLocked) {
    open_lobby();
    progress(key::PSTR, 17);
    auto& upgrade = component<WeaponUpgrade>();
    for (std::int32_t level : {22, 23, -1}) {
        SCOPED_TRACE(level);
        progress(key::WSTR, level);
        progress(key::Iron, 300000);
        progress(key::Gold, 1000);
        upgrade.OnClick(0);
        // A draw of 0 would succeed at level 22, where the chance is 5. The unchanged level
        // therefore shows that the cap refuses the attempt and not the roll.
        engine::random().script({0});
        upgrade.OnUpClick();
        EXPECT_EQ(stored(key::WSTR, 0), level);
        EXPECT_EQ(silver(), 300000);
        EXPECT_EQ(gold(), 1000);
        EXPECT_FALSE(object_named(scenes::kWeaponConfirmObject).active_self());
        // A stored 23 is also shown as +22 MAX, while -1 appears as it is, "+-1". The stored level
        // is not corrected in either case.
        EXPECT_EQ(text_of(upgrade.WeaponArray[0].get()->UpText),
                  level >= 22 ? "+22 MAX" : "+" + std::to_string(level));
    }
    // Without 17 bought points in one stat, no caller strengthens.
    progress(key::PSTR, 16);
    // Level 0 with 300000 silver and 1000 gold would be affordable, which leaves the missing
    // seventeenth point as the reason for the refusal.
    progress(key::WSTR, 0);
    upgrade.OnClick(0);
    upgrade.OnUpClick();
    EXPECT_EQ(silver(), 300000);
    EXPECT_EQ(stored(key::WSTR, 0), 0);
    // And no index outside the four stats is chosen.
    upgrade.OnClick(4);
    EXPECT_EQ(upgrade.selectType, 0);
}

}  // namespace
}  // namespace lobby_test
