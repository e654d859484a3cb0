#include "engine/ref.hpp"

#include "engine/block_arena.hpp"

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

// Under ASan targets come from the general heap, whose guard zones and delayed reuse catch a
// stray read; elsewhere from the engine's arena.
void* allocate_target(std::size_t bytes) {
#if defined(IRONMERE_POISONS)
    return ::operator new(bytes);
#else
    return detail::target_arena().allocate(bytes);
#endif
}

void free_target(void* raw, std::size_t bytes) noexcept {
#if defined(IRONMERE_POISONS)
    (void)bytes;
    ::operator delete(raw);
#else
    detail::target_arena().free(raw, bytes);
#endif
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
    const std::size_t bytes = kLifeHead + block->body_bytes;
    block->~LifeBlock();
    free_target(block, bytes);
}

}  // namespace detail

void* Tracked::operator new(std::size_t bytes) {
    void* raw = allocate_target(detail::kLifeHead + bytes);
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
