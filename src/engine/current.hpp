#pragma once
// The one-instance-per-scene pattern: a class keeps `static engine::Ref<X> current`, and its
// wake step claims it. A second live instance leaves the first in place and writes the
// class's own duplicate text; the class then decides whether the rest of its wake runs.
// Because `current` is a Ref it reads empty once its instance is destroyed, so an instance of
// a later scene can take over.

#include <string_view>
#include <type_traits>

#include "engine/log.hpp"
#include "engine/ref.hpp"

namespace engine {

// True when `self` now holds `current` (also when it already did). False, after writing
// `duplicate_text` at `level`, when another live instance holds it.
template <class T>
bool claim_current(Ref<T>& current, std::type_identity_t<T>* self, LogLevel level,
                   std::string_view duplicate_text) {
    if (T* holder = current.get(); holder != nullptr && holder != self) {
        log(level, duplicate_text);
        return false;
    }
    current = Ref<T>(self);
    return true;
}

// Empties `current` when `self` holds it (an on_destroy step may call this; it is not needed
// for correctness, as the handle empties by itself).
template <class T>
void release_current(Ref<T>& current, const std::type_identity_t<T>* self) {
    if (current.get() == self)
        current.reset();
}

}  // namespace engine
