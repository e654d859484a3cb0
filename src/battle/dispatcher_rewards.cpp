/*
 * Prices a kill from its level alone, using a table fixed at compile time for monsters and a
 * formula for the base experience. The two public functions are independent: kill_experience does
 * not include a row's extra_exp, so a caller that grants both has to add them. monster_reward
 * returns a reference to constant static data, which stays valid for the whole run.
 */
#include "battle/dispatcher_rewards.hpp"

#include <algorithm>
#include <limits>

namespace battle {

namespace {

using enum world::ItemType;

// n must equal the number of entries filled in: item_list() exposes exactly that many, so a
// smaller n hides an item and one above 3 would reach past the array.
constexpr MonsterReward row(std::array<RewardItem, 3> items, int n, int exp, int trophy, int tip) {
    MonsterReward r;
    r.items = items;
    r.item_count = n;
    r.extra_exp = exp;
    r.trophy = trophy;
    r.tip = tip;
    return r;
}

// Index level - 1.
constexpr std::array<MonsterReward, 15> kTable{{
    row({{{RAWMEAT, 1}, {GOBLIN, 1}}}, 2, 0, -1, 5),
    row({{{RAWMEAT, 2}, {ORC, 1}}}, 2, 0, -1, -1),
    row({{{RAWMEAT, 3}, {OGRE, 1}}}, 2, 0, -1, -1),
    row({{{RAWMEAT, 4}, {DIAMOND, 6}, {AMETHYST, 1}}}, 3, 30, 16, -1),
    row({{{RAWMEAT, 5}, {AMETHYST, 35}}}, 2, 60, 18, -1),
    row({{{RAWMEAT, 6}, {GOLD, 40}}}, 2, 0, 17, -1),
    row({{{RAWMEAT, 2}, {GOBLIN, 1}}}, 2, 10, -1, 5),
    row({{{RAWMEAT, 3}, {ORC, 1}}}, 2, 20, -1, -1),
    row({{{RAWMEAT, 4}, {OGRE, 1}}}, 2, 60, -1, -1),
    row({{{RAWMEAT, 5}, {DIAMOND, 2}}}, 2, 100, -1, -1),
    row({{{RAWMEAT, 6}, {DIAMOND, 6}, {AMETHYST, 1}}}, 3, 300, -1, -1),
    row({{{RAWMEAT, 2}, {GOBLIN, 1}}}, 2, 20, -1, 5),
    row({{{RAWMEAT, 3}, {ORC, 1}}}, 2, 60, -1, -1),
    row({{{RAWMEAT, 4}, {OGRE, 1}}}, 2, 130, -1, -1),
    row({{{AMETHYST, 35}}}, 1, 800, -1, -1),
}};

constexpr MonsterReward kNone{};

}  // namespace

const MonsterReward& monster_reward(std::int32_t level) {
    // The check has to come before the subtraction: level 0 would turn into a huge unsigned index.
    // Level 15 reads index 14, level 16 gets the empty row.
    if (level < 1 || level > static_cast<std::int32_t>(kTable.size()))
        return kNone;
    return kTable[static_cast<std::size_t>(level - 1)];
}

std::int32_t kill_experience(std::int32_t level) {
    // A level below 1 is no level a unit can have: such a kill earns nothing rather than
    // taking experience away.
    const std::int64_t exp = std::int64_t{5} * std::max<std::int32_t>(level, 0);
    // Level 500,000,000 gives 2,500,000,000 in 64 bits and is returned as 2,147,483,647.
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(exp, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace battle
