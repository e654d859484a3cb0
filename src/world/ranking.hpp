#pragma once
// The battle scene's ranking panel and the local player's standing in the match: one row
// per player of the room's ranking list, the own line, the rank, number of ranked players,
// points and kills that the result screen reads, the points stored as the match's rating
// ("ClashRating"), and the four point trophies.
//
// The battle dispatcher feeds it through `current`. Main thread only.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace world {

class RankManager : public engine::Component {
  public:
    static engine::Ref<RankManager> current;

    // The own line's message ("My Score").
    static constexpr int kMsgMyScore = 414;

    // One list row; its tree carries a UI text.
    std::optional<engine::Template> RankTemplate;
    // The parent of the list rows.
    engine::Ref<engine::Transform> ContantList;
    std::int32_t currentRank = 0;
    std::int32_t TotalRank = 0;
    std::int32_t Kill = 0;
    std::int32_t Point = 0;
    engine::Ref<engine::Text> myRank;

    // Claims `current` (a second panel writes "Not Single RankManager" to the error log) and,
    // either way, starts the match's rating at 0.
    void awake() override;

    // Removes every list row.
    void ClearRank();
    // Appends the row "#Rank. name point".
    void AddRank(std::int32_t Rank, std::string_view name, std::int32_t point);
    // Shows the own line "#Rank/total  My Score point", records the standing, stores the
    // points as the match's rating and awards the point trophy of the highest threshold
    // reached.
    void MyRank(std::int32_t Rank, std::int32_t total, std::int32_t point);
    // One more player killed by the local player.
    void AddKill();

    // The point trophy a report of `point` awards, or -1 for none.
    static std::int32_t PointTrophy(std::int32_t point);
};

}  // namespace world
