// The local player's survival side on the game's battle scene: the six-second tick, running,
// the low-health flag, campfires, experience and the start-up steps.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/navigation.hpp"
#include "engine/prefs.hpp"
#include "my_player_fixture.hpp"
#include "player/campfire.hpp"
#include "record/save_data_mgr.hpp"
#include "record/save_data_sc.hpp"

namespace my_player_test {
namespace {

// ---- the survival tick ------------------------------------------------------------------

struct TickCase {
    const char* name;
    std::int32_t server;
    bool day;
    bool fire;
    bool eat;
    // Warmth lost in the cold shrinks as this grows: at night on server 0 the bare case drops 50
    // to 45, and a coat of 4 drops it only to 49. At a fire it adds to the gain instead: 50
    // becomes 56 with 0 and 58 with 2.
    int coat;
    bool out_field;
    std::int32_t mana, cold, hp;
    // After the tick:
    std::int32_t want_mana, want_cold;
    // Expected HPUP values in sending order: 1 when hurt with both gauges above 0, -1 when a gauge
    // ends at 0, empty when health is full and neither gauge has run out.
    std::vector<std::int32_t> hpup;
    // Message numbers in the order they reach the HUD. The test looks their text up through msg(),
    // so a change of wording does not break the cases.
    std::vector<int> messages;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct, so it has to stay in the namespace of TickCase.
void PrintTo(const TickCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the battle-scene fixture to the case table. Each case gets a fresh fixture, so the gauges
// and flags one case sets cannot leak into the next.
class SurvivalTick : public PlayerTest, public ::testing::WithParamInterface<TickCase> {};

// Maxima of a fresh sheet: hunger 30, warmth 90.
TEST_P(SurvivalTick, ChangesTheGaugesInOrderAndAsksForHealing) {
    const TickCase& c = GetParam();
    // Stored before the spawn because the player takes its server number during start-up; storing
    // it afterwards would leave the case on the wrong drain rates.
    store(record::StoredKey::svid, c.server);
    player::MyPlayer* me = spawn(kX, kZ, c.hp, 100);
    ASSERT_NE(me, nullptr);
    ASSERT_EQ(me->GetMaxmana(), 30);
    ASSERT_EQ(me->GetMaxCol(), 90);
    // The coat the server reported: the player's own equipment wears it.
    ASSERT_NE(me->myEquip.get(), nullptr);
    ASSERT_TRUE(me->myEquip->OnUpdateItem(world::kCoatSlot, c.coat));
    set_day(c.day);
    // SetMan and SetCol put a gauge at a value, while the similarly named SetMana and SetCold add
    // a signed change to it. Swapping them here would start the case from 30 + 20 clamped to 30
    // instead of from 20.
    me->SetMan(c.mana);
    me->SetCol(c.cold);
    me->IsIncampFire = c.fire;
    me->IsIncampFireEat = c.eat;
    me->IsOutField = c.out_field;
    // Clears what the spawn and the setup above sent and showed, so the lists compared below hold
    // only the effects of the tick.
    forget_sent();
    engine::journal().clear();

    // The two steps put the clock at 5.9 s and then 6.1 s, either side of the six-second mark.
    // Exactly one tick falls in between, which lets the expected values be the result of a single
    // pass.
    engine::testing::step_seconds(5.9f, 0.02f);
    EXPECT_EQ(me->GetMana(), c.mana) << "ticked early";
    engine::testing::step_seconds(0.2f, 0.02f);

    EXPECT_EQ(me->GetMana(), c.want_mana);
    EXPECT_EQ(me->GetCold(), c.want_cold);
    EXPECT_EQ(firsts(id::HPUP), c.hpup);
    std::vector<std::string> want;
    for (int m : c.messages)
        want.push_back(msg(m));
    // Compares the whole list, so an extra, missing or reordered line fails as well. When both
    // gauges run out, 403 for warmth comes before 404 for hunger.
    EXPECT_EQ(hud_lines(), want);
    // The tick uses up these three flags. A fire or the zone has to set its flag again before the
    // next tick, otherwise the player counts as away from the fire and inside the zone.
    EXPECT_FALSE(me->IsIncampFire);
    EXPECT_FALSE(me->IsIncampFireEat);
    EXPECT_FALSE(me->IsOutField);
}

// On server 0 a tick costs 2 hunger by day and 3 at night, and 1 or 5 warmth without a coat. A
// fire gives 1 hunger, or 4 when it cooks, and 6 warmth plus the coat, and with it the night costs
// nothing extra: CookingFire goes 20 + 1 + 3 - 2 = 22. Being outside the zone takes 8 more of
// each, so OutsideTheZoneAtAFire ends at 20 + 1 - 2 - 8 = 11 and 50 + 6 - 8 = 48. When the zone
// itself empties the gauges, only 405 is shown, without 403 or 404.
INSTANTIATE_TEST_SUITE_P(
    Cases, SurvivalTick,
    ::testing::Values(
        TickCase{"ByDayAtFullHealth", 0, true, false, false, 0, false, 20, 50, 100, 18, 49, {}, {}},
        TickCase{"ByDayHurt", 0, true, false, false, 0, false, 20, 50, 80, 18, 49, {1}, {}},
        TickCase{"AtNightBare", 0, false, false, false, 0, false, 20, 50, 100, 17, 45, {}, {}},
        TickCase{"AtNightInTheWarmestCoat",
                 0,
                 false,
                 false,
                 false,
                 4,
                 false,
                 20,
                 50,
                 100,
                 17,
                 49,
                 {},
                 {}},
        TickCase{
            "HarshServerAtNight", 2, false, false, false, 0, false, 20, 50, 100, 14, 38, {}, {}},
        TickCase{"HarshServerByDay", 5, true, false, false, 0, false, 20, 50, 100, 17, 48, {}, {}},
        // The fire's +1 (and the cooking fire's +3) is lost at a full gauge; -2 follows.
        TickCase{
            "FireWithFullHunger", 0, true, true, false, 2, false, 30, 50, 100, 28, 58, {}, {402}},
        TickCase{"CookingFireWithFullHunger",
                 0,
                 false,
                 true,
                 true,
                 0,
                 false,
                 30,
                 50,
                 100,
                 28,
                 56,
                 {},
                 {401}},
        TickCase{"CookingFire", 0, true, true, true, 0, false, 20, 50, 100, 22, 56, {}, {401}},
        TickCase{
            "FireWarmthCapped", 0, true, true, false, 4, false, 20, 88, 100, 19, 90, {}, {402}},
        TickCase{"HungerOneByDay", 0, true, false, false, 0, false, 1, 50, 100, 0, 49, {-1}, {404}},
        TickCase{
            "FreezingAtNight", 0, false, false, false, 0, false, 20, 3, 50, 17, 0, {-1}, {403}},
        TickCase{"BothEmpty", 0, false, false, false, 0, false, 2, 2, 100, 0, 0, {-1}, {403, 404}},
        // The fire's gains first, then -8/-8; the last message stays on the line.
        TickCase{"OutsideTheZoneAtAFire",
                 0,
                 true,
                 true,
                 false,
                 0,
                 true,
                 20,
                 50,
                 100,
                 11,
                 48,
                 {},
                 {402, 405}},
        TickCase{"OutsideTheZoneEmptiesTheGauges",
                 0,
                 true,
                 false,
                 false,
                 0,
                 true,
                 9,
                 8,
                 100,
                 0,
                 0,
                 {-1},
                 {405}}),
    [](const ::testing::TestParamInfo<TickCase>& info) { return info.param.name; });

// Each point of MAN adds 7 to the hunger maximum and each point of LUK adds 7 to the warmth
// maximum: 30 + 2 * 7 = 44 and 90 + 7 = 97. The gauges still lose only the ordinary daytime 2 and
// 1 per tick, from 30 to 28 to 26 and from 90 to 89 to 88.
TEST_F(PlayerTest, TheTickComesEverySixSecondsAndTakesTheMaximaFromTheSheet) {
    player::MyPlayer* me = spawn();
    ASSERT_NE(me, nullptr);
    set_day(true);
    record::SaveDataMgr* sheet = record::SaveDataMgr::current.get();
    ASSERT_NE(sheet, nullptr);
    engine::testing::step_seconds(6.1f, 0.02f);
    EXPECT_EQ(me->GetMana(), 28);
    EXPECT_EQ(me->GetCold(), 89);
    // New totals raise the maxima at the next tick; the gauges keep their values.
    sheet->m_TotalState[static_cast<std::size_t>(record::StateID::MAN)] = 2;
    sheet->m_TotalState[static_cast<std::size_t>(record::StateID::LUK)] = 1;
    // Brings the clock to 12.1 s, just past the second tick, so the new totals have been read once
    // and the drain has been applied twice in all.
    engine::testing::step_seconds(6.0f, 0.02f);
    EXPECT_EQ(me->GetMaxmana(), 44);
    EXPECT_EQ(me->GetMaxCol(), 97);
    EXPECT_EQ(me->GetMana(), 26);
    EXPECT_EQ(me->GetCold(), 88);
}

// ---- gauges -----------------------------------------------------------------------------

TEST_F(PlayerTest, GaugesStayWithinZeroAndTheirMaximum) {
    // A fresh player starts with full gauges, 30 and 90. From there adding INT32_MIN to 90, and
    // later INT32_MAX to 0, still fits in 32 bits, so these extremes test the clamp and not
    // integer overflow.
    player::MyPlayer* me = spawn();
    ASSERT_NE(me, nullptr);
    me->SetMana(-1000);
    me->SetCold(INT32_MIN);
    EXPECT_EQ(me->GetMana(), 0);
    EXPECT_EQ(me->GetCold(), 0);
    me->SetMana(INT32_MAX);
    me->SetCold(7);
    EXPECT_EQ(me->GetMana(), 30);
    EXPECT_EQ(me->GetCold(), 7);

    // A lower maximum takes effect at the gauge's next change.
    record::SaveDataMgr::current->m_TotalState[static_cast<std::size_t>(record::StateID::MAN)] = -2;
    // A total of -2 gives 30 - 2 * 7 = 16. The call changes the maximum alone, which is why the
    // gauge may stand above it at 30 for a while.
    me->SetMaxMana();
    EXPECT_EQ(me->GetMaxmana(), 16);
    EXPECT_EQ(me->GetMana(), 30);
    // A change of 0 still runs the clamp, so it is enough to pull the gauge from 30 down to 16.
    me->SetMana(0);
    EXPECT_EQ(me->GetMana(), 16);

    // Spending must leave something over: a cost equal to the gauge is refused and takes nothing,
    // while 15 out of 16 goes through and leaves 1.
    EXPECT_FALSE(me->SpendMana(16));
    EXPECT_EQ(me->GetMana(), 16);
    EXPECT_TRUE(me->SpendMana(15));
    EXPECT_EQ(me->GetMana(), 1);

    // With false the call leaves hunger where it was; with true it fills both gauges to their
    // current maxima, here the lowered 16 and the unchanged 90.
    me->ManaSetting(false);
    EXPECT_EQ(me->GetMana(), 1);
    me->ManaSetting(true);
    EXPECT_EQ(me->GetMana(), 16);
    EXPECT_EQ(me->GetCold(), 90);
}

// ---- running ----------------------------------------------------------------------------

TEST_F(PlayerTest, RunningCostsBothGaugesAndStopsWhenOneIsEmpty) {
    player::MyPlayer* me = spawn();
    ASSERT_NE(me, nullptr);
    engine::NavMeshAgent* nav = me->m_Nav.get();
    ASSERT_NE(nav, nullptr);
    // The player sets the agent's speed in its own frame update, so one frame has to pass before
    // the walking speed can be read.
    engine::testing::step_frames(1, 0.05f);
    EXPECT_FLOAT_EQ(nav->speed(), 4.0f);

    // While running, time adds up in RunningTimer and each 0.2 s takes 1 from both gauges. At 0.05
    // s a frame that is one drain in four frames.
    me->RunBegin();
    engine::testing::step_frames(3, 0.05f);  // 0.15 s: no drain yet
    EXPECT_FLOAT_EQ(nav->speed(), 5.6f);
    EXPECT_EQ(me->GetMana(), 30);
    engine::testing::step_frames(1, 0.05f);  // 0.2 s
    EXPECT_EQ(me->GetMana(), 29);
    EXPECT_EQ(me->GetCold(), 89);

    // The timer keeps its remainder while walking.
    engine::testing::step_frames(2, 0.05f);  // 0.1 s towards the next drain
    // 0.1 s is on the timer at this point. The five walking frames add nothing to it, so after the
    // next press two frames complete the 0.2 s; a timer reset on release would need four.
    me->RunEnd();
    engine::testing::step_frames(5, 0.05f);
    EXPECT_FLOAT_EQ(nav->speed(), 4.0f);
    EXPECT_EQ(me->GetMana(), 29);
    me->RunBegin();
    engine::testing::step_frames(2, 0.05f);  // 0.2 s in all
    EXPECT_EQ(me->GetMana(), 28);

    // The drain that empties hunger is the last; the next frame walks, even with the button
    // held, and a new press runs only once both gauges are above 0.
    me->SetMan(1);
    // Starts the count afresh so that the drain falls on the fourth frame exactly. Without it the
    // result would depend on what the steps above left on the timer.
    me->RunningTimer = 0.0f;
    engine::testing::step_frames(4, 0.05f);
    EXPECT_EQ(me->GetMana(), 0);
    engine::testing::step_frames(1, 0.05f);
    EXPECT_FALSE(me->IsRuning);
    EXPECT_FLOAT_EQ(nav->speed(), 4.0f);
    // Hunger is still 0, so the press must not take hold even though warmth is well above 0.
    me->RunBegin();
    engine::testing::step_frames(1, 0.05f);
    EXPECT_FALSE(me->IsRuning);
    me->SetMan(5);
    me->RunBegin();
    engine::testing::step_frames(1, 0.05f);
    EXPECT_TRUE(me->IsRuning);
    EXPECT_FLOAT_EQ(nav->speed(), 5.6f);
}

// ---- the low-health flag ----------------------------------------------------------------

struct DeadCase {
    // The stored value before the check. Absent is a state of its own: a healthy player with no
    // flag stays without one, and no 0 is written.
    std::int32_t flag;  // -1: absent
    std::int32_t hp;
    std::int32_t want;
    // True when the check has to save. The flag is written only if its value changes, so the
    // preferences are not saved again on each repeat of a check that runs twice a second.
    bool written;
};

// The limit is strict: with a maximum of 100, health 49 sets the flag to 1 and health 50 clears
// it.
TEST_F(PlayerTest, TheLowHealthFlagFollowsHalfTheMaximum) {
    const DeadCase cases[] = {
        {-1, 49, 1, true}, {0, 49, 1, true},  {0, 50, 0, false},
        {1, 50, 0, true},  {1, 49, 1, false}, {-1, 100, -1, false},
    };
    for (const DeadCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.flag << ", hp " << c.hp);
        if (c.flag < 0)
            record::SecurityPlayerPrefs::DeleteKey(record::StoredKey::dead);
        else
            store(record::StoredKey::dead, c.flag);
        // The first case spawns the player and the later ones reuse it, so only the flag and the
        // health differ between them.
        player::MyPlayer* me = player::local_player();
        if (me == nullptr)
            me = spawn();
        ASSERT_NE(me, nullptr);
        me->objstate->currentHp = c.hp;
        // Read after the setup has stored or deleted the flag, so that those writes are not
        // counted as saves made by DeadLoop.
        const std::size_t before = engine::prefs().save_count();
        me->DeadLoop();
        const std::size_t saves = engine::prefs().save_count();
        EXPECT_EQ(saves, before + (c.written ? 1u : 0u));
        me->DeadLoop();  // nothing changes the second time
        EXPECT_EQ(engine::prefs().save_count(), saves);
        EXPECT_EQ(stored(record::StoredKey::dead, -1), c.want);
    }
}

// The checks fall at 1.0 s and 1.5 s. The steps end at 0.9, 1.02 and 1.54 s, so each comparison
// follows at most one new check.
TEST_F(PlayerTest, TheLowHealthCheckStartsAfterOneSecondAndRepeatsTwiceASecond) {
    player::MyPlayer* me = spawn(kX, kZ, 40, 100);
    ASSERT_NE(me, nullptr);
    engine::testing::step_seconds(0.9f, 0.02f);
    EXPECT_EQ(stored(record::StoredKey::dead, -1), -1);
    engine::testing::step_seconds(0.12f, 0.02f);
    EXPECT_EQ(stored(record::StoredKey::dead, -1), 1);
    me->objstate->currentHp = 60;
    engine::testing::step_seconds(0.52f, 0.02f);
    EXPECT_EQ(stored(record::StoredKey::dead, -1), 0);
}

// ---- campfires --------------------------------------------------------------------------

TEST_F(PlayerTest, BonfiresCarryCampfiresAndTheMeatBonfireCooks) {
    // The last argument decides what the object carries: 7 gives a plain campfire and 8 a cooking
    // one, while object 42, added with 1, gets no campfire at all.
    bm().AddUserObject(40, 10, 10, -1, {kX + 50, 0, kZ}, 7);
    bm().AddUserObject(41, 10, 10, -1, {kX + 60, 0, kZ}, 8);
    bm().AddObject(42, 10, 10, -1, {kX + 70, 0, kZ}, 1);
    ASSERT_NE(bm().FindUser(40), nullptr);
    const player::CampFire* plain = bm().FindUser(40)->get_component<player::CampFire>();
    const player::CampFire* cooking = bm().FindUser(41)->get_component<player::CampFire>();
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(cooking, nullptr);
    EXPECT_FALSE(plain->IsEat);
    EXPECT_TRUE(cooking->IsEat);
    EXPECT_EQ(bm().FindUser(42)->get_component<player::CampFire>(), nullptr);
}

// The fire checks at 3, 6, 9 and 12 s of its own clock. The player spawns at about 3.1 s, so its
// survival tick comes near 9.1 s, just after the third check. The test depends on that order:
// check, tick that clears the flag, then a check that sets it again.
TEST_F(PlayerTest, ACampfireFindsThePlayerWithinFiveUnitsEveryThreeSeconds) {
    int refreshes = 0;
    const engine::Connection craft_list =
        player::craft_list_refresh().connect([&] { ++refreshes; });
    // No local player yet: the fire checks and does nothing.
    bm().AddUserObject(50, 10, 10, -1, {kX + 4.9f, 0, kZ}, 8);
    engine::testing::step_seconds(3.1f, 0.02f);
    EXPECT_EQ(refreshes, 0);

    // The fire's next check comes 3 s after its last, whenever the player arrived.
    player::MyPlayer* me = spawn();
    ASSERT_NE(me, nullptr);
    forget_sent();
    // Ends at about 5.9 s, just short of the fire's second check. The player has been in range
    // since its spawn, yet nothing has happened to it.
    engine::testing::step_seconds(2.8f, 0.02f);
    EXPECT_FALSE(me->IsIncampFire);
    EXPECT_EQ(refreshes, 0);
    engine::testing::step_seconds(0.3f, 0.02f);
    EXPECT_TRUE(me->IsIncampFire);
    EXPECT_TRUE(me->IsIncampFireEat);
    // The message names the fire by its number, 50, and is sent only when a check raises the flag,
    // so a fire burns down once per raised flag and not once per check.
    EXPECT_EQ(firsts(id::SELF_HPDOWN), std::vector<std::int32_t>{50});
    EXPECT_EQ(refreshes, 1);

    // While the flag holds a check only refreshes the craft list; the survival tick then
    // warms and feeds, and clears the flag for the fire to set again.
    engine::journal().clear();
    // Two things happen in this step: the check near 9 s finds the flag still up and only
    // refreshes the craft list, then the tick near 9.1 s uses the flag and clears it.
    engine::testing::step_seconds(3.0f, 0.02f);
    EXPECT_EQ(firsts(id::SELF_HPDOWN), std::vector<std::int32_t>{50});
    EXPECT_EQ(refreshes, 2);
    EXPECT_FALSE(me->IsIncampFire);
    EXPECT_EQ(hud_lines(), std::vector<std::string>{msg(401)});
    engine::testing::step_seconds(3.0f, 0.02f);
    EXPECT_TRUE(me->IsIncampFire);
    // The sent messages were not cleared since the spawn, so the list is cumulative: one entry
    // from the check at 6 s and one from the check at 12 s.
    EXPECT_EQ(firsts(id::SELF_HPDOWN), (std::vector<std::int32_t>{50, 50}));
}

// The reach is strict, less than 5 units, and a fire out of reach does not refresh the craft list
// either.
TEST_F(PlayerTest, AFireExactlyFiveUnitsAwayDoesNotReach) {
    int refreshes = 0;
    const engine::Connection craft_list =
        player::craft_list_refresh().connect([&] { ++refreshes; });
    player::MyPlayer* me = spawn();
    ASSERT_NE(me, nullptr);
    bm().AddUserObject(51, 10, 10, -1, {kX, 0, kZ - 5.0f}, 7);
    forget_sent();
    engine::testing::step_seconds(3.1f, 0.02f);
    EXPECT_FALSE(me->IsIncampFire);
    EXPECT_TRUE(sent(id::SELF_HPDOWN).empty());
    EXPECT_EQ(refreshes, 0);
}

// The burn-down message needs the number of a battle unit. A fire on a plain object has none, so
// it raises the player's flag and sends nothing.
TEST_F(PlayerTest, AFireWithoutAUnitWarmsWithoutBurningDown) {
    player::MyPlayer* me = spawn();
    ASSERT_NE(me, nullptr);
    engine::Object* fire = engine::create_object("Fire");
    fire->transform().set_position({kX + 1, 0, kZ});
    fire->add_component<player::CampFire>();
    forget_sent();
    // Covers the fire's first check at 3 s and stops well before the player's tick at 6 s, which
    // would clear the flag again.
    engine::testing::step_seconds(3.05f, 0.02f);
    EXPECT_TRUE(me->IsIncampFire);
    EXPECT_FALSE(me->IsIncampFireEat);
    EXPECT_TRUE(sent(id::SELF_HPDOWN).empty());
}

// ---- experience -------------------------------------------------------------------------

TEST(MyPlayerCurve, ExperiencePerLevel) {
    // Pairs of level and need, placed around the steps of the curve, such as 30 with 1000 and 31
    // with 2000. Levels below 1 answer 2000, and from 91 upwards the need stays at 500000, so no
    // input lacks an answer.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {-5, 2000},  {0, 2000},   {1, 7},      {2, 15},      {10, 130},      {11, 140},
        {25, 550},   {30, 1000},  {31, 2000},  {35, 2000},   {36, 4000},     {41, 7000},
        {45, 7000},  {46, 10000}, {60, 10000}, {61, 20000},  {71, 40000},    {76, 70000},
        {80, 70000}, {81, 80000}, {90, 80000}, {91, 500000}, {5000, 500000},
    };
    for (const auto& [level, need] : cases)
        EXPECT_EQ(player::MyPlayer::GetMaxExp(level), need) << "level " << level;
}

struct ExpCase {
    const char* name;
    std::int32_t level, exp;
    // Each boost adds half of the plain gain, and they do not compound: with both, 10 becomes 10 +
    // 5 + 5 = 20.
    bool permanent, one_game;
    std::int32_t gain;
    std::int32_t want_level, want_exp;
    // One entry for each level reached, in rising order; a gain that crosses two levels sends two
    // messages.
    std::vector<std::int32_t> level_ups;
};

void PrintTo(const ExpCase& c, std::ostream* os) {
    *os << c.name;
}

class AddExp : public PlayerTest, public ::testing::WithParamInterface<ExpCase> {};

TEST_P(AddExp, LevelsUpAsOftenAsItReachesAndStoresTheRest) {
    const ExpCase& c = GetParam();
    // Level and experience are stored before the spawn, whose start-up already settles them. A new
    // case needs an experience below its level's need, or the spawn levels up before the gain
    // under test.
    ASSERT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::LV, c.level));
    ASSERT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::EXP, c.exp));
    store(record::StoredKey::apExp, c.permanent ? 1 : 0);
    store(record::StoredKey::apExpEx, c.one_game ? 1 : 0);
    player::MyPlayer* me = spawn();  // start-up adds 0
    ASSERT_NE(me, nullptr);
    forget_sent();
    engine::journal().clear();
    me->AddExp(c.gain);
    EXPECT_EQ(stored(record::StoredKey::LV, 1), c.want_level);
    EXPECT_EQ(stored(record::StoredKey::EXP, 0), c.want_exp);
    EXPECT_EQ(firsts(id::LEVEL_UP), c.level_ups);
    EXPECT_EQ(hud_lines(), std::vector<std::string>(c.level_ups.size(), msg(398)));
    // The level 99 case is judged by the stored values, messages and HUD lines alone; the unit's
    // own copies are compared for the cases that start at 98 or lower.
    if (c.level <= 98) {
        EXPECT_EQ(me->m_Level, c.want_level);
        EXPECT_EQ(me->m_Exp, c.want_exp);
        EXPECT_EQ(record::SaveDataMgr::current->GetExp(), c.want_exp);
    }
}

