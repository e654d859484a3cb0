/*
 * Keeps the local unit's two gauges within 0 and their maxima and turns control events into state
 * or target changes. The maxima come from the character sheet and must be set before the gauges
 * are filled or changed, since they are the upper limit. Targeting, animation and the frame step
 * are left to NetworkObj.
 */
#include "world/my_player.hpp"

#include <algorithm>
#include <cstdint>

#include "record/save_data_mgr.hpp"

#include "world/object_state.hpp"

namespace world {

// Callers add in 64 bits, so a large amount cannot overflow before the limits apply: 30 + (-50) =
// -20 gives 0, and 30 + 50 with a maximum of 37 gives 37.
std::int32_t MyPlayer::clamped(std::int64_t value, std::int32_t max) {
    value = std::max<std::int64_t>(value, 0);
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, max));
}

// Runs on each enable, so a unit that is switched off and on again returns with full gauges.
void MyPlayer::on_enable() {
    ManaSetting(true);
}

void MyPlayer::update() {
    // AttackMode reads this size as the unit's own strike reach, so it is put back to 1.5 before
    // the frame step uses it.
    if (ObjectState* os = objstate.get())
        os->ObjSize = 1.5f;
    FrameUpdate();
}

void MyPlayer::SetMana(std::int32_t mana) {
    m_Mana = clamped(static_cast<std::int64_t>(m_Mana) + mana, m_maxMana);
}

void MyPlayer::SetCold(std::int32_t Cold) {
    m_Cold = clamped(static_cast<std::int64_t>(m_Cold) + Cold, m_MaxCold);
}

namespace {
// stat x 7 + base, from the character sheet's totals when there is a sheet.
std::int32_t gauge_max(StateID stat, std::int32_t base, std::int32_t fallback) {
    const SaveDataMgr* sheet = SaveDataMgr::current.get();
    if (sheet == nullptr)
        return fallback;
    // A MAN total of 5 gives 5 * 7 + 30 = 65; the 64-bit product keeps a huge total from
    // overflowing before the clamp.
    const std::int64_t v = static_cast<std::int64_t>(sheet->GetState(stat)) * 7 + base;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, INT32_MAX));
}
}  // namespace

void MyPlayer::SetMaxMana() {
    m_maxMana = gauge_max(StateID::MAN, 30, kBaseMaxMana);
}

void MyPlayer::SetMaxCol() {
    m_MaxCold = gauge_max(StateID::LUK, 90, kBaseMaxCold);
}

void MyPlayer::ManaSetting(bool full) {
    SetMaxMana();
    SetMaxCol();
    if (full) {
        m_Cold = m_MaxCold;
        m_Mana = m_maxMana;
    }
}

void MyPlayer::AttackClick() {
    FindEnemy();
}

void MyPlayer::MoveBegin() {
    // Pressing or releasing the stick ends an attack; the server is told only if there was a
    // target.
    Targetnull();
    IsmoveEnd = false;
}

void MyPlayer::MoveEnd() {
    Targetnull();
    IsmoveEnd = true;
}

void MyPlayer::JoyStickMove(engine::Vector2 _direction) {
    // A bad direction is dropped and the last good one stays.
    if (!engine::is_finite(_direction))
        return;
    m_vJoyDir = _direction;
}

void MyPlayer::aniAttack(float timedelay, std::uint8_t Index) {
    NetworkObj::aniAttack(timedelay, Index);
}

}  // namespace world
