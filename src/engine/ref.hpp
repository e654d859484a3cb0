#pragma once
// Weak handles to scene objects and components.
//
// Every object and component has a small shared life block. A Ref<T> keeps the target's
// address and a share of that block; it reads as empty the moment the target is destroyed
// (long before its memory is freed at the end of the frame), so a check is one load.

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

// Asks for the cache lines of [p, p + bytes) ahead of a use (a hint: nothing is read, so an
// address that is no longer valid does no harm).
inline void prefetch_span(const void* p, std::size_t bytes) noexcept {
    if (p == nullptr)
        return;
    // Addresses worked out as integers: the span may reach past the object's end, where
    // pointer arithmetic is not defined.
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    for (std::size_t offset = 0; offset < bytes; offset += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(at + offset));
}

namespace detail {
// A target's life: whether it is still there, and how many holders keep the block. A target
// made with `new` carries its block at the head of its own allocation, so that the check of
// a handle reads the cache line of the target's first fields; that allocation is given back
// only once the target is deleted and the last handle let go (until then the target's body
// is dead memory that nothing reads). Such allocations come from the engine's arena
// (engine/block_arena.hpp). Any other target gets a block of its own.
struct LifeBlock {
    std::atomic<std::uint32_t> holds{1};
    bool alive = true;
    bool heads_allocation = false;
    std::uint32_t body_bytes = 0;  // the target's size, for a block at its allocation's head
};
inline constexpr std::size_t kLifeHead = 16;
static_assert(sizeof(LifeBlock) <= kLifeHead);

inline void hold(LifeBlock* block) noexcept {
    block->holds.fetch_add(1, std::memory_order_relaxed);
}
// Frees a block that no one holds any more (and its target's allocation, when it heads one).
void free_life(LifeBlock* block) noexcept;
inline void release(LifeBlock* block) noexcept {
    if (block->holds.fetch_sub(1, std::memory_order_acq_rel) == 1)
        free_life(block);
}
}  // namespace detail

// Base of everything a Ref can point at: objects, transforms and components.
class Tracked {
  public:
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

    // The allocation of a target made with `new` starts with its life block.
    static void* operator new(std::size_t bytes);
    static void* operator new(std::size_t bytes, std::align_val_t) = delete;
    static void operator delete(void* body) noexcept;

    // False from the moment the target is destroyed.
    bool alive() const noexcept { return life_->alive; }
    detail::LifeBlock* life_block() const noexcept { return life_; }

  protected:
    // Takes the block at the head of its own allocation, or makes one.
    Tracked();
    // Shares another target's life (a transform lives and dies with its object).
    explicit Tracked(detail::LifeBlock* life) noexcept : life_(life) { detail::hold(life_); }
    // A target deleted without a destroy (one not in a scene) reads as gone all the same.
    ~Tracked() {
        life_->alive = false;
        detail::release(life_);
    }

    void mark_dead() noexcept { life_->alive = false; }

  private:
    detail::LifeBlock* life_;
};

template <class T>
class Ref {
  public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    Ref(T* target) noexcept : ptr_(target) {
        if (target != nullptr) {
            life_ = static_cast<const Tracked*>(target)->life_block();
            detail::hold(life_);
        }
    }
    Ref(T& target) noexcept : Ref(&target) {}
    Ref(const Ref& other) noexcept : ptr_(other.ptr_), life_(other.life_) {
        if (life_ != nullptr)
            detail::hold(life_);
    }
    Ref(Ref&& other) noexcept : ptr_(other.ptr_), life_(other.life_) {
        other.ptr_ = nullptr;
        other.life_ = nullptr;
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
    noexcept : ptr_(other.ptr_), life_(other.life_) {
        if (life_ != nullptr)
            detail::hold(life_);
    }
    Ref& operator=(const Ref& other) noexcept {
        Ref(other).swap(*this);
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        Ref(std::move(other)).swap(*this);
        return *this;
    }
    ~Ref() {
        if (life_ != nullptr)
            detail::release(life_);
    }

    // The target, or nullptr once it was destroyed (or when the handle was never set).
    T* get() const noexcept { return (life_ != nullptr && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const noexcept { return get(); }
    T& operator*() const noexcept { return *get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }
    // Asks for the first `bytes` of the target and for its life block ahead of a use (a
    // hint: a target already gone is never read).
    void prefetch(std::size_t bytes) const noexcept {
        __builtin_prefetch(life_);
        prefetch_span(ptr_, bytes);
    }
    void reset() noexcept { Ref().swap(*this); }
    void swap(Ref& other) noexcept {
        std::swap(ptr_, other.ptr_);
        std::swap(life_, other.life_);
    }

    // Handles compare by their live target: a handle to a destroyed target equals an empty
    // one and nullptr.
    template <class U>
    bool operator==(const Ref<U>& other) const noexcept {
        return static_cast<const void*>(get()) == static_cast<const void*>(other.get());
    }
    bool operator==(const T* other) const noexcept { return get() == other; }
    bool operator==(std::nullptr_t) const noexcept { return get() == nullptr; }

  private:
    template <class U>
    friend class Ref;
    T* ptr_ = nullptr;
    detail::LifeBlock* life_ = nullptr;
};

// A handle of another static type to the same target, empty when the target is not a U.
template <class U, class T>
Ref<U> ref_cast(const Ref<T>& ref) {
    return Ref<U>(dynamic_cast<U*>(ref.get()));
}

}  // namespace engine
