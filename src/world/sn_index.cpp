#include "world/sn_index.hpp"

#include <utility>

#include "world/network_obj.hpp"

namespace world {

void SnIndex::insert_first(std::int32_t sn, std::size_t position,
                           const engine::Ref<NetworkObj>& unit) {
    NetworkObj* target = unit.get();
    Slot slot{sn, static_cast<std::uint32_t>(position), target,
              target != nullptr ? target->life_block().get() : nullptr, true};
    if ((count_ + 1) * 2 > slots_.size())
        grow();
    place(slot);
}

void SnIndex::place(const Slot& slot) {
    for (std::size_t i = slot_of(slot.sn);; i = (i + 1) & mask_) {
        Slot& s = slots_[i];
        if (!s.used) {
            s = slot;
            ++count_;
            return;
        }
        if (s.sn == slot.sn)
            return;
    }
}

void SnIndex::clear() {
    for (Slot& s : slots_)
        s.used = false;
    count_ = 0;
}

void SnIndex::grow() {
    const std::vector<Slot> old = std::move(slots_);
    const std::size_t size = old.empty() ? 64 : old.size() * 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    shift_ = 64;
    for (std::size_t s = size; s > 1; s >>= 1)
        --shift_;
    count_ = 0;
    for (const Slot& s : old) {
        if (s.used)
            place(s);
    }
}

}  // namespace world
