#pragma once
// What the battle session hands to the items side of the game: the starting item set chosen
// in the lobby, the end-of-the-world countdown of the craft manager, and the equipment
// visuals of the characters. Each point does nothing, or answers its neutral value, while its
// owner has not connected it; the owner keeps the connection for as long as it lives.

#include <cstdint>

#include "engine/connection.hpp"

namespace world {
class NetworkObj;
}

namespace battle {

// The backpack takes the starting item set chosen in the lobby.
engine::Slot<void()>& starting_items();
// The end-of-the-world countdown: started with the server's seconds, shortened by whole
// seconds.
engine::Slot<void(std::int32_t seconds)>& countdown_start();
engine::Slot<void(std::int32_t seconds)>& countdown_shorten();
// Puts item `item` into equipment slot `slot` (0 weapon, 1 coat, 2 armour, 3 helmet, 4 skin)
// of a character's equipment visuals; false when the unit has none.
engine::Slot<bool(world::NetworkObj& unit, std::int32_t slot, std::int32_t item)>&
equipment_visuals();

}  // namespace battle
