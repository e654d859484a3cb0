#pragma once
// The lobby's shop as scene data: the stat points and the strengthening window in the
// status tab, the skin browser in the skin tab, the gold exchange, the one-game boosts and
// the rewarded video in the shop tab, and the names it gives their objects.

#include <string>
#include <string_view>

#include "engine/object.hpp"
#include "engine/scene.hpp"
#include "lobby/game_start.hpp"

namespace scenes {

// The lobby's tab panels that hold the shop, by tab index.
inline constexpr int kStatusTab = 1;
inline constexpr int kSkinTab = 2;
inline constexpr int kShopTab = 3;

inline constexpr std::string_view kWeaponLockObject = "WeaponLock";
inline constexpr std::string_view kWeaponWindowObject = "WeaponUpgrade";
inline constexpr std::string_view kWeaponConfirmObject = "WeaponConfirm";
inline constexpr std::string_view kWeaponStartObject = "WeaponStart";
inline constexpr std::string_view kWeaponResultObject = "WeaponResult";
inline constexpr std::string_view kSkinNextObject = "SkinNext";
inline constexpr std::string_view kSkinPreviousObject = "SkinPrevious";
inline constexpr std::string_view kSkinWearObject = "SkinWear";
inline constexpr std::string_view kSkinBuyObject = "SkinBuy";
inline constexpr std::string_view kSkinModelObject = "SkinModel";
inline constexpr std::string_view kExpBoostObject = "ExpBoost";
inline constexpr std::string_view kSilverBoostObject = "IronBoost";
inline constexpr std::string_view kVideoButtonObject = "VideoButton";
inline constexpr std::string_view kGoldRewardObject = "GoldReward";
// "StatUp0" ... "StatUp3" (a stat point), "WeaponRow0" ... "WeaponRow3" (a strengthening
// row's button), "Exchange0" ... "Exchange2".
std::string stat_up_object(int stat);
std::string weapon_row_object(int stat);
std::string exchange_object(int rate);

// Builds the shop into the lobby whose tab frame is `frame`.
void build_lobby_shop(engine::Scene& scene, engine::Transform& canvas, lobby::StartMainCam& frame);

}  // namespace scenes
