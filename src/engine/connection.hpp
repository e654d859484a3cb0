#pragma once
// Connection points: how a lower folder reaches code of a higher one at run time without
// including it. The lower folder declares a point; the higher one connects a callable and
// keeps the returned Connection for as long as the callable may run.
//
//   Slot<R(Args...)>       one replaceable callable. A new connect replaces the old one
//                          (whose Connection then reads as disconnected). Called with
//                          nothing connected, it does nothing and returns the neutral value
//                          (R{} unless the slot was given another).
//   Signal<void(Args...)>  any number of subscribers, called in the order they connected.
//   Connection             move-only; destroying it, or disconnect(), ends the link.
//
// A link may also be tied to an engine object or component: it is skipped from the moment
// that target is destroyed, before the owner's memory (and its Connection member) goes at
// the end of the frame. So an owner that keeps its Connection as a member is never called
// once it is dead.
//
// Callables may connect, disconnect and replace during a call. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/ref.hpp"

namespace engine {

namespace detail {

// What a Connection ends.
class Link {
  public:
    virtual ~Link() = default;
    virtual void cut() noexcept = 0;
    virtual bool live() const noexcept = 0;
};

// A connected callable and the life of the target it is tied to, if any.
template <class Fn>
struct Connected {
    Fn fn;
    std::shared_ptr<const LifeBlock> owner;
    bool tied = false;
    bool cut = false;

    bool usable() const noexcept { return !cut && (!tied || (owner && owner->alive)); }
};

}  // namespace detail

class Connection {
  public:
    Connection() noexcept = default;
    explicit Connection(std::unique_ptr<detail::Link> link) noexcept : link_(std::move(link)) {}
    Connection(Connection&&) noexcept = default;
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            disconnect();
            link_ = std::move(other.link_);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { disconnect(); }

    // Ends the link; nothing when it has ended already.
    void disconnect() noexcept {
        if (link_) {
            link_->cut();
            link_.reset();
        }
    }
    // True while the callable would still be called: not disconnected, not replaced, the
    // point still exists and the target it is tied to (if any) lives.
    bool connected() const noexcept { return link_ && link_->live(); }

  private:
    std::unique_ptr<detail::Link> link_;
};

template <class Signature>
class Slot;

template <class R, class... Args>
class Slot<R(Args...)> {
    using Neutral = std::conditional_t<std::is_void_v<R>, bool, R>;

  public:
    using Function = std::function<R(Args...)>;

    Slot() = default;
    // A slot whose call returns `neutral` while nothing is connected.
    explicit Slot(Neutral neutral) requires(!std::is_void_v<R>) : neutral_(std::move(neutral)) {}
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

    // Connects `fn` in place of whatever was connected.
    [[nodiscard]] Connection connect(Function fn) { return attach(std::move(fn), nullptr); }
    // The same, skipped from the moment `owner` is destroyed.
    [[nodiscard]] Connection connect(const Tracked& owner, Function fn) {
        return attach(std::move(fn), &owner);
    }

    bool connected() const noexcept { return state_->current && state_->current->usable(); }

    R operator()(Args... args) const {
        // Held for the call: the callable may replace or disconnect itself.
        const std::shared_ptr<Entry> entry = state_->current;
        if (!entry || !entry->usable()) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return neutral_;
        }
        return entry->fn(std::forward<Args>(args)...);
    }

  private:
    using Entry = detail::Connected<Function>;
    struct State {
        std::shared_ptr<Entry> current;
    };

    class SlotLink final : public detail::Link {
      public:
        SlotLink(std::weak_ptr<State> state, std::weak_ptr<Entry> entry)
            : state_(std::move(state)), entry_(std::move(entry)) {}
        void cut() noexcept override {
            const std::shared_ptr<State> s = state_.lock();
            const std::shared_ptr<Entry> e = entry_.lock();
            if (e)
                e->cut = true;
            if (s && e && s->current == e)
                s->current.reset();
        }
        bool live() const noexcept override {
            const std::shared_ptr<State> s = state_.lock();
            const std::shared_ptr<Entry> e = entry_.lock();
            return s && e && s->current == e && e->usable();
        }

      private:
        std::weak_ptr<State> state_;
        std::weak_ptr<Entry> entry_;
    };

    Connection attach(Function fn, const Tracked* owner) {
        auto entry = std::make_shared<Entry>();
        entry->fn = std::move(fn);
        if (owner != nullptr) {
            entry->tied = true;
            entry->owner = owner->life_block();
        }
        state_->current = entry;
        return Connection(std::make_unique<SlotLink>(state_, entry));
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
    [[no_unique_address]] Neutral neutral_{};
};

template <class Signature>
class Signal;

template <class... Args>
class Signal<void(Args...)> {
  public:
    using Function = std::function<void(Args...)>;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Connection connect(Function fn) { return attach(std::move(fn), nullptr); }
    // The same, skipped from the moment `owner` is destroyed.
    [[nodiscard]] Connection connect(const Tracked& owner, Function fn) {
        return attach(std::move(fn), &owner);
    }

    // Subscribers that would be called now.
    std::size_t size() const noexcept {
        std::size_t n = 0;
        for (const auto& e : state_->entries)
            n += e->usable() ? 1 : 0;
        return n;
    }

    // Calls every subscriber connected when the call starts and still connected when its
    // turn comes.
    void operator()(const Args&... args) const {
        const std::vector<std::shared_ptr<Entry>> snapshot = state_->entries;
        for (const std::shared_ptr<Entry>& e : snapshot) {
            if (e->usable())
                e->fn(args...);
        }
    }

  private:
    using Entry = detail::Connected<Function>;
    struct State {
        std::vector<std::shared_ptr<Entry>> entries;
    };

    class SignalLink final : public detail::Link {
      public:
        SignalLink(std::weak_ptr<State> state, std::weak_ptr<Entry> entry)
            : state_(std::move(state)), entry_(std::move(entry)) {}
        void cut() noexcept override {
            const std::shared_ptr<Entry> e = entry_.lock();
            if (!e)
                return;
            e->cut = true;
            if (const std::shared_ptr<State> s = state_.lock())
                std::erase(s->entries, e);
        }
        bool live() const noexcept override {
            const std::shared_ptr<Entry> e = entry_.lock();
            return !state_.expired() && e && e->usable();
        }

      private:
        std::weak_ptr<State> state_;
        std::weak_ptr<Entry> entry_;
    };

    Connection attach(Function fn, const Tracked* owner) {
        auto entry = std::make_shared<Entry>();
        entry->fn = std::move(fn);
        if (owner != nullptr) {
            entry->tied = true;
            entry->owner = owner->life_block();
        }
        state_->entries.push_back(entry);
        return Connection(std::make_unique<SignalLink>(state_, entry));
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace engine
