// The character sheet's arithmetic: float products rounded half to even. The tables hold
// the cases that a double-precision product or a half-away-from-zero rounding gets wrong.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "record/state_id.hpp"

using record::Stats;

namespace {

record::AddPoints no_add() {
    // Value-initialised points raise no stat, so a total built with them shows only the base, the
    // skin and whatever trophy bonus is passed.
    return {};
}

Stats base_all(std::int32_t v) {
    return {v, v, v, v, v, v};
}

// Puts `base` in one stat, leaves the other five at 1 and passes no trophies or bought points, so
// the result shows that stat's multiplier and rounding alone.
std::int32_t total_of(record::StateID id, std::int32_t base, std::int32_t skin) {
    Stats b = base_all(1);
    b[record::index(id)] = base;
    return record::totals(b, record::skin_multipliers(skin), Stats{}, no_add())[record::index(id)];
}

}  // namespace

TEST(SheetMath, DeathPenaltyLevels) {
    // 5 and 15: the float product lands on a half (4.5, 13.5) that a double product misses
    // (4.4999999, 13.4999996); 5, 25: halves go to the even neighbour, not away from zero.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {2, 2},
        {3, 3},
        {4, 4},
        {5, 4},
        {6, 5},
        {10, 9},
        {15, 14},
        {16, 14},
        {20, 18},
        {25, 22},
        {35, 32},
        {50, 45},
        {99, 89},
        {1, 1},
        {0, 0},
        {-3, -3},
        {std::numeric_limits<std::int32_t>::max(), 1932735232},
    };
    for (auto [level, expected] : cases)
        EXPECT_EQ(record::penalty_level(level), expected) << level;
}