// Needs are paid off one level at a time. CarriesTheStoredExperience has 990 + 2015 = 3005, pays
// 1000 at level 30 and 2000 at level 31, and keeps 5 at level 32. LastGainingLevel pays 500000 at
// 98 and keeps the other 100000, since level 99 is the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddExp,
    ::testing::Values(
        ExpCase{"ExactlyOneLevel", 1, 0, false, false, 7, 2, 0, {2}},
        ExpCase{"BelowTheNeed", 1, 0, false, false, 6, 1, 6, {}},
        // 15 + 8 = 23: the needs of levels 1 (7) and 2 (15) are met.
        ExpCase{"PermanentBoostTwoLevels", 1, 0, true, false, 15, 3, 1, {2, 3}},
        // Half of 5 is 2 (halves to the even neighbour), of 7 is 4.
        ExpCase{"BoostRoundsHalvesToEven", 5, 0, true, false, 5, 5, 7, {}},
        ExpCase{"BoostOfSeven", 5, 0, true, false, 7, 5, 11, {}},
        ExpCase{"BothBoosts", 5, 0, true, true, 10, 5, 20, {}},
        ExpCase{"CarriesTheStoredExperience", 30, 990, false, false, 2015, 32, 5, {31, 32}},
        ExpCase{"LastGainingLevel", 98, 0, false, false, 600000, 99, 100000, {99}},
        ExpCase{"NothingFromLevel99", 99, 12, true, true, 500000, 99, 12, {}}),
    [](const ::testing::TestParamInfo<ExpCase>& info) { return info.param.name; });

