#pragma once
// A control that reports its own press and release: the pointer going down on it, and the
// release of that press wherever the pointer is by then. The battle screen binds the
// joystick's and the run button's press and release through it.

#include "engine/object.hpp"
#include "engine/ui.hpp"

namespace player {

class PressRelay : public engine::Component,
                   public engine::PointerDownHandler,
                   public engine::PointerUpHandler {
  public:
    engine::Signal<>& on_press() { return on_press_; }
    engine::Signal<>& on_release() { return on_release_; }
    bool pressed() const { return pressed_; }

    void on_pointer_down(const engine::PointerEvent& event) override;
    void on_pointer_up(const engine::PointerEvent& event) override;

  private:
    engine::Signal<> on_press_;
    engine::Signal<> on_release_;
    bool pressed_ = false;
};

}  // namespace player
