/*
 * Keeps each countdown slot as a function-local static, built on first call, so everyone who calls
 * the accessor reaches the same slot.
 */
#include "battle/items.hpp"

namespace battle {

engine::Slot<void(std::int32_t seconds)>& countdown_start() {
    static engine::Slot<void(std::int32_t)> slot;
    return slot;
}

engine::Slot<void(std::int32_t seconds)>& countdown_shorten() {
    static engine::Slot<void(std::int32_t)> slot;
    return slot;
}

}  // namespace battle
