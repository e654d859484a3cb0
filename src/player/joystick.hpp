#pragma once
// The battle screen's drag joystick: a finger's drag inside the control's rectangle becomes
// a 2D vector of length at most 1 (the raw axis, in half-sizes of the control), a knob
// follows the finger, and the value-change event carries the axis after a dead zone and an
// output curve. When the finger lifts the axis springs back to zero after the frame.
//
// While a drag lasts the event is raised every frame, so a finger held still keeps its
// listener supplied; it is raised once per frame at most (the begin-drag and drag handlers
// raise it themselves and the frame step then keeps quiet).
//
// Main thread only; every entry point is a UI event or a frame step.

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"

namespace player {

// The value-change event: one 2D vector.
using JoystickMoveEvent = engine::Signal<engine::Vector2>;

class Joystick : public engine::Component,
                 public engine::BeginDragHandler,
                 public engine::EndDragHandler,
                 public engine::DragHandler {
  public:
    // Scene data.
    engine::AnimationCurve outputCurve{engine::Keyframe{0.0f, 0.0f, 1.0f, 1.0f},
                                       engine::Keyframe{1.0f, 1.0f, 1.0f, 1.0f}};
    JoystickMoveEvent OnValueChange;

    // The output: zero inside the dead zone; outside it the axis's direction at the length
    // the curve gives for the axis's length (with the default curve, the axis itself).
    engine::Vector2 JoystickAxis() const;
    void SetJoystickAxis(engine::Vector2 value) { SetAxis(value); }

    engine::Graphic* JoystickGraphic() const { return _joystickGraphic.get(); }
    void SetJoystickGraphic(engine::Graphic* graphic);
    float DeadZone() const { return _deadZone; }
    void SetDeadZone(float dead_zone) { _deadZone = dead_zone; }
    // Kept for the scene; nothing reads it.
    float Spring() const { return _spring; }
    void SetSpring(float spring) { _spring = spring; }
    // The control's own rectangle, cached on first use (nullptr when the object has none).
    engine::RectTransform* rectTransform();

    // The raw axis, scaled down to length 1 when longer; raises the event (unless it was
    // already raised this frame) and redraws the knob.
    void SetAxis(engine::Vector2 value);
    engine::Vector2 raw_axis() const { return _axis; }
    bool is_dragging() const { return _isDragging; }
    // The knob at the raw axis, in half the larger side of the control.
    void UpdateJoystickGraphic();

    void on_begin_drag(const engine::PointerEvent& event) override;
    void on_drag(const engine::PointerEvent& event) override;
    void on_end_drag(const engine::PointerEvent& event) override;
    // Ends the drag; scene data may bind it.
    void OnDeselect();
    // Moves the control's rectangle to the pointer.
    void SetPos();

    void update() override;
    void late_update() override;

  private:
    // The control's half width and height.
    engine::Vector2 half_size();
    // `local` in half-sizes of the control; a zero-size side gives 0 on that axis.
    engine::Vector2 in_half_sizes(engine::Vector2 local);
    void raise();

    engine::Ref<engine::Graphic> _joystickGraphic;
    engine::Vector2 _axis{0.0f, 0.0f};
    float _spring = 25.0f;
    float _deadZone = 0.1f;
    engine::Ref<engine::RectTransform> _rectTransform;
    bool _isDragging = false;
    bool dontCallEvent = false;
};

}  // namespace player
