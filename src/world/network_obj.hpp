#pragma once
// A unit whose existence the battle server decides: a monster, a player (the local one is a
// LocalPlayer, derived from this), a world resource or a player-built object. It holds the
// unit's SN, kind, level and target, walks towards the positions the server reports, runs
// the monsters' leash, chase and attack stance, drives the "Run" and "Atk" animation
// parameters and the turning of moving units, counts down the removal of a player the
// server reported as gone, and provides the hit moment of an attack animation.

#include <cstdint>

#include "engine/animator.hpp"
#include "engine/math.hpp"
#include "engine/navigation.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/routine.hpp"

namespace world {

class ObjectState;

// The animation parameters every unit's animator has, by id (resolved once): int
// "AnimState" (0 none, 1 normal attack, 2 skill), bools "Atk" and "Run", triggers "Die" and
// "hit".
struct UnitAnimParameters {
    engine::AnimatorParameterId AnimState = engine::animator_parameter_id("AnimState");
    engine::AnimatorParameterId Atk = engine::animator_parameter_id("Atk");
    engine::AnimatorParameterId Run = engine::animator_parameter_id("Run");
    engine::AnimatorParameterId Die = engine::animator_parameter_id("Die");
    engine::AnimatorParameterId hit = engine::animator_parameter_id("hit");
};
// Inline: every unit reads it several times per frame.
inline const UnitAnimParameters& unit_anim_parameters() {
    static const UnitAnimParameters ids;
    return ids;
}

class NetworkObj : public engine::Component {
  public:
    // What the frame reads of every unit comes first, so that it lies in few cache lines.
    bool DeadMode = false;
    // 0 monster, 1 player, 2 world resource, 3 player-built object; the template's value
    // until the registry sets it.
    std::int32_t ObjType = -1;
    float Destroytimer = 0.0f;

  private:
    friend class BattleManager;
    // Read through GetSN; written only through SetSN and by the registry, so that the
    // registry's index always names the unit's own SN.
    std::int32_t m_SN = 0;

  public:
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::NavMeshAgent> m_Nav;
    engine::Ref<ObjectState> objstate;
    engine::Vector3 originPos{0.0f};
    float originSpeed = 0.0f;
    engine::Vector3 vMoveDir{0.0f};

  private:
    // The turning state of the frame (see turn and face).
    engine::Vector3 turn_dir_{0.0f};
    engine::Quaternion turn_goal_{1.0f, 0.0f, 0.0f, 0.0f};
    // The rotation the unit had when it was last found facing turn_goal_.
    engine::Quaternion settled_{0.0f, 0.0f, 0.0f, 0.0f};
    engine::Vector3 face_dir_{0.0f};
    engine::Quaternion faced_{0.0f, 0.0f, 0.0f, 0.0f};

  public:
    std::int32_t m_Level = 1;
    std::int32_t m_targetSn = -1;
    float speed = 3.0f;
    float direction = 3.0f;
    float TargetDistance = 0.0f;
    float movingtimer = 0.0f;

    void awake() override;
    // The per-frame step; the local player replaces it with its own and calls FrameUpdate
    // itself.
    void update() override;
    // What FrameUpdate reads elsewhere: the own and the target's transform, the agent, the
    // animator and the hit-point component.
    void read_ahead() const noexcept override;

    std::int32_t GetSN() const { return m_SN; }
    void SetSN(std::int32_t sn);
    std::int32_t GetTargetSN() const { return m_targetSn; }

    // Stores the target SN; any value but -1 starts a lookup of it (now, 1 s and 2 s later)
    // that sets `target` once the registry knows the unit.
    void SetTargetsn(std::int32_t sn);
    void SetAtkAnim(std::int32_t iIndex);
    // Walks towards the reported x and z (not for world objects or the own SN).
    void PosMove(engine::Vector3 pos);
    void TargetMove();
    void AttackMode();
    void DestroyMeStart();
    void DestroyMeCancel();
    void FrameUpdate();
    // Drops the target and tells the server (ATTACKSTART_REQ -1); nothing without one.
    void Targetnull();
    // The nearest unit tagged "Enemy" closer than 30 becomes the target (ATTACKSTART_REQ).
    void FindEnemy();
    // The hit moment of an attack animation: schedules the target's hit presentation.
    virtual void aniAttack(float timedelay, std::uint8_t Index);

    // The unit component of the current target, or nullptr.
    NetworkObj* target_unit() const;

    static constexpr float kLeashDistance = 15.0f;
    static constexpr float kChaseDistance = 10.0f;
    static constexpr float kEnemySearchDistance = 30.0f;
    static constexpr float kRemovalSeconds = 5.0f;

  private:
    engine::Routine findLoop();
    // Turns towards vMoveDir. The goal is computed again only when the direction changed,
    // and nothing is computed while the unit still faces the goal it reached.
    void turn(engine::Transform& self, float dt);
    // Faces the flat direction `look` (the attack stance); skipped while neither the
    // direction nor the rotation changed since the last time.
    void face(engine::Transform& self, engine::Vector3 look);

    // The hit-point and unit components of the target `t`, looked up once per target: a
    // look-up by type reads every component of the target, and every attack asks again.
    ObjectState* target_state(engine::Transform& t);
    NetworkObj* target_net(engine::Transform& t);
    void parts_for(engine::Transform& t);
    engine::Ref<engine::Transform> parts_of_;
    engine::Ref<ObjectState> target_state_;
    engine::Ref<NetworkObj> target_net_;
};

// Behaviour of an attack state: on entry it gives the unit on the animator's object its hit
// moment after `Delay` seconds, with the attack kind in "AnimState", and puts "AnimState"
// back to 0 (also on exit).
class AnimAttack : public engine::StateMachineBehaviour {
  public:
    float Delay = 0.0f;

    void on_state_enter(engine::Animator& animator,
                        const engine::AnimatorStateInfo& state) override;
    void on_state_exit(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
    bool updates() const override { return false; }

    // A factory for a state's behaviour list.
    static engine::StateBehaviourFactory factory(float delay);
};

}  // namespace world
