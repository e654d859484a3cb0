/*
 * Maps server index, unit kind and level to fixed rectangles of map coordinates, written as x_low,
 * x_high, z_low, z_high. Both functions keep no state and return on every path, so a level without
 * a row of its own still gets a range.
 */
#include "world/spawn_ranges.hpp"

namespace world {

namespace {
constexpr int kMapSmall = 4;  // the server index whose map is the small one
}

SpawnRange spawn_range(int server_index, int kind, std::int32_t level, float current_z) {
    // Tested before kind and level, so on this map neither matters.
    if (server_index == kMapSmall)
        return {80, 513, 80, 294};
    if (kind == kKindMonster) {
        switch (level) {
            case 1:
            case 7:
                return {80, 719, 80, 499};
            case 2:
            case 6:
            case 8:
                return {80, 719, 80, 719};
            case 3:
            case 9:
                return {80, 719, 350, 719};
            default:
                return {80, 719, 400, 719};
        }
    }
    switch (level) {
        case 1:
            return {80, 719, 80, 299};
        case 2:
        case 3:
            // The resource stays in the half of the map it was reported in.
            if (current_z <= 300.0f)
                return {80, 719, 80, 299};
            // With upper bounds excluded, the lower half yields z 80 to 298 and this one 301 to
            // 718; a current_z of exactly 300 counts as lower.
            return {80, 719, 301, 719};
        case 4:
            return {80, 719, 80, 599};
        case 5:
            return {80, 719, 400, 719};
        case 6:
            return {80, 719, 500, 719};
        default:
            return {80, 719, 80, 719};
    }
}

SpawnRange local_player_range(int server_index) {
    if (server_index == kMapSmall)
        return {100, 499, 100, 299};
    return {100, 719, 100, 269};
}

}  // namespace world
