#pragma once
// An older character controller that the battle flow does not use: it acts only where scene
// data attaches it to a character. Without a target it walks towards a point three units
// ahead in the camera-relative stick direction and turns the body that way; the Space key
// targets the nearest enemy within 6 units, and with a target each press takes one follow
// step (attack stance within 1.5 units, otherwise a run towards the target).
//
// UIChange is an empty component kept for scene data.

#include "engine/animator.hpp"
#include "engine/math.hpp"
#include "engine/navigation.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"

namespace player {

class Playermovement : public engine::Component {
  public:
    static constexpr float kLookAhead = 3.0f;
    static constexpr float kTurnRate = 11.0f;
    static constexpr float kTargetSearch = 6.0f;
    static constexpr float kAttackReach = 1.5f;

    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::NavMeshAgent> nav;
    engine::Vector2 m_vJoyDir{0.0f, 0.0f};
    engine::Vector3 MoveDir{0.0f};
    engine::Ref<engine::Transform> target;
    engine::Vector3 PrePos{0.0f};

    void awake() override;
    void update() override;

    // The stick is pressed, released, moved.
    void MoveBegin();
    void MoveEnd();
    void JoyStickMove(engine::Vector2 direction);

  private:
    void find_target();
    void follow_step();
};

class UIChange : public engine::Component {
  public:
    void start() override {}
    void update() override {}
};

}  // namespace player
