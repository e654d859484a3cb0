/*
 * Moves two kinds of camera once per frame, from references and a speed that start() prepares.
 */
#include "demo/camera_movers.hpp"

#include "engine/time.hpp"

namespace demo {

void Blue_CameraControll::start() {
    if (engine::Object* followed = new_Position.get())
        from_iniPos = followed->transform();
    to_iniPos = transform();
}

void Blue_CameraControll::update() {
    const engine::Transform* followed = from_iniPos.get();
    engine::Transform* camera = to_iniPos.get();
    // The followed transform is looked up in start() alone, so a new_Position set later has no
    // effect here.
    if (followed == nullptr || camera == nullptr)
        return;
    // lerp limits the share to 0 to 1.
    camera->set_position(
        engine::lerp(camera->position(), followed->position() + offset_Vector, smooth_speed));
}

void CameraScroll::start() {
    // Starting does not read the slider: moveSpeed keeps its own value until the slider reports a
    // change or ChangeSpeed() is called.
    if (engine::Slider* slider = speedSlider.get()) {
        slider->on_value_changed().add_listener(engine::Ref<engine::Tracked>(this),
                                                [this](float value) { moveSpeed = value; });
    }
}

void CameraScroll::ChangeSpeed() {
    if (const engine::Slider* slider = speedSlider.get())
        moveSpeed = slider->value();
}

void CameraScroll::update() {
    transform().translate(engine::Vector3(-1.0f, 0.0f, 0.0f) *
                          (engine::time().delta_time() * moveSpeed));
    // The wrap tests world x, while the motion follows the camera's own left, so it is reached
    // when that left points toward positive x.
    const engine::Vector3 p = transform().position();
    if (p.x > kWrapX)
        transform().set_position(engine::Vector3(0.0f, p.y, p.z));
}

}  // namespace demo
