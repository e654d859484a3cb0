/*
 * Turns the pointer callbacks of a slot widget into three signals, with the release signal fed by
 * both pointer-up and drop.
 */
#include "items/slot_pointer.hpp"

namespace items {

void SlotPointer::on_pointer_down(const engine::PointerEvent& /*event*/) {
    on_press_.invoke();
}

void SlotPointer::on_pointer_up(const engine::PointerEvent& event) {
    const auto* over =
        engine::find_event_handler<engine::PointerUpHandler>(event.current_raycast.get());
    // An up event that resolves to another handler, or to none, sends no release from here.
    if (over == this)
        on_release_.invoke();
}

void SlotPointer::on_pointer_click(const engine::PointerEvent& /*event*/) {
    on_tap_.invoke();
}

void SlotPointer::on_drag(const engine::PointerEvent& /*event*/) {}

void SlotPointer::on_drop(const engine::PointerEvent& /*event*/) {
    on_release_.invoke();
}

}  // namespace items
