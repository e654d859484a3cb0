/*
 * Each late update places the camera behind its target: it works out a yaw from the base angle,
 * steps back along it by the distance, eases the height and then looks at the target. The base
 * angle and height are read anew each time, so a change from outside shows on the next late
 * update. Without a target the camera stays where it is.
 */
#include "world/cam_follow.hpp"

#include "engine/current.hpp"
#include "engine/log.hpp"
#include "engine/math_transform.hpp"
#include "engine/time.hpp"

namespace world {

engine::Ref<CamFollow> CamFollow::current;

void CamFollow::awake() {
    engine::claim_current(current, this, engine::LogLevel::error, "Not Single camFollow");
}

void CamFollow::follow(engine::Object& camera, engine::Transform& followed) {
    if (CamFollow* follow = camera.get_component<CamFollow>())
        follow->target = followed;
}

float CamFollow::yaw_offset(float target_yaw, float base) {
    // Wraps the difference so the swing takes the short way round: target 10 and base 350 give 20,
    // target 350 and base 10 give 340 and then -20.
    float d = engine::repeat(target_yaw - base, 360.0f);
    if (d > 180.0f)
        d -= 360.0f;
    return d;
}

void CamFollow::late_update() {
    const engine::Transform* followed = target.get();
    if (followed == nullptr)
        return;
    const float dt = engine::time().delta_time();
    const float target_yaw = engine::euler_angles(*followed).y;
    // The swing starts from the base angle each frame and does not build up, so with a damping of
    // 0 the yaw equals lookAtAngle.
    const float yaw =
        lookAtAngle + yaw_offset(target_yaw, lookAtAngle) * engine::clamp01(rotationDamping * dt);

    const engine::Vector3 aim = followed->position();
    const float h0 = transform().position().y;
    engine::Vector3 place =
        aim - engine::rotate(engine::euler(0.0f, yaw, 0.0f), engine::axis_forward) * distance;
    // Only the height is eased, from where the camera stands now; x and z follow at once. With a
    // damping of 2 and a 0.02 s frame it covers 4% of the gap.
    place.y = h0 + (aim.y + height - h0) * engine::clamp01(heightDamping * dt);
    transform().set_position(place);
    engine::look_at(transform(), aim);
}

void BillBoard::late_update() {
    if (const engine::Camera* cam = engine::Camera::main())
        transform().set_rotation(cam->transform().rotation());
}

void GraphicSettingOption::start() {
    if (engine::BloomEffect* e = Bloom.get())
        e->set_enabled(true);
    if (engine::AntialiasingEffect* e = Antial.get())
        e->set_enabled(true);
    if (engine::DepthOfFieldEffect* e = depth.get())
        e->set_enabled(true);
}

}  // namespace world
