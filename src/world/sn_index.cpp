#include "world/sn_index.hpp"

#include <utility>

#include "world/network_obj.hpp"

namespace world {

bool SnIndex::insert_first(std::int32_t sn, std::size_t entry,
                           const engine::Ref<NetworkObj>& unit) {
    NetworkObj* target = unit.get();
    const Found found{static_cast<std::uint32_t>(entry), target,
                      target != nullptr ? target->life_block() : nullptr};
    if ((count_ + 1) * 4 > keys_.size())
        grow();
    return place(sn, found);
}

bool SnIndex::place(std::int32_t sn, const Found& found) {
    for (std::size_t i = slot_of(sn);; i = (i + 1) & mask_) {
        Key& k = keys_[i];
        if (!k.used) {
            k = Key{sn, true};
            found_[i] = found;
            ++count_;
            return true;
        }
        if (k.sn == sn)
            return false;
    }
}

bool SnIndex::erase(std::int32_t sn) {
    if (keys_.empty())
        return false;
    std::size_t hole = slot_of(sn);
    for (;; hole = (hole + 1) & mask_) {
        if (!keys_[hole].used)
            return false;
        if (keys_[hole].sn == sn)
            break;
    }
    // Backward shift: each later slot of the run that may stand in the hole moves into it,
    // so that every key stays reachable from its home slot without a deletion mark.
    for (std::size_t next = (hole + 1) & mask_; keys_[next].used; next = (next + 1) & mask_) {
        const std::size_t home = slot_of(keys_[next].sn);
        // The hole lies on the way from `home` to `next` (cyclically): the key may move.
        const bool movable = ((next - home) & mask_) >= ((next - hole) & mask_);
        if (movable) {
            keys_[hole] = keys_[next];
            found_[hole] = found_[next];
            hole = next;
        }
    }
    keys_[hole] = Key{};
    found_[hole] = Found{};
    --count_;
    return true;
}

void SnIndex::clear() {
    keys_.assign(keys_.size(), Key{});
    found_.assign(found_.size(), Found{});
    count_ = 0;
}

void SnIndex::grow() {
    const std::vector<Key> old_keys = std::move(keys_);
    const std::vector<Found> old_found = std::move(found_);
    const std::size_t size = old_keys.empty() ? 64 : old_keys.size() * 2;
    keys_.assign(size, Key{});
    found_.assign(size, Found{});
    mask_ = size - 1;
    shift_ = 64;
    for (std::size_t s = size; s > 1; s >>= 1)
        --shift_;
    count_ = 0;
    for (std::size_t i = 0; i < old_keys.size(); ++i) {
        if (old_keys[i].used)
            place(old_keys[i].sn, old_found[i]);
    }
}

}  // namespace world
