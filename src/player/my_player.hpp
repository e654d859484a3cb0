#pragma once
// The local player's unit: the one NetworkObj whose SN is the player's own, and the hub of
// everything the local player does in a battle.
//
// Survival: the hunger gauge (the "Mana" names) and the warmth gauge (the "Cold" names; a
// higher value is warmer) with their maxima from the character sheet, drained and refilled
// by a six-second tick that also asks the server to heal or hurt the player; running, which
// costs both gauges; experience with its curve and the level-ups; the low-health flag "dead"
// in the store, checked twice a second (my_player.cpp).
//
// Movement and fighting (my_player_moves.cpp): the stick's vector turned into a
// camera-relative walk one unit ahead, the movement reports (at most one per 0.3 s while the
// stick is held, one per second while chasing a target), the strike at an attack animation's
// hit moment with the rules that tie gathering to the right axe, and the once-a-second
// removal of far units.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "engine/connection.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"
#include "world/local_player.hpp"

namespace player {

class MyPlayer;

// The camera-relative move direction of a stick vector: the stick's (x, y) laid on the
// ground (x, 0, y) and turned about the vertical axis so that "up" points along the
// camera's forward seen from above. The length is the stick's length.
class JoystickToEvents {
  public:
    JoystickToEvents() = delete;
    static engine::Vector3 Do(const engine::Transform& camera, engine::Vector2 JoyDir);
    // As Do, with a reference direction in place of the camera's forward.
    static engine::Vector3 DoDir(engine::Vector3 reference, engine::Vector2 JoyDir);
};

// The current registry's local player, when there is one.
MyPlayer* local_player();

class MyPlayer : public world::LocalPlayer {
  public:
    // Adds the local player's component to `body`: the unit registry's local player factory.
    static MyPlayer* add_to(engine::Object& body) { return body.add_component<MyPlayer>(); }

    bool IsRuning = false;
    // The stored "svid", read when the unit is enabled.
    std::int32_t serverIndex = 0;
    // Set by a campfire that found the player in its reach, and whether it feeds too;
    // cleared by the next survival tick.
    bool IsIncampFire = false;
    bool IsIncampFireEat = false;
    float SecondTimer = 0.0f;
    float RunningTimer = 0.0f;

    engine::Vector2 m_vJoyDir{0.0f, 0.0f};
    bool IsmoveEnd = false;
    float ClearuserTimer = 0.0f;
    engine::Vector3 PretransPos{0.0f};
    std::vector<std::int32_t> deleteSnlist;

    // Connects the HUD's experience curve and the character sheet's refresh of the gauge
    // maxima, for as long as this unit lives.
    void awake() override;
    // Both maxima from the current stats with both gauges full, the experience from the
    // sheet, the server index; on server 5 the team report (team 2). A one-game experience
    // boost bought in the lobby is taken for this match (once, whatever becomes of this
    // unit) and cleared in the store.
    void on_enable() override;
    // The equipment of the player's own object is taken as the local player's, the skin
    // reported, the low-health check scheduled and any level-up the stored experience
    // already reaches applied.
    void start() override;
    void update() override;

    // Add a signed amount, clamped to 0 ... maximum.
    void SetMana(std::int32_t mana);
    void SetCold(std::int32_t Cold);
    // Set to a value, clamped to 0 ... maximum.
    void SetMan(std::int64_t value);
    void SetCol(std::int64_t value);
    // The maxima from the current total stats; the gauges keep their values until their
    // next change clamps them.
    void SetMaxMana();
    void SetMaxCol();
    // Both maxima again; with `full` both gauges filled.
    void ManaSetting(bool full);
    // Takes `mana` off the hunger gauge when at least 1 stays; otherwise changes nothing.
    bool SpendMana(std::int32_t mana);

    // The experience that finishes level `iLevel`.
    static std::int32_t GetMaxExp(std::int32_t iLevel);
    // Adds experience with the bought boosts, levels up as often as it reaches, stores the
    // rest. Nothing from a stored level of 99 on.
    void AddExp(std::int32_t Exp);

    void RunBegin() override { IsRuning = true; }
    void RunEnd() override { IsRuning = false; }
    // Targets the nearest enemy.
    void AttackClick() override;
    // The stick is pressed: the target is dropped and stick movement resumes.
    void MoveBegin() override;
    // The stick is released: the target is dropped, the player stops and reports where.
    void MoveEnd() override;
    void JoyStickMove(engine::Vector2 _direction) override;

    // The hit moment: the skill's cost, the gathering rules, the strike report, then the
    // hit presentation on the target.
    void aniAttack(float timedelay, std::uint8_t Index) override;
    // The message that refuses a strike at `unit` with the weapon worn (a world resource
    // the tool cannot gather); 0 when the strike goes through.
    int strike_refusal(const world::NetworkObj& unit) const;
    // Unused attack forms: att() does nothing; testAtt() runs the area strike on every
    // enemy within 2.5 units.
    void att() {}
    void testAtt() { RangeAttack(); }
    void RangeAttack();

    // The low-health flag: "dead" is 1 while the hit points are below half the maximum.
    void DeadLoop();

    // Both maxima without a character sheet (base stats of 1): 1 x 7 + 30 and 1 x 7 + 90.
    static constexpr std::int32_t kBaseMaxMana = 37;
    static constexpr std::int32_t kBaseMaxCold = 97;

    static constexpr float kSurvivalSeconds = 6.0f;
    static constexpr float kRunDrainSeconds = 0.18f;
    static constexpr float kWalkSpeed = 4.0f;
    static constexpr float kRunSpeed = 5.6f;
    static constexpr float kReach = 1.5f;
    static constexpr float kMoveReportSeconds = 0.3f;
    static constexpr float kChaseReportSeconds = 1.0f;
    static constexpr float kCullSeconds = 1.0f;
    static constexpr float kCullDistance = 35.0f;
    static constexpr float kCullPlayerDistance = 21.0f;
    static constexpr float kRangeAttackDistance = 2.5f;
    static constexpr std::int32_t kSkillHunger = 5;
    static constexpr std::int32_t kLastGainingLevel = 98;

    // HUD messages.
    static constexpr int kMsgLevelUp = 398;
    static constexpr int kMsgWrongEquipment = 399;
    static constexpr int kMsgNeedStrongerAxe = 400;
    static constexpr int kMsgFireAndFood = 401;
    static constexpr int kMsgFire = 402;
    static constexpr int kMsgTooCold = 403;
    static constexpr int kMsgHungry = 404;
    static constexpr int kMsgOutField = 405;

  private:
    // A message on the HUD's first line.
    static void show_message(int index);
    static std::int32_t clamped(std::int64_t value, std::int32_t max);
    void survival_tick();
    void running_step(float dt);
    void stick_movement();
    void chase_reports();
    void cull_far_units();

    // The one-game experience boost of this unit's match.
    bool exp_boost_this_game_ = false;
    engine::Connection experience_curve_;
    engine::Connection totals_refresh_;
};

}  // namespace player
