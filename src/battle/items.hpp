#pragma once
// What the battle session hands to the items side of the game: the end-of-the-world
// countdown of the craft manager. Each point does nothing while its owner has not connected
// it; the owner keeps the connection for as long as it lives.

#include <cstdint>

#include "engine/connection.hpp"

namespace battle {

// The end-of-the-world countdown: started with the server's seconds, shortened by whole
// seconds.
engine::Slot<void(std::int32_t seconds)>& countdown_start();
engine::Slot<void(std::int32_t seconds)>& countdown_shorten();

}  // namespace battle
