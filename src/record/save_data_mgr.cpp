/*
 * Keeps the character sheet in step with the secure store, the stat texts and the battle server.
 * Loading goes from the store into the members, then to the texts, and ends by running the
 * LocalPlayerRefresh slot. SendState repeats that load before it computes the totals and sends
 * them, so a change has to be in the store before SendState runs. Progress changes go through
 * SaveDataSc::SetInt.
 */
#include "record/save_data_mgr.hpp"

#include <fmt/format.h>

#include "engine/current.hpp"
#include "protocol/packet_sender.hpp"
#include "record/save_data_sc.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"

namespace record {

engine::Ref<SaveDataMgr> SaveDataMgr::current;

namespace {

std::int32_t get(std::string_view key, std::int32_t fallback) {
    return SecurityPlayerPrefs::GetInt(key, fallback);
}

}  // namespace

engine::Slot<void()>& SaveDataMgr::LocalPlayerRefresh() {
    static engine::Slot<void()> slot;
    return slot;
}

bool SaveDataMgr::TrophyOwned(std::int32_t index) {
    // The set is one integer with a bit per trophy; the unsigned cast keeps the test on plain bits
    // even when the stored number is negative.
    auto set = static_cast<std::uint32_t>(get(StoredKey::TrophyPoint, 0));
    return (set & trophy_bit(index)) != 0;
}

void SaveDataMgr::awake() {
    engine::claim_current(current, this, engine::LogLevel::error, "Not Single SaveDataMgr");
    // Trophy bonuses come first because the load below ends in TextAllUpdate, which shows them.
    TrophyState();
    if (!StateText.empty())
        RefreshDataLoad();
}

void SaveDataMgr::TrophyState() {
    m_Trophystate = trophy_bonus(get(StoredKey::TrophyPoint, 0));
}

void SaveDataMgr::RefreshDataLoad() {
    // Skin and added points are loaded ahead of LoadDataAll, since its closing redraw reads
    // m_Addstate.
    SkinState(get(StoredKey::Equipskin, 0));
    AddState();
    LoadDataAll();
}

void SaveDataMgr::LoadDataAll() {
    m_Name = SecurityPlayerPrefs::GetString(StoredKey::ID, "???");
    m_Level = get(StoredKey::LV, 1);
    m_Exp = get(StoredKey::EXP, 0);
    m_Gold = get(StoredKey::Gold, 0);
    m_Gem = get(StoredKey::GEM, 0);
    m_Point = get(StoredKey::POINT, 0);
    for (std::size_t i = 0; i < kStats; ++i)
        m_state[i] = get(kStatNames[i], 1);
    TextAllUpdate();
}

void SaveDataMgr::SkinState(std::int32_t skinIndex) {
    const Multipliers row = skin_multipliers(skinIndex);
    // INT and DEX are left out, so they keep the 0 they were created with whatever the row holds.
    for (StateID id : {StateID::STR, StateID::HEA, StateID::MAN, StateID::LUK})
        m_Skinstate[index(id)] = row[index(id)];
}

void SaveDataMgr::AddState() {
    m_Addstate =
        add_points(get(StoredKey::PSTR, 0), get(StoredKey::WSTR, 0), get(StoredKey::PHEA, 0),
                   get(StoredKey::WHEA, 0), get(StoredKey::PMAN, 0), get(StoredKey::WMAN, 0),
                   get(StoredKey::PLUK, 0), get(StoredKey::WLUK, 0));
}

void SaveDataMgr::TotalStateUpdate() {
    // Works on the members as they stand, so the base stats, skin, trophies and added points must
    // be loaded first.
    m_TotalState = totals(m_state, m_Skinstate, m_Trophystate, m_Addstate);
}

void SaveDataMgr::SendState() {
    TrophyState();
    RefreshDataLoad();
    TotalStateUpdate();
    protocol::CPacketSender::STATE_CHANGE_REQ_SEND(m_TotalState);
}

void SaveDataMgr::TextAllUpdate() {
    // Stops at the shorter of the two sizes, so a scene with fewer than six texts is fine.
    for (std::size_t i = 0; i < kStats && i < StateText.size(); ++i) {
        engine::Text* text = StateText[i].get();
        if (text == nullptr)
            continue;
        // The bonus shown leaves out the skin multiplier and the +1 of STR.
        std::int64_t bonus = std::int64_t{m_Trophystate[i]} + m_Addstate.value[i] / 4;
        // The division drops the remainder: a base of 7, a trophy bonus of 3 and an added value of
        // 10 show 7 and +5, from 3 + 10 / 4 = 3 + 2.
        text->set_text(fmt::format("{} <color=green>+{}</color>", m_state[i], bonus));
    }
    if (engine::Text* text = PointText.get())
        text->set_text(fmt::format("{}", m_Point));
    LocalPlayerRefresh()();
}

void SaveDataMgr::LevelUp(std::int32_t level) {
    m_Level = level;
    // Counts from the stored points, not from m_Point, and adds one per call however far the level
    // jumps. The sum is made in 64 bits, so 2147483647 stays there instead of overflowing.
    std::int32_t points = clamp_to_int32(std::int64_t{get(StoredKey::POINT, 0)} + 1);
    m_Point = points;
    TextAllUpdate();
    SaveDataSc::SetInt(StoredKey::POINT, points);
    SaveDataSc::SetInt(StoredKey::LV, level);
    SecurityPlayerPrefs::Save();
    protocol::CPacketSender::LEVEL_UP_REQ_SEND(m_Level);
}

void SaveDataMgr::ChangeData(std::int32_t Exp) {
    m_Exp = Exp;
    SaveDataSc::SetInt(StoredKey::EXP, Exp);
}

void SaveDataMgr::SetStateUp(std::string_view name) {
    std::int32_t i = GetIndex(name);
    if (i < 0)
        return;
    // The store decides whether a point is left; m_Point is brought in line with it even when
    // nothing can be spent.
    std::int32_t points = get(StoredKey::POINT, 0);
    m_Point = points;
    if (points <= 0)
        return;
    m_Point = points - 1;
    auto slot = static_cast<std::size_t>(i);
    // The stat's name is also its store key, and a stat never stored counts as 1, so its first
    // raise gives 2.
    m_state[slot] = clamp_to_int32(std::int64_t{get(name, 1)} + 1);
    SaveDataSc::SetInt(name, m_state[slot]);
    SaveDataSc::SetInt(StoredKey::POINT, m_Point);
    SecurityPlayerPrefs::Save();
    if (slot < StateText.size()) {
        if (engine::Text* text = StateText[slot].get())
            text->set_text(fmt::format("{}", m_state[slot]));
    }
    // Must follow the writes: it reloads all stats from the store and would otherwise put the old
    // value back into m_state.
    SendState();
    // The redraw inside SendState ran the slot before the totals were recomputed; this one runs it
    // with the new totals.
    TextAllUpdate();
}

void SaveDataMgr::StatecClear() {
    SaveDataSc::SetInt(StoredKey::EXP, 0);
    std::int32_t level = get(StoredKey::LV, 1);
    if (level >= 2) {
        std::int32_t kept = penalty_level(level);
        SaveDataSc::SetInt(StoredKey::LV, kept);
        for (std::string_view stat : kStatNames)
            SaveDataSc::SetInt(stat, 1);
        // One point for each level above the first: if the kept level is 9, 8 points can be spent
        // again.
        SaveDataSc::SetInt(StoredKey::POINT, kept - 1);
        // The flag is cleared before the save, in the same save: a crash after it can no
        // longer leave the flag set and apply the penalty a second time.
        SecurityPlayerPrefs::SetInt(StoredKey::dead, 0);
        SecurityPlayerPrefs::Save();
        return;
    }
    SecurityPlayerPrefs::SetInt(StoredKey::dead, 0);
}

void SaveDataMgr::UserReset() {
    for (const auto& key : StoredKey::kResetKeys)
        SaveDataSc::SetInt(key.name, key.start);
    SecurityPlayerPrefs::Save();
}

void SaveDataMgr::SaveData() {
    SecurityPlayerPrefs::SetString(StoredKey::ID, m_Name);
    SecurityPlayerPrefs::Save();
}

}  // namespace record
