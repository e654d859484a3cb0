#pragma once
// The HUD's camera drag area: dragging sideways turns the follow camera's base yaw, dragging
// up lowers it and down raises it (kept within 1 to 6 above the player).

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/ui.hpp"

namespace world {

class CamRotUI : public engine::Component,
                 public engine::DragHandler,
                 public engine::BeginDragHandler,
                 public engine::EndDragHandler {
  public:
    // Degrees of yaw per pixel dragged sideways, and height per pixel dragged up.
    static constexpr float kYawPerPixel = 0.28f;
    static constexpr float kHeightPerPixel = -0.12f;

    // The last pointer position in screen pixels (z always 0).
    engine::Vector3 m_vPrePos{0.0f};

    void on_drag(const engine::PointerEvent& event) override;
    void on_begin_drag(const engine::PointerEvent& event) override;
    void on_end_drag(const engine::PointerEvent& event) override;
};

}  // namespace world
