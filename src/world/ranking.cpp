#include "world/ranking.hpp"

#include <fmt/format.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "engine/current.hpp"
#include "engine/runtime.hpp"
#include "record/language_mgr.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "world/items.hpp"

namespace world {

namespace {

struct PointTrophyStep {
    std::int32_t points;
    std::int32_t trophy;
};
// Highest threshold first: a report awards the first step it reaches, and only that one.
constexpr std::array<PointTrophyStep, 4> kPointTrophies{{
    {1000, 14},
    {500, 13},
    {300, 12},
    {50, 11},
}};

}  // namespace

engine::Ref<RankManager> RankManager::current;

void RankManager::awake() {
    engine::claim_current(current, this, engine::LogLevel::error, "Not Single RankManager");
    // A new match starts with no points, whichever panel holds `current`.
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::ClashRating, 0);
}

void RankManager::ClearRank() {
    engine::Transform* list = ContantList.get();
    if (list == nullptr)
        return;
    // Every row present now; rows destroyed earlier in this frame are still listed.
    const std::vector<engine::Transform*> rows = list->children();
    for (engine::Transform* row : rows) {
        if (row != nullptr && row->alive())
            engine::destroy(row->object());
    }
}

void RankManager::AddRank(std::int32_t Rank, std::string_view name, std::int32_t point) {
    engine::Transform* list = ContantList.get();
    // Without a list a row would stand where no later clear removes it.
    if (list == nullptr || !RankTemplate)
        return;
    engine::Object* row = engine::instantiate(*RankTemplate, list);
    if (row == nullptr)
        return;
    row->transform().set_local_scale(engine::Vector3(1.0f, 1.0f, 1.0f));
    if (engine::Text* text = row->get_component_in_children<engine::Text>(true))
        text->set_text(fmt::format("#{0}. {1} {2}", Rank, name, point));
}

void RankManager::MyRank(std::int32_t Rank, std::int32_t total, std::int32_t point) {
    if (engine::Text* line = myRank.get()) {
        line->set_text(fmt::format("#{0}/{1}  {2} {3}", Rank, total,
                                   record::LanguageMgr::GetMsg(kMsgMyScore), point));
    }
    currentRank = Rank;
    TotalRank = total;
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::ClashRating, point);
    Point = point;
    if (const std::int32_t trophy = PointTrophy(point); trophy >= 0)
        trophy_award()(trophy);
}

void RankManager::AddKill() {
    if (Kill < std::numeric_limits<std::int32_t>::max())
        ++Kill;
}

std::int32_t RankManager::PointTrophy(std::int32_t point) {
    for (const PointTrophyStep& step : kPointTrophies) {
        if (point >= step.points)
            return step.trophy;
    }
    return -1;
}

}  // namespace world
