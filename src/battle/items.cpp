#include "battle/items.hpp"

namespace battle {

engine::Slot<void()>& starting_items() {
    static engine::Slot<void()> slot;
    return slot;
}

engine::Slot<void(std::int32_t seconds)>& countdown_start() {
    static engine::Slot<void(std::int32_t)> slot;
    return slot;
}

engine::Slot<void(std::int32_t seconds)>& countdown_shorten() {
    static engine::Slot<void(std::int32_t)> slot;
    return slot;
}

engine::Slot<bool(world::NetworkObj& unit, std::int32_t slot, std::int32_t item)>&
equipment_visuals() {
    static engine::Slot<bool(world::NetworkObj&, std::int32_t, std::int32_t)> slot;
    return slot;
}

}  // namespace battle
