#pragma once
// The local player's unit: the one NetworkObj whose SN is the player's own. This holds what
// the battle world needs of it (its gauges, the run flag, the stick direction and the
// forwarding of the on-screen controls); survival, movement reports and strikes come later.

#include <cstdint>

#include "engine/math.hpp"
#include "world/network_obj.hpp"

namespace world {

class MyPlayer : public NetworkObj {
  public:
    bool IsRuning = false;
    std::int32_t m_Exp = 0;
    std::int32_t m_Mana = 0;
    std::int32_t m_maxMana = 0;
    std::int32_t m_Cold = 0;
    std::int32_t m_MaxCold = 0;
    engine::Vector2 m_vJoyDir{0.0f, 0.0f};
    bool IsmoveEnd = false;

    void on_enable() override;
    void update() override;

    std::int32_t GetMana() const { return m_Mana; }
    std::int32_t GetMaxmana() const { return m_maxMana; }
    std::int32_t GetCold() const { return m_Cold; }
    std::int32_t GetMaxCol() const { return m_MaxCold; }
    // Add a signed amount, clamped to 0 ... maximum.
    void SetMana(std::int32_t mana);
    void SetCold(std::int32_t Cold);
    void SetMaxMana();
    void SetMaxCol();
    // Both maxima again; with `full` both gauges filled.
    void ManaSetting(bool full);

    void RunBegin() { IsRuning = true; }
    void RunEnd() { IsRuning = false; }
    // Targets the nearest enemy.
    void AttackClick();
    void MoveBegin();
    void MoveEnd();
    void JoyStickMove(engine::Vector2 _direction);

    void aniAttack(float timedelay, std::uint8_t Index) override;

    // Both maxima without a character sheet (base stats of 1): 1 x 7 + 30 and 1 x 7 + 90.
    static constexpr std::int32_t kBaseMaxMana = 37;
    static constexpr std::int32_t kBaseMaxCold = 97;

  private:
    static std::int32_t clamped(std::int64_t value, std::int32_t max);
};

}  // namespace world
