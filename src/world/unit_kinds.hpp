#pragma once
// Unit kinds as the battle server numbers them, and the scene tags the battle world uses.

namespace world {

inline constexpr int kKindMonster = 0;
inline constexpr int kKindPlayer = 1;
inline constexpr int kKindResource = 2;
inline constexpr int kKindUserObject = 3;
// The number of kinds, for tables indexed by kind.
inline constexpr int kKinds = 4;

// Floor colliders on which units may be placed.
inline constexpr const char* kFloorTag = "F";
// Every registered unit but the local player.
inline constexpr const char* kEnemyTag = "Enemy";
// A unit in its death motion.
inline constexpr const char* kDyingTag = "Die";

}  // namespace world
