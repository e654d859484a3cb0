/*
 * Each accessor hands out one function-local static slot, built on the first call, so the owner
 * that connects it and the world code that calls it meet on the same object.
 */
#include "world/items.hpp"

namespace world {

engine::Slot<bool(ItemType item_type, std::int64_t count)>& backpack_receiver() {
    static engine::Slot<bool(ItemType, std::int64_t)> slot;
    return slot;
}

engine::Slot<bool(ItemType item_type, bool worn)>& backpack_equip_mark() {
    static engine::Slot<bool(ItemType, bool)> slot;
    return slot;
}

engine::Slot<void(std::int32_t index)>& trophy_award() {
    static engine::Slot<void(std::int32_t)> slot;
    return slot;
}

}  // namespace world
