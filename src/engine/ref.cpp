#include "engine/ref.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define IRONMERE_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IRONMERE_POISONS 1
#endif
#endif
#if defined(IRONMERE_POISONS)
#include <sanitizer/asan_interface.h>
#endif

namespace engine {

namespace {

// The allocation whose target is being built on this thread: its constructor takes the
// block at the allocation's head. (A target built inside another's allocation, or not with
// `new` at all, gets a block of its own.)
struct Building {
    std::uintptr_t body = 0;
    std::size_t bytes = 0;
    detail::LifeBlock* block = nullptr;
};
thread_local Building building;

detail::LifeBlock* head_of(void* body) noexcept {
    return std::launder(
        reinterpret_cast<detail::LifeBlock*>(static_cast<char*>(body) - detail::kLifeHead));
}

}  // namespace

namespace detail {

void free_life(LifeBlock* block) noexcept {
    if (!block->heads_allocation) {
        delete block;
        return;
    }
#if defined(IRONMERE_POISONS)
    // The dead body was poisoned when its target was deleted.
    ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<char*>(block) + kLifeHead, block->body_bytes);
#endif
    block->~LifeBlock();
    ::operator delete(static_cast<void*>(block));
}

}  // namespace detail

void* Tracked::operator new(std::size_t bytes) {
    void* raw = ::operator new(detail::kLifeHead + bytes);
    auto* block = new (raw) detail::LifeBlock();  // its one hold is the allocation's own
    block->heads_allocation = true;
    block->body_bytes = static_cast<std::uint32_t>(bytes);
    void* body = static_cast<char*>(raw) + detail::kLifeHead;
    building = Building{reinterpret_cast<std::uintptr_t>(body), bytes, block};
    return body;
}

void Tracked::operator delete(void* body) noexcept {
    if (body == nullptr)
        return;
    detail::LifeBlock* block = head_of(body);
    if (building.block == block)
        building = Building{};  // its constructor threw
#if defined(IRONMERE_POISONS)
    // Handles may keep the allocation a while; nothing may read the dead body meanwhile.
    ASAN_POISON_MEMORY_REGION(body, block->body_bytes);
#endif
    detail::release(block);
}

Tracked::Tracked() {
    const auto at = reinterpret_cast<std::uintptr_t>(this);
    if (building.block != nullptr && at >= building.body && at < building.body + building.bytes) {
        life_ = building.block;
        building = Building{};
        detail::hold(life_);
    } else {
        life_ = new detail::LifeBlock();
    }
}

}  // namespace engine
