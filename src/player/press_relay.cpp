/*
 * A release is reported only after a press, and pressed() is already updated when either signal
 * fires.
 */
#include "player/press_relay.hpp"

namespace player {

void PressRelay::on_pointer_down(const engine::PointerEvent& /*event*/) {
    pressed_ = true;
    on_press_.invoke();
}

void PressRelay::on_pointer_up(const engine::PointerEvent& /*event*/) {
    if (!pressed_)
        return;
    pressed_ = false;
    on_release_.invoke();
}

}  // namespace player
