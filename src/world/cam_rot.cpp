/*
 * Pointer drags become changes to the current follow camera's base yaw and height. Each drag event
 * applies the movement since the stored position and then stores its own, so beginning a drag must
 * reset that position or the first step would include the jump from the previous drag.
 */
#include "world/cam_rot.hpp"

#include "world/cam_follow.hpp"

namespace world {

void CamRotUI::on_drag(const engine::PointerEvent& event) {
    const engine::Vector2 p = event.position;
    // A non-finite position would otherwise spread into the angle and the stored position, and
    // spoil later drags too.
    if (!engine::is_finite(p))
        return;
    if (CamFollow* follow = CamFollow::current.get()) {
        follow->lookAtAngle += (p.x - m_vPrePos.x) * kYawPerPixel;
        // Ten pixels up change the height by -1.2, so 2.5 becomes 1.3; ten more stop at 1.
        follow->height = engine::clamp(follow->height + (p.y - m_vPrePos.y) * kHeightPerPixel,
                                       CamFollow::kMinHeight, CamFollow::kMaxHeight);
    }
    // Stored even without a camera, so one that appears during a drag does not receive the whole
    // distance at once.
    m_vPrePos = engine::Vector3(p.x, p.y, 0.0f);
}

void CamRotUI::on_begin_drag(const engine::PointerEvent& event) {
    if (engine::is_finite(event.position))
        m_vPrePos = engine::Vector3(event.position.x, event.position.y, 0.0f);
}

void CamRotUI::on_end_drag(const engine::PointerEvent& event) {
    if (engine::is_finite(event.position))
        m_vPrePos = engine::Vector3(event.position.x, event.position.y, 0.0f);
}

}  // namespace world
