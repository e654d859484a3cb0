#pragma once
// The layer's passes in the runtime's frame, the lists of components they walk, and the
// reset of the layer's process-wide state.
//
// Input phase: the input queue is applied, the UI event system replays the pointer, the
// rewarded video service delivers due callbacks, and the immediate-mode GUI pass runs.
// Navigation phase: navigation agents move. Animation phase: animators step.
//
// The passes are installed on engine::runtime() once, the first time any of the layer's
// services or components is used; install_frame_passes() may also be called directly (the
// front end does so before its first frame).

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/ref.hpp"

namespace engine {

void install_frame_passes();

// The components of one kind that take part in a pass: added when enabled, removed when
// disabled; entries whose component died are skipped and dropped. Adding and removing cost
// a constant time: a removal leaves a hole that a later compaction closes, so the order of
// the rest (the order of their enabling) stays.
template <class T>
class LiveList {
  public:
    // A component enabled again goes to the end.
    void add(T* item) {
        remove(item);
        index_[item] = items_.size();
        items_.emplace_back(item);
    }
    void remove(T* item) {
        const auto it = index_.find(item);
        if (it == index_.end())
            return;
        items_[it->second].reset();
        index_.erase(it);
        ++holes_;
        compact_if_sparse();
    }
    // The entries now, holes and dead ones included (they read empty).
    std::vector<Ref<T>> snapshot() const { return items_; }
    const std::vector<Ref<T>>& items() const { return items_; }
    // Calls fn(T&) for each entry that is live, enabled and active when its turn comes.
    // Entries added meanwhile wait for the next pass; the list is not copied.
    template <class Fn>
    void for_each_active(Fn&& fn) {
        for_each_active(std::forward<Fn>(fn), [](const T&) {});
    }
    // The same, calling ahead(T&) a few entries before an entry's turn, to ask for memory
    // it will read elsewhere (its own has been asked for by then).
    template <class Fn, class Ahead>
    void for_each_active(Fn&& fn, Ahead&& ahead) {
        ++walking_;
        const std::size_t n = items_.size();
        for (std::size_t i = 0; i < n; ++i) {
            // The components lie scattered over the heap: ask a few entries ahead.
            if (i + kPrefetchAhead < n)
                items_[i + kPrefetchAhead].prefetch(kPrefetchBytes);
            if (i + kAheadTurns < n) {
                if (const T* soon = items_[i + kAheadTurns].get())
                    ahead(*soon);
            }
            if (T* t = items_[i].get(); t != nullptr && t->is_active_and_enabled()) {
                fn(*t);
            }
        }
        --walking_;
        compact_if_sparse();
    }
    std::size_t count_active() const {
        return static_cast<std::size_t>(
            std::count_if(items_.begin(), items_.end(),
                          [](const Ref<T>& r) { return r && r->is_active_and_enabled(); }));
    }

  private:
    static constexpr std::size_t kPrefetchAhead = 8;
    static constexpr std::size_t kAheadTurns = 4;
    // A pass reads a component's first few cache lines (its state lies there).
    static constexpr std::size_t kPrefetchBytes = std::min<std::size_t>(sizeof(T), 256);

    void compact_if_sparse() {
        if (walking_ > 0 || holes_ * 2 <= items_.size())
            return;
        std::erase_if(items_, [](const Ref<T>& r) { return !r; });
        index_.clear();
        for (std::size_t i = 0; i < items_.size(); ++i)
            index_[items_[i].get()] = i;
        holes_ = 0;
    }

    std::vector<Ref<T>> items_;
    std::unordered_map<const T*, std::size_t> index_;
    std::size_t holes_ = 0;
    int walking_ = 0;
};

// Puts the layer's process-wide state back to its start: input, GUI record, render settings, audio
// listener, rewarded video service (a fresh local one), named animator controllers, materials and
// audio clips. Scene objects are the runtime's business (Runtime::reset); the passes stay
// installed.
// Also run by engine::testing::reset_engine() once the passes are installed.
void reset_layer_state();

}  // namespace engine