// Start-up adds a gain of 0, which still runs the level loop over the stored 25: 25 - 7 = 18, then
// 18 - 15 = 3 at level 3.
TEST_F(PlayerTest, StartUpAppliesTheStoredExperienceOnce) {
    ASSERT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::LV, 1));
    ASSERT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::EXP, 25));
    player::MyPlayer* me = spawn();
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->m_Level, 3);
    EXPECT_EQ(me->m_Exp, 3);
    EXPECT_EQ(stored(record::StoredKey::LV, 1), 3);
    EXPECT_EQ(firsts(id::LEVEL_UP), (std::vector<std::int32_t>{2, 3}));
}

TEST_F(PlayerTest, TheOneGameBoostHoldsForTheWholeMatchAndIsThenSpent) {
    store(record::StoredKey::apExpEx, 1);
    player::MyPlayer* me = spawn();
    ASSERT_NE(me, nullptr);
    // Taken by the match: the store no longer offers it to the next one.
    EXPECT_EQ(stored(record::StoredKey::apExpEx, -1), 0);
    // The first gain totals 6, one short of the 7 needed at level 1. The second adds 9, making 15,
    // so level 2 is reached with 8 left; without the boost on the second gain only 5 would be
    // left.
    me->AddExp(4);  // 4 + 2
    me->AddExp(6);  // + 6 + 3
    EXPECT_EQ(stored(record::StoredKey::EXP, 0), 15 - 7);
    EXPECT_EQ(stored(record::StoredKey::LV, 1), 2);
}

