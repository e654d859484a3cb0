/*
 * The panel destroys its own object at start when the stored tutorial step is 3 or more; with
 * nothing stored, the default 0 keeps it.
 */
#include "world/key_tuto.hpp"

#include "engine/prefs.hpp"
#include "engine/runtime.hpp"

namespace world {

void KeyTuto::start() {
    if (engine::prefs().get_int("Tuto", 0) >= kTutorialDone)
        engine::destroy(object());
}

}  // namespace world
