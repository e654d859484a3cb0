#pragma once
// What the battle world asks of the player's items, which live on a floor above it: the
// backpack that takes gathered and looted items and shows which of them the local player
// wears, and the trophy award. Each point does nothing, or answers its neutral value, while
// its owner has not connected it; the owner keeps the connection for as long as it lives.

#include <cstdint>

#include "engine/connection.hpp"
#include "world/item_numbers.hpp"

namespace world {

// The backpack's GetItem(item type, count); false when not everything fitted (or there is
// no backpack).
engine::Slot<bool(ItemType item_type, std::int64_t count)>& backpack_receiver();
// Shows or hides the equipped mark of the first open backpack slot holding `item_type`;
// false when no open slot holds it (or there is no backpack).
engine::Slot<bool(ItemType item_type, bool worn)>& backpack_equip_mark();
// The trophy award of trophy `index` (0 to 18), once per trophy.
engine::Slot<void(std::int32_t index)>& trophy_award();

}  // namespace world