TEST_F(PlayerTest, TheOneGameBoostBelongsToTheMatchNotToTheUnit) {
    store(record::StoredKey::apExpEx, 1);
    ASSERT_NE(spawn(), nullptr);
    // The server removes the own unit (with or without its death motion) and announces it
    // again within the same match: the new unit gains with the boost all the same.
    for (const bool motion : {false, true}) {
        SCOPED_TRACE(motion ? "removed with its death motion" : "removed at once");
        bm().DeleteUser(kMe, motion);
        // A frame of zero length lets the removal finish without moving the timers. In both ways
        // of removal the local player must be gone before the next spawn.
        engine::testing::step_frames(1, 0.0f);
        ASSERT_EQ(player::local_player(), nullptr);
        player::MyPlayer* again = spawn();
        ASSERT_NE(again, nullptr);
        // Set after the spawn on purpose: AddExp works from the stored level and experience, not
        // from the unit's copies. Level 5 also keeps the 15 below its need, so the stored number
        // shows the boost directly.
        ASSERT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::LV, 5));
        ASSERT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::EXP, 0));
        again->AddExp(10);  // + 5
        EXPECT_EQ(stored(record::StoredKey::EXP, 0), 15);
    }
    EXPECT_EQ(stored(record::StoredKey::apExpEx, -1), 0);
    // The next match (a new battle scene) finds nothing left to take.
    ASSERT_TRUE(battle_test::load_scene_without_session(scenes::kBattleScene, 0.0f));
    ASSERT_NE(battle_test::connect_manager(*server), nullptr);
    player::MyPlayer* next = spawn();
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::LV, 5));
    ASSERT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::EXP, 0));
    // Stores the plain 10. A boost carried over from the previous scene would give 15.
    next->AddExp(10);
    EXPECT_EQ(stored(record::StoredKey::EXP, 0), 10);
}

