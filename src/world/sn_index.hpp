#pragma once
// The registry's index from an SN to the first list entry holding it: a flat
// open-addressing table (linear probing, Fibonacci hashing). A removal shifts the run behind
// the removed slot back (no deletion marks), so adding and removing both cost a constant
// time on average. A slot also keeps the entry's unit and its life block, which the entry's
// handle keeps allocated, so a lookup reads the table alone.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ref.hpp"

namespace world {

class NetworkObj;

class SnIndex {
  public:
    struct Slot {
        std::int32_t sn = 0;
        // The entry of the registry's list (its place in the list's storage, which stays
        // put while the entry lives).
        std::uint32_t entry = 0;
        NetworkObj* unit = nullptr;
        const engine::detail::LifeBlock* life = nullptr;
        bool used = false;

        // The unit while it lives, else nullptr.
        NetworkObj* live_unit() const { return life != nullptr && life->alive ? unit : nullptr; }
    };

    // Adds sn -> entry unless sn is already present (the first entry stays); true when added.
    bool insert_first(std::int32_t sn, std::size_t entry, const engine::Ref<NetworkObj>& unit);
    const Slot* find(std::int32_t sn) const {
        if (slots_.empty())
            return nullptr;
        for (std::size_t i = slot_of(sn);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (!s.used)
                return nullptr;
            if (s.sn == sn)
                return &s;
        }
    }
    // Removes sn; false when it was not present.
    bool erase(std::int32_t sn);
    void clear();
    std::size_t size() const { return count_; }

  private:
    std::size_t slot_of(std::int32_t sn) const {
        const std::uint64_t h = static_cast<std::uint32_t>(sn) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> shift_);
    }
    bool place(const Slot& slot);
    void grow();

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    unsigned shift_ = 64;
    std::size_t count_ = 0;
};

}  // namespace world
