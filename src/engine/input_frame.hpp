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
#include <vector>

#include "engine/ref.hpp"

namespace engine {

void install_frame_passes();

// The components of one kind that take part in a pass: added when enabled, removed when
// disabled; entries whose component died are skipped and dropped.
template <class T>
class LiveList {
  public:
    void add(T* item) {
        remove(item);
        items_.emplace_back(item);
    }
    void remove(T* item) {
        std::erase_if(items_, [item](const Ref<T>& r) { return !r || r.get() == item; });
    }
    // The live entries now (a copy: a pass may enable and disable while it runs).
    std::vector<Ref<T>> snapshot() const { return items_; }
    const std::vector<Ref<T>>& items() const { return items_; }
    // Calls fn(T&) for each entry that is live, enabled and active when its turn comes.
    template <class Fn>
    void for_each_active(Fn&& fn) const {
        const std::vector<Ref<T>> now = items_;
        for (const Ref<T>& r : now) {
            if (T* t = r.get(); t != nullptr && t->is_active_and_enabled()) {
                fn(*t);
            }
        }
    }
    std::size_t count_active() const {
        return static_cast<std::size_t>(
            std::count_if(items_.begin(), items_.end(),
                          [](const Ref<T>& r) { return r && r->is_active_and_enabled(); }));
    }

  private:
    std::vector<Ref<T>> items_;
};

// Puts the layer's process-wide state back to its start: input, GUI record, render settings, audio
// listener, rewarded video service (a fresh local one), named animator controllers, materials and
// audio clips. Scene objects are the runtime's business (Runtime::reset); the passes stay
// installed.
// Also run by engine::testing::reset_engine() once the passes are installed.
void reset_layer_state();

}  // namespace engine
