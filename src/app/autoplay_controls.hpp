#pragma once
// What the self-playing client uses to act as a player would: the scene's objects on view,
// their buttons pressed as the pointer would press them, and the lobby's counters as shown.
// Main thread only.

#include <cstdint>
#include <string_view>

#include "engine/object.hpp"

namespace app {

// An object of the scene by name, when it is on view.
engine::Object* on_view(std::string_view name);
// Presses the button on `o`; false when there is none to press.
bool press(engine::Object* o);
// Presses the button `child` of `window`.
bool press_in(engine::Object& window, std::string_view child);
// The silver (or the gold) the lobby's counter shows; 0 without a lobby.
std::int64_t counter_shown(bool gold);

}  // namespace app
