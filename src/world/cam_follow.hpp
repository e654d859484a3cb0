#pragma once
// How the battle is seen. CamFollow keeps the main camera behind its target (the local
// player, which the unit registry hands to the follow camera on its camera object) at a base
// yaw and a height that the drag area changes;
// BillBoard turns name plates and hit-point bars to face the camera; GraphicSettingOption
// switches the camera's full-screen effects on.

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/render.hpp"

namespace world {

class CamFollow : public engine::Component {
  public:
    static engine::Ref<CamFollow> current;

    static constexpr float kMinHeight = 1.0f;
    static constexpr float kMaxHeight = 6.0f;

    engine::Ref<engine::Transform> target;
    // Horizontal distance behind the target.
    float distance = 2.75f;
    // Height above the target.
    float height = 2.5f;
    float heightDamping = 2.0f;
    // How far the yaw swings toward the target's facing (0: never).
    float rotationDamping = 0.0f;
    // The camera's base yaw in degrees.
    float lookAtAngle = 0.0f;

    void awake() override;
    void late_update() override;

    // The follow camera on `camera`, when it has one, follows `followed`.
    static void follow(engine::Object& camera, engine::Transform& followed);

    // The target's yaw taken relative to `base`, in -180 to 180.
    static float yaw_offset(float target_yaw, float base);
};

// Turns its object to the main camera's rotation after every frame's updates.
class BillBoard : public engine::Component {
  public:
    void late_update() override;
};

// Switches the camera's bloom, antialiasing and depth-of-field effects on when it starts.
class GraphicSettingOption : public engine::Component {
  public:
    engine::Ref<engine::BloomEffect> Bloom;
    engine::Ref<engine::AntialiasingEffect> Antial;
    engine::Ref<engine::DepthOfFieldEffect> depth;

    void start() override;
};

}  // namespace world
