#include "world/items.hpp"

namespace world {

engine::Slot<bool(int item_type, int count)>& backpack_receiver() {
    static engine::Slot<bool(int, int)> slot;
    return slot;
}

engine::Slot<int(int slot)>& local_equipment() {
    static engine::Slot<int(int)> slot;
    return slot;
}

engine::Slot<void(std::int32_t index)>& trophy_award() {
    static engine::Slot<void(std::int32_t)> slot;
    return slot;
}

}  // namespace world
