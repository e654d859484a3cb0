#pragma once
// Connection points: how a lower folder reaches code of a higher one at run time without
// including it. The lower folder declares a point; the higher one connects a callable and
// keeps the returned Connection for as long as the callable may run.
//
//   Slot<R(Args...)>       one replaceable callable. A new connect replaces the old one
//                          (whose Connection then reads as disconnected). Called with
//                          nothing connected, it does nothing and returns the neutral value
//                          (R{} unless the slot was given another).
//   Signal<Args...>        any number of listeners, called in the order they were added
//                          (the UI controls' events are signals too).
//   Connection             move-only; destroying it, or disconnect(), ends the link.
//
// A link may also be tied to an engine object or component: it is skipped from the moment
// that target is destroyed, before the owner's memory (and its Connection member) goes at
// the end of the frame. So an owner that keeps its Connection as a member is never called
// once it is dead.
//
// Callables may connect, disconnect and replace during a call. Main thread only.

#include <algorithm>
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

    // Connects `fn` in place of whatever was connected (an empty `fn` changes nothing).
    [[nodiscard]] Connection connect(Function fn) {
        return attach(Ref<Tracked>(), false, std::move(fn));
    }
    // The same, skipped from the moment `owner` is destroyed.
    [[nodiscard]] Connection connect(Ref<Tracked> owner, Function fn) {
        return attach(std::move(owner), true, std::move(fn));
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
    struct Entry {
        Ref<Tracked> owner;
        bool owned = false;
        Function fn;

        bool usable() const noexcept { return !owned || owner; }
    };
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

    Connection attach(Ref<Tracked> owner, bool owned, Function fn) {
        // An empty callable connects nothing and leaves what is connected.
        if (!fn)
            return Connection();
        auto entry = std::make_shared<Entry>();
        entry->owner = std::move(owner);
        entry->owned = owned;
        entry->fn = std::move(fn);
        state_->current = entry;
        return Connection(std::make_unique<SlotLink>(state_, entry));
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
    [[no_unique_address]] Neutral neutral_{};
};

// A list of listeners called in the order they were added. A listener added with an owner
// is skipped (and dropped) once the owner is destroyed. A call works on the list as it stood
// when the call began: a listener added or removed by another listener during a call counts
// from the next call, while a listener whose owner dies during the call is skipped at once.
template <class... Args>
class Signal {
  public:
    using Fn = std::function<void(Args...)>;
    using ListenerId = std::uint64_t;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    ListenerId add_listener(Fn fn) { return add(Ref<Tracked>(), false, std::move(fn)); }
    ListenerId add_listener(Ref<Tracked> owner, Fn fn) {
        return add(std::move(owner), true, std::move(fn));
    }
    void remove_listener(ListenerId id) {
        std::erase_if(state_->listeners, [id](const Listener& l) { return l.id == id; });
    }
    void remove_all_listeners() { state_->listeners.clear(); }
    std::size_t listener_count() const { return state_->listeners.size(); }

    // A listener for as long as the returned connection is held.
    [[nodiscard]] Connection connect(Fn fn) { return scoped(add_listener(std::move(fn))); }
    [[nodiscard]] Connection connect(Ref<Tracked> owner, Fn fn) {
        return scoped(add_listener(std::move(owner), std::move(fn)));
    }

    void invoke(Args... args) {
        std::erase_if(state_->listeners, [](const Listener& l) { return l.owned && !l.owner; });
        // A copy: a listener may add or remove listeners while it runs.
        const std::vector<Listener> now = state_->listeners;
        for (const Listener& l : now) {
            if (!l.owned || l.owner) {
                l.fn(args...);
            }
        }
    }

  private:
    struct Listener {
        ListenerId id;
        Ref<Tracked> owner;
        bool owned;
        Fn fn;
    };
    struct State {
        std::vector<Listener> listeners;
        ListenerId next_id = 1;
    };

    class SignalLink final : public detail::Link {
      public:
        SignalLink(std::weak_ptr<State> state, ListenerId id) : state_(std::move(state)), id_(id) {}
        void cut() noexcept override {
            if (const std::shared_ptr<State> s = state_.lock())
                std::erase_if(s->listeners, [this](const Listener& l) { return l.id == id_; });
        }
        bool live() const noexcept override {
            const std::shared_ptr<State> s = state_.lock();
            if (!s)
                return false;
            return std::any_of(s->listeners.begin(), s->listeners.end(), [this](const Listener& l) {
                return l.id == id_ && (!l.owned || l.owner);
            });
        }

      private:
        std::weak_ptr<State> state_;
        ListenerId id_;
    };

    ListenerId add(Ref<Tracked> owner, bool owned, Fn fn) {
        if (!fn) {
            return 0;
        }
        State& s = *state_;
        s.listeners.push_back(Listener{s.next_id, std::move(owner), owned, std::move(fn)});
        return s.next_id++;
    }
    Connection scoped(ListenerId id) {
        if (id == 0)
            return Connection();
        return Connection(std::make_unique<SignalLink>(state_, id));
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace engine
