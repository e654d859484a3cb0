#pragma once
// Weak handles to scene objects and components.
//
// Every object and component owns a small shared life block. A Ref<T> keeps the target's
// address and a share of that block; it reads as empty the moment the target is destroyed
// (long before its memory is freed at the end of the frame), so a check is one load.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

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
struct LifeBlock {
    bool alive = true;
};
}  // namespace detail

// Base of everything a Ref can point at: objects, transforms and components.
class Tracked {
  public:
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

    // False from the moment the target is destroyed.
    bool alive() const noexcept { return life_->alive; }
    const std::shared_ptr<detail::LifeBlock>& life_block() const noexcept { return life_; }

  protected:
    Tracked() : life_(std::make_shared<detail::LifeBlock>()) {}
    // Shares another target's life (a transform lives and dies with its object).
    explicit Tracked(std::shared_ptr<detail::LifeBlock> life) : life_(std::move(life)) {}
    ~Tracked() = default;

    void mark_dead() noexcept { life_->alive = false; }

  private:
    std::shared_ptr<detail::LifeBlock> life_;
};

template <class T>
class Ref {
  public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    Ref(T* target) : ptr_(target) {
        if (target != nullptr)
            life_ = static_cast<const Tracked*>(target)->life_block();
    }
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : ptr_(other.ptr_), life_(other.life_) {}

    // The target, or nullptr once it was destroyed (or when the handle was never set).
    T* get() const noexcept { return (life_ && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const noexcept { return get(); }
    T& operator*() const noexcept { return *get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }
    // Asks for the first `bytes` of the target and for its life block ahead of a use (a
    // hint: a target already gone is never read).
    void prefetch(std::size_t bytes) const noexcept {
        prefetch_span(ptr_, bytes);
        __builtin_prefetch(life_.get());
    }
    void reset() noexcept {
        ptr_ = nullptr;
        life_.reset();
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
    std::shared_ptr<detail::LifeBlock> life_;
};

// A handle of another static type to the same target, empty when the target is not a U.
template <class U, class T>
Ref<U> ref_cast(const Ref<T>& ref) {
    return Ref<U>(dynamic_cast<U*>(ref.get()));
}

}  // namespace engine
