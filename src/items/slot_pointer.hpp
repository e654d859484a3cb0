#pragma once
// The pointer events of one backpack slot widget, as the slot needs them: the press on it,
// the release over it of a press that began here or on another slot, and the tap (a press
// and release on it). A tap reports press, release and tap, in that order. The scene binds
// the three to the slot's OnKeyDownClick, OnKeyUpClick and OnClick.

#include "engine/connection.hpp"
#include "engine/object.hpp"
#include "engine/ui.hpp"

namespace items {

class SlotPointer : public engine::Component,
                    public engine::PointerDownHandler,
                    public engine::PointerUpHandler,
                    public engine::PointerClickHandler,
                    public engine::DragHandler,
                    public engine::DropHandler {
  public:
    engine::Signal<>& on_press() { return on_press_; }
    engine::Signal<>& on_release() { return on_release_; }
    engine::Signal<>& on_tap() { return on_tap_; }

    void on_pointer_down(const engine::PointerEvent& event) override;
    // The release of this widget's own press counts here only when the finger is lifted over
    // it; over another slot, that slot hears it as a drop.
    void on_pointer_up(const engine::PointerEvent& event) override;
    void on_pointer_click(const engine::PointerEvent& event) override;
    // A press that moves is a drag, so that the slot under the finger hears the drop.
    void on_drag(const engine::PointerEvent& event) override;
    void on_drop(const engine::PointerEvent& event) override;

  private:
    engine::Signal<> on_press_;
    engine::Signal<> on_release_;
    engine::Signal<> on_tap_;
};

}  // namespace items