// ---- start-up and what the player connects -----------------------------------------------

TEST_F(PlayerTest, StartUpReportsTheSkinAndOnServerFiveTheTeam) {
    const struct {
        std::int32_t server, skin;
        std::vector<std::int32_t> teams;
        // The skin travels as one byte, and a stored value that does not fit is reported as 0 and
        // not cut down: 300 would otherwise arrive as 44 and -1 as 255.
        std::uint8_t reported_skin;
    } cases[] = {{0, 3, {}, 3}, {5, 2, {2}, 2}, {2, 300, {}, 0}, {1, -1, {}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "server " << c.server << ", skin " << c.skin);
        // The previous unit has to go first, because the reports checked below are made by the
        // start-up of a newly spawned player.
        if (player::MyPlayer* old = player::local_player())
            bm().DeleteUser(old->GetSN(), false);
        forget_sent();
        store(record::StoredKey::svid, c.server);
        store(record::StoredKey::Equipskin, c.skin);
        player::MyPlayer* me = spawn();
        ASSERT_NE(me, nullptr);
        EXPECT_EQ(me->serverIndex, c.server);
        // The equipment of the player's own object is the local player's.
        ASSERT_NE(me->myEquip.get(), nullptr);
        EXPECT_EQ(me->myEquip.get(), me->get_component<world::CharactorEquip>());
        EXPECT_TRUE(me->myEquip->IsMine);
        EXPECT_EQ(firsts(id::TEAM_SEND), c.teams);
        const auto equips = sent(id::ITEM_EQUIP);
        ASSERT_EQ(equips.size(), 1u);
        EXPECT_EQ(equips[0].fields, (std::vector<std::uint8_t>{4, c.reported_skin}));
    }
}

