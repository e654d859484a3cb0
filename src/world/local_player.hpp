#pragma once
// The local player's unit as the battle world knows it: the one NetworkObj whose SN is the
// player's own, with the hunger gauge (the "Mana" names) and the warmth gauge (the "Cold"
// names; a higher value is warmer) and their maxima, the experience within the level, the
// play zone's out-of-field flag, what the player wears, and the on-screen controls the unit
// registry forwards.
//
// What the local player does with them (the survival tick, movement, attacks, experience
// and levels) is MyPlayer's, on the floor above; the registry adds it to the player's body
// through its local_player_factory. Main thread only.

#include <cstdint>

#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "world/charactor_equip.hpp"
#include "world/network_obj.hpp"

namespace world {

class LocalPlayer : public NetworkObj {
  public:
    std::int32_t m_Exp = 0;
    std::int32_t m_Mana = 0;
    std::int32_t m_maxMana = 0;
    std::int32_t m_Cold = 0;
    std::int32_t m_MaxCold = 0;
    // Set by the play-zone check when the player stands outside; cleared by the next tick.
    bool IsOutField = false;
    // The equipment of the same character object, taken as the local player's at start.
    engine::Ref<CharactorEquip> myEquip;

    std::int32_t GetMana() const { return m_Mana; }
    std::int32_t GetMaxmana() const { return m_maxMana; }
    std::int32_t GetCold() const { return m_Cold; }
    std::int32_t GetMaxCol() const { return m_MaxCold; }
    // The number worn in an equipment slot (kWeaponSlot ...); 0 without equipment.
    std::uint8_t worn(int slot) const {
        const CharactorEquip* equipment = myEquip.get();
        return equipment != nullptr ? equipment->GetItemInfo(slot) : 0;
    }

    // The on-screen controls.
    virtual void RunBegin() = 0;
    virtual void RunEnd() = 0;
    // Targets the nearest enemy.
    virtual void AttackClick() = 0;
    // The stick is pressed / released.
    virtual void MoveBegin() = 0;
    virtual void MoveEnd() = 0;
    virtual void JoyStickMove(engine::Vector2 _direction) = 0;
};

}  // namespace world
