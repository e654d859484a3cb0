#pragma once
// The registry's index from an SN to the first list entry holding it: a flat
// open-addressing table (linear probing, Fibonacci hashing). A removal shifts the run behind
// the removed slot back (no deletion marks), so adding and removing both cost a constant
// time on average. The table is kept at most a quarter full, so that a probe nearly always
// ends at its first slot (its branches then guess right). The probe reads only the keys
// (eight bytes a slot); a slot's unit and its life block, which the entry's handle keeps
// allocated, sit in a parallel array read once the key is found.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ref.hpp"

namespace world {

class NetworkObj;

class SnIndex {
  public:
    struct Found {
        // The entry of the registry's list (its place in the list's storage, which stays
        // put while the entry lives).
        std::uint32_t entry = 0;
        NetworkObj* unit = nullptr;
        const engine::detail::LifeBlock* life = nullptr;

        // The unit while it lives, else nullptr.
        NetworkObj* live_unit() const { return life != nullptr && life->alive ? unit : nullptr; }
    };

    // Adds sn -> entry unless sn is already present (the first entry stays); true when added.
    // Entries are list places, below 2^32 (the registry's bound is a setting of at most a
    // million).
    bool insert_first(std::int32_t sn, std::size_t entry, const engine::Ref<NetworkObj>& unit);
    // What the index holds for sn, or nullptr.
    const Found* find(std::int32_t sn) const {
        if (keys_.empty())
            return nullptr;
        for (std::size_t i = slot_of(sn);; i = (i + 1) & mask_) {
            const Key& k = keys_[i];
            if (!k.used)
                return nullptr;
            if (k.sn == sn)
                return &found_[i];
        }
    }
    // Removes sn; false when it was not present.
    bool erase(std::int32_t sn);
    void clear();
    std::size_t size() const { return count_; }

  private:
    struct Key {
        std::int32_t sn = 0;
        bool used = false;
    };

    std::size_t slot_of(std::int32_t sn) const {
        const std::uint64_t h = static_cast<std::uint32_t>(sn) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> shift_);
    }
    bool place(std::int32_t sn, const Found& found);
    void grow();

    std::vector<Key> keys_;
    std::vector<Found> found_;
    std::size_t mask_ = 0;
    unsigned shift_ = 64;
    std::size_t count_ = 0;
};

}  // namespace world
