#pragma once
// What the battle world asks of the player's items, which live on a floor above it: the
// backpack that takes gathered and looted items, the equipment the local player wears and the
// trophy award. Each point does nothing, or answers its neutral value, while its owner has not
// connected it; the owner keeps the connection for as long as it lives.

#include <cstdint>

#include "engine/connection.hpp"

namespace world {

// Equipment slots: 0 weapon, 1 coat, 2 armour, 3 helmet, 4 skin.
inline constexpr int kWeaponSlot = 0;
inline constexpr int kCoatSlot = 1;

// The backpack's GetItem(item type, count); false when the bag is full (or there is none).
engine::Slot<bool(int item_type, int count)>& backpack_receiver();
// The item number the local player wears in an equipment slot (the weapon: 0 none, 1 to 5
// axes, 6 to 10 swords; the coat: 0 none, 1 to 4); 0 while unconnected.
engine::Slot<int(int slot)>& local_equipment();
// The trophy award of trophy `index` (0 to 18), once per trophy.
engine::Slot<void(std::int32_t index)>& trophy_award();

}  // namespace world
