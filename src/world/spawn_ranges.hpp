#pragma once
// Where a unit may be re-rolled when the battle server reported it on a spot without
// floor. Bounds are the arguments of the engine's integer range: lower included, upper
// excluded; x is drawn first, then z.

#include <cstdint>

#include "world/unit_kinds.hpp"

namespace world {

struct SpawnRange {
    int x_low = 0;
    int x_high = 0;
    int z_low = 0;
    int z_high = 0;
};

// The range for a monster (kind 0) or a world resource (kind 2) of `level` on the map of
// server index `server_index`; `current_z` picks the half of the map for resources of
// levels 2 and 3. Any other kind takes the row of "every other level".
SpawnRange spawn_range(int server_index, int kind, std::int32_t level, float current_z);

// The range for the local player's own spot when the server placed it off the floor.
SpawnRange local_player_range(int server_index);

}  // namespace world