TEST_F(PlayerTest, ThePlayerConnectsWhatWaitsForIt) {
    player::MyPlayer* me = spawn();
    ASSERT_NE(me, nullptr);
    // The dispatcher's kill experience goes to the player itself.
    me->AddExp(7);
    EXPECT_EQ(stored(record::StoredKey::LV, 1), 2);
    // The HUD's experience bar.
    ASSERT_TRUE(world::experience_curve().connected());
    EXPECT_EQ(world::experience_curve()(30), 1000);
    // The sheet's refresh after a stat change.
    record::SaveDataMgr::current->m_TotalState[static_cast<std::size_t>(record::StateID::LUK)] = 3;
    ASSERT_TRUE(record::SaveDataMgr::LocalPlayerRefresh().connected());
    record::SaveDataMgr::LocalPlayerRefresh()();
    EXPECT_EQ(me->GetMaxCol(), 111);
}

TEST_F(PlayerTest, WhatThePlayerConnectedEndsWithIt) {
    player::MyPlayer* me = spawn();
    ASSERT_NE(me, nullptr);
    bm().DeleteUser(me->GetSN(), false);
    // Dead at once, before its memory goes at the end of the frame.
    EXPECT_FALSE(world::experience_curve().connected());
    // A call with nothing connected returns 0 and reaches no player, so the HUD may still ask
    // after the unit is gone.
    EXPECT_EQ(world::experience_curve()(30), 0);
    EXPECT_FALSE(record::SaveDataMgr::LocalPlayerRefresh().connected());
    engine::testing::step_frames(1, 0.0f);
    EXPECT_FALSE(world::experience_curve().connected());
    // A player of the next spawn connects again.
    ASSERT_NE(spawn(), nullptr);
    EXPECT_EQ(world::experience_curve()(30), 1000);
}

}  // namespace
}  // namespace my_player_test
