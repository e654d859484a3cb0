#pragma once
// How the self-playing player sizes up the monsters around it: with its hit points low it
// keeps away from them (and from the resources they stand by), with its hit points high it
// fights back the one that attacks it. Main thread only.

#include <cstdint>

namespace player {
class MyPlayer;
}
namespace world {
class NetworkObj;
}

namespace app {

// Hurt: the hit points below this share of their maximum, in tenths.
inline constexpr std::int64_t kHurtTenths = 4;
// A monster this close is a danger even before it attacks (it notices players within 8).
inline constexpr float kThreatDistance = 9.0f;
// A monster that attacks the player gives up the chase beyond about this distance.
inline constexpr float kChaseGiveUpDistance = 15.0f;
// An attacker this close is fought back rather than walked away from.
inline constexpr float kFightBackDistance = 3.0f;

bool hurt(const player::MyPlayer& me);

// The nearest living monster that attacks the player within kChaseGiveUpDistance, or else
// the nearest within kThreatDistance; nullptr when there is none.
const world::NetworkObj* nearest_threat(const player::MyPlayer& me);

// The nearest living monster within kFightBackDistance that attacks the player.
const world::NetworkObj* close_attacker(const player::MyPlayer& me);

// A living monster stands within kThreatDistance of `unit`.
bool guarded(const world::NetworkObj& unit);

}  // namespace app
