#pragma once
// The character sheet: a scene component (lobby and battle) that loads name, level,
// experience, gold, unspent points and the six base stats from the secure store, derives
// the six totals (skin multipliers, trophy bonuses, bought and strengthened points), draws
// the stat texts, and reports the totals to the battle server. It also owns the progress
// operations other parts call: level-up, the experience store, spending a point, the death
// penalty and the progress reset. Every progress write goes through the guarded write.
//
// The sheet is a copy of the store taken at the load; only LevelUp, ChangeData and
// SetStateUp update it along with their writes. Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/connection.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"
#include "record/state_id.hpp"

namespace record {

class SaveDataMgr : public engine::Component {
  public:
    // The scene's sheet; a second instance logs "Not Single SaveDataMgr" and still loads.
    static engine::Ref<SaveDataMgr> current;

    std::array<std::int32_t, 6> m_Trophystate{};  // trophy bonus per stat
    std::array<std::int32_t, 6> m_TotalState{};   // totals of the last SendState
    std::array<std::int32_t, 6> m_state{};        // stored base stats
    std::array<float, 6> m_Skinstate{};           // skin multiplier per stat (INT, DEX: 0)
    std::int32_t m_Level = 0;
    std::int32_t m_Exp = 0;
    std::int32_t m_Gold = 0;
    std::int32_t m_Gem = 0;
    std::int32_t m_Point = 0;
    std::string m_Name;
    // Bought points plus four per strengthening level, before the division by 4. Held in
    // 64 bits: the stored values it adds up are not trusted to stay small.
    AddPoints m_Addstate{};

    // Scene data: one text per stat in StateID order (an entry may be empty), and the
    // unspent points.
    std::vector<engine::Ref<engine::Text>> StateText;
    engine::Ref<engine::Text> PointText;

    void awake() override;
    void on_disable() override {}

    std::int32_t GetState(StateID ID) const { return m_TotalState[index(ID)]; }
    // Recomputes the totals and sends STATE_CHANGE_REQ with them.
    void SendState();
    // Stores the level with one more unspent point, saves, sends LEVEL_UP_REQ.
    void LevelUp(std::int32_t level);
    // The experience within the level: kept and written (guarded, no save).
    void ChangeData(std::int32_t Exp);
    // Spends one point on "STR", "INT", "DEX", "HEA", "MAN" or "LUK".
    void SetStateUp(std::string_view name);
    // The death penalty, on the store only: experience 0, and from level 2 on the level
    // times 0.9 with every stat back at 1 and the points of the remaining levels returned.
    void StatecClear();
    // Resets the progress keys through guarded writes and saves ("Rating" is kept).
    void UserReset();
    void TextAllUpdate();
    void SkinState(std::int32_t skinIndex);
    static StateID GetStateUp(std::int32_t Index) { return trophy_stat(Index); }
    static std::int32_t GetIndex(std::string_view name) { return stat_index(name); }
    const std::string& GetName() const { return m_Name; }
    std::int32_t GetLevel() const { return m_Level; }
    std::int32_t GetExp() const { return m_Exp; }

    void TrophyState();
    void RefreshDataLoad();
    void LoadDataAll();
    void AddState();
    void TotalStateUpdate();

    // Whether a trophy (0 to 18) is owned, from the stored trophy set.
    static bool TrophyOwned(std::int32_t index);

    // Run at the end of TextAllUpdate, so that a running battle's local player can take its
    // gauge maxima from the new totals. The battle's local player connects it; nothing is
    // connected elsewhere.
    static engine::Slot<void()>& LocalPlayerRefresh();

  private:
    // Writes the name directly and saves. Nothing calls it.
    void SaveData();
};

}  // namespace record