TEST(SheetMath, TotalsRoundLikeTheGame) {
    // `totals[i]` is the expected total for `bases[i]`, so the two arrays must stay aligned and
    // the loop below must keep the same length.
    struct Case {
        record::StateID stat;
        std::int32_t skin;
        std::int32_t bases[7];
        std::int32_t totals[7];
    };
    // STR is rounded twice, and the order shows. With skin 13, base 3 gives 1.5 -> 2, then 2 * 1.5
    // = 3, plus 1 is 4; one rounding of 3 * 0.75 = 2.25 would give only 3.
    const Case cases[] = {
        // STR: nearest(nearest(base * 0.5) * multiplier) + 1
        {record::StateID::STR, 0, {1, 2, 3, 4, 5, 10, 20}, {1, 1, 2, 2, 2, 3, 6}},
        {record::StateID::STR, 13, {1, 2, 3, 4, 5, 10, 20}, {1, 3, 4, 4, 4, 9, 16}},
        // 0.7f * 5 is 3.5f and rounds to 4; through double it would be 3.
        {record::StateID::HEA, 1, {1, 2, 3, 4, 5, 10, 20}, {1, 1, 2, 3, 4, 7, 14}},
        // 0.5: halves to even (1.5 -> 2, 2.5 -> 2), not away from zero (2.5 -> 3).
        {record::StateID::HEA, 0, {1, 3, 5, 7, 9, 11, 13}, {0, 2, 2, 4, 4, 6, 6}},
        // 0.9f * 15 is 13.5f and rounds to 14; through double it would be 13.
        {record::StateID::MAN, 8, {15, 5, 25, 35, 1, 2, 3}, {14, 4, 22, 32, 1, 2, 3}},
        {record::StateID::LUK, 14, {1, 2, 3, 4, 5, 10, 20}, {1, 3, 4, 5, 6, 13, 26}},
        // No multiplier: INT and DEX are always 0.
        {record::StateID::INT, 10, {1, 5, 99, 1000, 7, 8, 9}, {0, 0, 0, 0, 0, 0, 0}},
        {record::StateID::DEX, 14, {1, 5, 99, 1000, 7, 8, 9}, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(total_of(c.stat, c.bases[i], c.skin), c.totals[i])
                << "stat " << static_cast<int>(c.stat) << " skin " << c.skin << " base "
                << c.bases[i];
}

TEST(SheetMath, NewPlayerAndSkinsOutsideTheTable) {
    // With every base at 1, STR is nearest(0.5) = 0, nearest(0) = 0, plus the fixed 1. The other
    // stats have no such addend and stay at 0.
    const Stats expected = {1, 0, 0, 0, 0, 0};
    EXPECT_EQ(record::totals(base_all(1), record::skin_multipliers(0), Stats{}, no_add()),
              expected);
    // 15 is one past the highest skin used in the cases above. An unknown skin must get the
    // fallback row instead of indexing with its number. Comparing floats with == works here
    // because 0.5 and 0 are exact in binary.
    for (std::int32_t skin : {15, -1, 1000, std::numeric_limits<std::int32_t>::min()}) {
        auto m = record::skin_multipliers(skin);
        const record::Multipliers half = {0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f};
        EXPECT_EQ(m, half) << skin;
    }
}

// Bought points count a quarter each and a strengthening level counts four of them, with one
// integer division at the end: 7 bought and 1 level make (7 + 4) / 4 = 2. Dividing the parts
// separately would give the same here but would lose the link between them in the formula.
TEST(SheetMath, BoughtPointsTrophiesAndBonuses) {
    struct Case {
        const char* what;
        std::int32_t pstr, wstr, phea, whea;
        std::int32_t trophies;
        Stats expected;
    };
    // The cast is needed because the bit is unsigned while the stored trophy mask is a signed
    // int32. A mask of -1 therefore has all 32 bits set, and the bits that belong to no trophy
    // must not count.
    auto bit = [](std::int32_t t) { return static_cast<std::int32_t>(record::trophy_bit(t)); };
    const Case cases[] = {
        {"three bought points add nothing", 3, 0, 0, 0, 0, {1, 0, 0, 0, 0, 0}},
        {"four bought points add one", 4, 0, 0, 0, 0, {2, 0, 0, 0, 0, 0}},
        {"each strengthening level adds one", 0, 2, 0, 0, 0, {3, 0, 0, 0, 0, 0}},
        {"7 bought and 1 level on HEA add two", 0, 0, 7, 1, 0, {1, 0, 0, 2, 0, 0}},
        {"trophies 1 and 18 raise STR", 0, 0, 0, 0, bit(1) | bit(18), {3, 0, 0, 0, 0, 0}},
        {"trophy 0 raises LUK", 0, 0, 0, 0, bit(0), {1, 0, 0, 0, 0, 1}},
        {"bit value 2 is no trophy", 0, 0, 0, 0, 2, {1, 0, 0, 0, 0, 0}},
        {"every trophy", 0, 0, 0, 0, -1, {7, 0, 0, 5, 4, 4}},
    };
    for (const auto& c : cases) {
        auto add = record::add_points(c.pstr, c.wstr, c.phea, c.whea, 0, 0, 0, 0);
        auto t = record::totals(base_all(1), record::skin_multipliers(0),
                                record::trophy_bonus(c.trophies), add);
        EXPECT_EQ(t, c.expected) << c.what;
    }
    // Trophy 0 uses bit 0 and trophy n from 1 to 18 uses bit n + 1, which leaves value 2 unused.
    // An id outside 0 to 18 gives an empty mask, so setting or testing it has no effect.
    EXPECT_EQ(record::trophy_bit(0), 1u);
    EXPECT_EQ(record::trophy_bit(1), 4u);
    EXPECT_EQ(record::trophy_bit(18), 524288u);
    EXPECT_EQ(record::trophy_bit(19), 0u);
    EXPECT_EQ(record::trophy_bit(-1), 0u);
}

TEST(SheetMath, StatNamesAndTrophyStats) {
    // The match is exact: case, a trailing blank and extra letters all count. The index returned
    // is also the stat's position in `Stats`, so reordering the names would redirect every lookup.
    const std::pair<const char*, std::int32_t> names[] = {
        {"STR", 0},  {"INT", 1}, {"DEX", 2},   {"HEA", 3},   {"MAN", 4},   {"LUK", 5},
        {"str", -1}, {"", -1},   {"STR ", -1}, {"LUKS", -1}, {"Iron", -1},
    };
    for (auto [name, i] : names)
        EXPECT_EQ(record::stat_index(name), i) << name;
    const record::StateID expected[19] = {
        record::StateID::LUK, record::StateID::STR, record::StateID::MAN, record::StateID::HEA,
        record::StateID::LUK, record::StateID::STR, record::StateID::MAN, record::StateID::HEA,
        record::StateID::STR, record::StateID::STR, record::StateID::HEA, record::StateID::LUK,
        record::StateID::STR, record::StateID::MAN, record::StateID::HEA, record::StateID::LUK,
        record::StateID::MAN, record::StateID::HEA, record::StateID::STR,
    };
    for (std::int32_t i = 0; i < 19; ++i)
        EXPECT_EQ(record::trophy_stat(i), expected[i]) << i;
    // Ids outside the table fall back to STR, so the result alone doesn't tell whether a trophy
    // exists.
    EXPECT_EQ(record::trophy_stat(-5), record::StateID::STR);
    EXPECT_EQ(record::trophy_stat(400), record::StateID::STR);
}

TEST(SheetMath, HugeStoredValuesStayInRange) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    // 5 * kMax does not fit in 32 bits, so the points have to be summed in a wider type before the
    // division by 4.
    auto add = record::add_points(kMax, kMax, kMin, kMin, 0, 0, 0, 0);
    auto t = record::totals(base_all(kMax), record::skin_multipliers(13), Stats{}, add);
    // STR's product is about 1.61e9 and the points add about 2.68e9. The sum is past int32 and
    // must stop at its maximum instead of wrapping to a negative total.
    EXPECT_EQ(t[0], kMax);
    // HEA: the product clamps to the int32 maximum, then 5 * min / 4 is added in 64 bits.
    EXPECT_EQ(t[3], -536870913);
    // Converting a float outside int32, or a NaN, to an integer is undefined in C++, so `nearest`
    // has to settle these inputs before the cast.
    EXPECT_EQ(record::nearest(1e20f), kMax);
    EXPECT_EQ(record::nearest(-1e20f), kMin);
    EXPECT_EQ(record::nearest(std::numeric_limits<float>::quiet_NaN()), 0);
}
