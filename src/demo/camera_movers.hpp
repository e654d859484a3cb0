#pragma once
// The demonstration scene's two camera movers: Blue_CameraControll eases its camera toward
// an object plus an offset; CameraScroll slides its camera along its own left axis at the
// speed the slider sets and starts over at x 0 once it has passed x 112.

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"

namespace demo {

class Blue_CameraControll : public engine::Component {
  public:
    // The object followed.
    engine::Ref<engine::Object> new_Position;
    // Its transform, and the camera's own (taken when it starts).
    engine::Ref<engine::Transform> from_iniPos;
    engine::Ref<engine::Transform> to_iniPos;
    engine::Vector3 offset_Vector{0.0f};
    // The share of the remaining way covered each frame, limited to 0 to 1.
    float smooth_speed = 0.125f;

    void start() override;
    void update() override;
};

class CameraScroll : public engine::Component {
  public:
    // Past this world x the camera starts over at x 0.
    static constexpr float kWrapX = 112.0f;

    engine::Ref<engine::Slider> speedSlider;
    // World units per second.
    float moveSpeed = 0.5f;

    void start() override;
    void update() override;
    // Takes the slider's value as the speed.
    void ChangeSpeed();
};

}  // namespace demo
