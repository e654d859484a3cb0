#include "world/sn_index.hpp"

#include <utility>

#include "world/network_obj.hpp"

namespace world {

bool SnIndex::insert_first(std::int32_t sn, std::size_t entry,
                           const engine::Ref<NetworkObj>& unit) {
    NetworkObj* target = unit.get();
    Slot slot{sn, static_cast<std::uint32_t>(entry), target,
              target != nullptr ? target->life_block().get() : nullptr, true};
    if ((count_ + 1) * 2 > slots_.size())
        grow();
    return place(slot);
}

bool SnIndex::place(const Slot& slot) {
    for (std::size_t i = slot_of(slot.sn);; i = (i + 1) & mask_) {
        Slot& s = slots_[i];
        if (!s.used) {
            s = slot;
            ++count_;
            return true;
        }
        if (s.sn == slot.sn)
            return false;
    }
}

bool SnIndex::erase(std::int32_t sn) {
    if (slots_.empty())
        return false;
    std::size_t hole = slot_of(sn);
    for (;; hole = (hole + 1) & mask_) {
        if (!slots_[hole].used)
            return false;
        if (slots_[hole].sn == sn)
            break;
    }
    // Backward shift: each later slot of the run that may stand in the hole moves into it,
    // so that every key stays reachable from its home slot without a deletion mark.
    for (std::size_t next = (hole + 1) & mask_; slots_[next].used; next = (next + 1) & mask_) {
        const std::size_t home = slot_of(slots_[next].sn);
        // The hole lies on the way from `home` to `next` (cyclically): the key may move.
        const bool movable = ((next - home) & mask_) >= ((next - hole) & mask_);
        if (movable) {
            slots_[hole] = slots_[next];
            hole = next;
        }
    }
    slots_[hole].used = false;
    --count_;
    return true;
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
