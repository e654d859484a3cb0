#pragma once
// What the local player earns for a kill: 5 x level experience for every monster and player,
// and for a monster the row of the table below, by the monster's level.

#include <array>
#include <cstdint>
#include <span>

#include "world/item_numbers.hpp"

namespace battle {

struct RewardItem {
    world::ItemType type = world::ItemType::NULL_ITEM;
    int count = 0;
};

struct MonsterReward {
    std::array<RewardItem, 3> items{};
    int item_count = 0;
    int extra_exp = 0;  // 0: none
    int trophy = -1;    // -1: none
    int tip = -1;       // -1: none

    std::span<const RewardItem> item_list() const {
        return std::span<const RewardItem>(items.data(), static_cast<std::size_t>(item_count));
    }
};

// The row for a monster of `level`; levels outside 1 to 15 give an empty row.
const MonsterReward& monster_reward(std::int32_t level);

// 5 x level, the experience every monster and player kill gives first. Computed in 64 bits
// and limited to the int32 range, so no level from the server can overflow it; a level below
// 1 gives 0.
std::int32_t kill_experience(std::int32_t level);

}  // namespace battle
