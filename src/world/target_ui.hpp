#pragma once
// The panel and floor marker of the local player's current target. The marker stands under
// the target and feeds the panel; both are hidden whenever the local player has no target.

#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"

namespace world {

class NetworkObj;

class TargetUI : public engine::Component {
  public:
    engine::Ref<NetworkObj> Target;
    engine::Ref<engine::Slider> HpSlider;
    engine::Ref<engine::Text> HpText;
    engine::Ref<engine::Text> TargetName;
    engine::Ref<engine::Text> LevelText;

    // Shows the panel for a unit; nothing for a missing one.
    void SetTarget(NetworkObj* target);
    void fixed_update() override;
};

class TargetFloor : public engine::Component {
  public:
    // The marker's height above the target's position.
    static constexpr float kLift = 0.15f;

    engine::Ref<engine::Transform> target;
    engine::Ref<TargetUI> targetUI;

    void update() override;
};

}  // namespace world
