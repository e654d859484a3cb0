/*
 * Drag handlers convert the pointer position to half-sizes of the control and pass it to SetAxis,
 * which stores it, raises the event and moves the knob. The drag flag and dontCallEvent link these
 * handlers to the frame steps: update repeats the event for a finger held still, and late_update
 * recentres a released stick and rearms the event for the next frame.
 */
#include "player/joystick.hpp"

#include <algorithm>

#include "engine/input.hpp"

namespace player {

namespace {
// Below this squared length the axis counts as back at the centre.
constexpr float kRestSquared = 1e-10f;
}  // namespace

engine::RectTransform* Joystick::rectTransform() {
    if (!_rectTransform)
        _rectTransform = get_component<engine::RectTransform>();
    return _rectTransform.get();
}

engine::Vector2 Joystick::half_size() {
    const engine::RectTransform* rect = rectTransform();
    const engine::Vector2 size = rect != nullptr ? rect->size_delta() : engine::Vector2(0.0f);
    return size * 0.5f;
}

engine::Vector2 Joystick::in_half_sizes(engine::Vector2 local) {
    const engine::Vector2 half = half_size();
    engine::Vector2 out(half.x != 0.0f ? local.x / half.x : 0.0f,
                        half.y != 0.0f ? local.y / half.y : 0.0f);
    // A tiny but nonzero half size can overflow the division, which the zero checks above do not
    // catch.
    if (!engine::is_finite(out.x))
        out.x = 0.0f;
    if (!engine::is_finite(out.y))
        out.y = 0.0f;
    return out;
}

engine::Vector2 Joystick::JoystickAxis() const {
    // The curve maps the length; the direction stays the axis's own, so that the default
    // curve gives the axis itself.
    const float length = engine::length(_axis);
    // A length equal to the dead zone still gives zero. Nothing is rescaled past it: axis (0.3,
    // 0.4) has length 0.5, and the default curve returns it unchanged.
    if (!(length > _deadZone))
        return engine::Vector2(0.0f);
    return engine::normalized(_axis) * outputCurve.evaluate(length);
}

void Joystick::SetJoystickGraphic(engine::Graphic* graphic) {
    _joystickGraphic = graphic;
    UpdateJoystickGraphic();
}

void Joystick::raise() {
    OnValueChange.invoke(JoystickAxis());
}

void Joystick::SetAxis(engine::Vector2 value) {
    // A non-finite value leaves the previous axis in place and raises nothing.
    if (!engine::is_finite(value))
        return;
    // Only the length is limited, so the direction survives: (3, 4) becomes (0.6, 0.8).
    if (engine::sqr_length(value) > 1.0f)
        value /= engine::length(value);
    _axis = value;
    if (!dontCallEvent)
        raise();
    UpdateJoystickGraphic();
}

void Joystick::UpdateJoystickGraphic() {
    engine::Graphic* knob = _joystickGraphic.get();
    if (knob == nullptr)
        return;
    const engine::Vector2 half = half_size();
    // One scale serves both directions, so a 200 by 100 control moves the knob up to 100 units
    // either way.
    const float m = std::max(half.x, half.y);
    knob->transform().set_local_position(engine::Vector3(_axis.x * m, _axis.y * m, 0.0f));
}

void Joystick::on_begin_drag(const engine::PointerEvent& event) {
    if (!is_active_and_enabled())
        return;
    if (engine::EventSystem* events = engine::EventSystem::current())
        events->set_selected(&object(), event);
    const engine::Vector3 p = transform().inverse_transform_point(
        engine::Vector3(event.position.x, event.position.y, 0.0f));
    SetAxis(in_half_sizes(engine::Vector2(p.x, p.y)));
    _isDragging = true;
    dontCallEvent = true;
}

void Joystick::on_drag(const engine::PointerEvent& event) {
    engine::Vector2 local(0.0f);
    const engine::RectTransform* rect = rectTransform();
    if (rect == nullptr ||
        !engine::screen_point_to_local_point_in_rectangle(*rect, event.position, local)) {
        // A failed conversion recentres the axis, though the drag goes on.
        local = engine::Vector2(0.0f);
    }
    SetAxis(in_half_sizes(local));
    // Set after SetAxis, so the frame's first drag raises the event and later ones only move the
    // axis and knob.
    dontCallEvent = true;
}

void Joystick::on_end_drag(const engine::PointerEvent& /*event*/) {
    _isDragging = false;
}

void Joystick::OnDeselect() {
    _isDragging = false;
}

void Joystick::SetPos() {
    const engine::Vector2 pointer = engine::input().pointer_position();
    const engine::Vector3 here = transform().position();
    transform().set_position(engine::Vector3(pointer.x, pointer.y, here.z));
}

void Joystick::update() {
    if (_isDragging && !dontCallEvent)
        raise();
}

void Joystick::late_update() {
    // The threshold keeps a resting stick from setting zero again every frame.
    if (!_isDragging && engine::sqr_length(_axis) >= kRestSquared)
        SetAxis(engine::Vector2(0.0f));
    dontCallEvent = false;
}

}  // namespace player
