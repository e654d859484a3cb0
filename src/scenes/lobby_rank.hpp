#pragma once
// The lobby's rank session and its windows (scene data of the lobby, build index 1).

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/object.hpp"
#include "engine/scene.hpp"

namespace scenes {

// Adds the rank session to the lobby and the ranking window with its sub-menus to the rank
// tab `panel`. The status panel must be built already.
void build_lobby_rank(engine::Scene& scene, engine::Object& panel);

// Names of the rank tab's objects.
inline constexpr std::string_view kRankSessionObject = "CRankTitle";
inline constexpr std::string_view kRankWindowObject = "RankWindow";
inline constexpr std::string_view kTopListButtonObject = "TopListButton";
inline constexpr std::string_view kNearListButtonObject = "NearListButton";
inline constexpr std::string_view kRewardMenuButtonObject = "RewardMenuButton";
inline constexpr std::string_view kCodeMenuButtonObject = "CodeMenuButton";
inline constexpr std::string_view kCouponMenuButtonObject = "CouponMenuButton";
inline constexpr std::string_view kRewardButtonObject = "RewardButton";
inline constexpr std::string_view kSaveCodeButtonObject = "SaveCodeButton";
inline constexpr std::string_view kLoadCodeButtonObject = "LoadCodeButton";
inline constexpr std::string_view kCodeInputObject = "CodeInput";
inline constexpr std::string_view kCouponInputObject = "CouponInput";
inline constexpr std::string_view kCouponButtonObject = "CouponButton";
// Rows shown per list: the own row and ten others.
inline constexpr std::size_t kRankRows = 11;

}  // namespace scenes
