/*
 * Holds the trophy texts and the access to the stored trophy bits. CheckData reads ownership
 * through the save data, and SetData adds one bit to the stored value and reports whether the
 * write was carried out. Both are static and work without the instance that awake registers.
 */
#include "items/trophy_manager.hpp"

#include "engine/current.hpp"
#include "engine/log.hpp"
#include "record/save_data_mgr.hpp"
#include "record/save_data_sc.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"

namespace items {

engine::Ref<TrophyManager> TrophyManager::current;

// Rows are looked up by trophy index, so their order must match the stored bits. The first two
// numbers go through the message table, while the popup name is shown as written.
const std::array<TrophyRow, kTrophyCount> kTrophies{{
    {69, 70, "고블린 요강"},     {71, 72, "최고급 보석"},       {73, 74, "강냉이"},
    {75, 198, "어린이 망원경"},  {76, 77, "오크 팬티"},         {78, 79, "메모장"},
    {80, 81, "포탈 지도"},       {82, 83, "오우거 팬티"},       {84, 85, "다이아몬드"},
    {86, 87, "구운고기"},        {88, 89, "포탈 설계도"},       {90, 91, "초보의 열정"},
    {92, 93, "중수의 열정"},     {94, 95, "고수의 열정"},       {96, 97, "폐인의 열정"},
    {98, 99, "죽은자의 선물"},   {100, 101, "댄싱오우거 드럼"}, {102, 103, "황금고블린 상자"},
    {104, 105, "드래곤의 보물"},
}};

int stat_message(record::StateID stat) {
    switch (stat) {
        case record::StateID::STR:
            return 47;
        case record::StateID::HEA:
            return 48;
        case record::StateID::MAN:
            return 49;
        case record::StateID::LUK:
            return 50;
        default:
            return -1;
    }
}

int trophy_stat_message(std::int32_t index) {
    return stat_message(record::trophy_stat(index));
}

void TrophyManager::awake() {
    engine::claim_current(current, this, engine::LogLevel::error, "Not Single TrophyManager");
}

bool TrophyManager::CheckData(int index) {
    return record::SaveDataMgr::TrophyOwned(index);
}

bool TrophyManager::SetData(int index) {
    const std::uint32_t bit = record::trophy_bit(index);
    // A zero bit means the index names no trophy, so the store is left alone.
    if (bit == 0)
        return false;
    // The new bit is merged into the value already stored, which keeps the other trophies: a
    // stored 4 with bit 2 is written as 6. Setting an owned bit again leaves the value the same.
    const auto set = static_cast<std::uint32_t>(
        record::SecurityPlayerPrefs::GetInt(record::StoredKey::TrophyPoint, 0));
    const bool stored = record::SaveDataSc::SetInt(record::StoredKey::TrophyPoint,
                                                   static_cast<std::int32_t>(set | bit));
    record::SecurityPlayerPrefs::Save();
    return stored;
}

}  // namespace items
