#pragma once
// The trophies ("loot") a player wins once and keeps: one bit each in the stored int
// "TrophyPoint", in the layout the character sheet's trophy bonuses and the rank server's
// saves share (record::trophy_bit). Every write goes through the guarded progress write.
//
// The 19 trophies' texts live in one table (kTrophies): the name and text messages, the
// reward popup's own name; the stat each one raises is the character sheet's
// (record::trophy_stat). Main thread only.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "record/state_id.hpp"

namespace items {

inline constexpr std::int32_t kTrophyCount = record::kTrophies;

struct TrophyRow {
    int name;                // message number of the trophy's name
    int text;                // message number of its description
    std::string_view popup;  // the reward popup's name (built in, not localised)
};

// The trophies in index order.
extern const std::array<TrophyRow, kTrophyCount> kTrophies;

// Whether `index` names a trophy (0 to 18).
constexpr bool is_trophy(std::int32_t index) {
    return index >= 0 && index < kTrophyCount;
}

// The message number of the stat a trophy raises: 47 Strength, 48 Health, 49 Hunger,
// 50 Cold.
int trophy_stat_message(std::int32_t index);
// The stat message of one of the four stats trophies raise; -1 for INT and DEX.
int stat_message(record::StateID stat);

class TrophyManager : public engine::Component {
  public:
    static engine::Ref<TrophyManager> current;

    // Claims `current`; a second instance logs "Not Single TrophyManager".
    void awake() override;

    // Whether trophy `index` is owned; false for an index outside 0 to 18.
    static bool CheckData(int index);
    // Sets trophy `index`'s bit through the guarded write and saves the store. True when the
    // write was carried out; false when it was refused (the progress was reset instead) or
    // `index` is no trophy (nothing is written).
    static bool SetData(int index);
};

}  // namespace items
