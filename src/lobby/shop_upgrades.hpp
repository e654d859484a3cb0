#pragma once
// The lobby's two permanent upgrades of the four upgradable stats (0 Strength, 1 Health,
// 2 Hunger, 3 Cold, feeding STR, HEA, MAN and LUK):
//
// * BuyStateManager: stat points bought with silver, one at a time, up to 61 per stat.
// * WeaponUpgrade with its rows WeaponBtn, its result window WeaponUpEffect and the lock
//   WeaponLock: strengthening from +0 to +22 for silver and gold with a falling chance of
//   success; both costs are paid whether the attempt succeeds or not. Strengthening opens
//   once one stat has 17 bought points.
//
// Each operation checks its own limits (the console, the self-playing client and tests call
// them without the buttons), and each purchase is all or nothing (lobby/shop_purchase.hpp).
// Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"

namespace lobby {

inline constexpr int kUpgradeStats = 4;

class BuyStateManager : public engine::Component {
  public:
    static constexpr std::int32_t kMaxPoints = 61;

    std::array<engine::Ref<engine::Text>, kUpgradeStats> PointText;
    std::array<engine::Ref<engine::Text>, kUpgradeStats> PriceText;
    std::array<engine::Ref<engine::Object>, kUpgradeStats> UpBtn;
    engine::Ref<engine::AudioSource> audio;

    void on_enable() override { Refresh(); }
    // Draws each stat's points and the next point's price (or "MAX").
    void Refresh();
    // The next point's price in silver for a stat at `level` points.
    static std::int32_t UpgradePrice(std::int32_t level);
    // Buys one point of stat `index` (0 to 3) when the silver suffices.
    void OnClickUp(int index);
    // The bought-points key of stat `index` ("n" for any other index).
    static std::string_view IndexToString(int index);
};

class WeaponBtn : public engine::Component {
  public:
    engine::Ref<engine::Text> UpText;
    engine::Ref<engine::Text> UpState;
    engine::Ref<engine::Button> Upbtn;

    // Draws the row of a stat at strengthening `level` named `name`.
    void SetBtn(std::int32_t level, std::string_view name);
};

class WeaponUpEffect : public engine::Component {
  public:
    static constexpr int kSuccessMsg = 215;
    static constexpr int kFailureMsg = 216;

    engine::Ref<engine::Text> ResultText;
    engine::Ref<engine::Text> mainTex;
    engine::Ref<engine::Text> preTex;
    engine::Ref<engine::Text> postTex;
    engine::Ref<engine::Image> MainImage;
    engine::Ref<engine::AudioSource> audio;
    std::shared_ptr<const engine::AudioClip> succseseClip;
    std::shared_ptr<const engine::AudioClip> FailedClip;

    // Shows the result of an attempt from `UpLevel`.
    void OnClick(bool Result, std::int32_t UpLevel, std::string_view sprite);
};

class WeaponUpgrade : public engine::Component {
  public:
    static constexpr std::int32_t kMaxLevel = 22;
    static constexpr int kNotEnoughCostMsg = 205;

    std::vector<engine::Ref<WeaponBtn>> WeaponArray;
    int selectType = 0;
    std::vector<std::string> spriteImage;
    engine::Ref<engine::Image> PreImage;
    engine::Ref<engine::Image> PostImage;
    engine::Ref<engine::Text> PreTextGrade;
    engine::Ref<engine::Text> PostTextGrade;
    engine::Ref<engine::Text> PreTextState;
    engine::Ref<engine::Text> PostTextState;
    engine::Ref<engine::Text> PreTextSilver;
    engine::Ref<engine::Text> PostTextGold;
    engine::Ref<engine::Object> UpWindow;
    engine::Ref<WeaponUpEffect> upWindow;

    void on_enable() override { RefreshRows(); }
    // Draws every row from the stored levels.
    void RefreshRows();
    // Opens the confirmation for stat `type` (0 to 3).
    void OnClick(int type);
    // The attempt for `selectType`: refused without charging from a level outside 0 to 21;
    // message 205 (the confirmation stays) when silver or gold is short; otherwise both
    // costs are paid, the roll decides, and the confirmation closes.
    void OnUpClick();

    static std::int32_t GetSilver(std::int32_t level);
    static std::int32_t GetGold(std::int32_t level);
    // The chance of success in percent.
    static std::int32_t GetUpResult(std::int32_t level);
    // The strengthening key of stat `type` (empty for any other index).
    static std::string_view GetTypeName(int type);
    // The row name: the stat's name and "+" ("Strength+"); empty for any other index.
    static std::string GetPrintName(int type);
};

class WeaponLock : public engine::Component {
  public:
    static constexpr std::int32_t kOpenPoints = 17;

    // The button on this object is clickable once one stat has 17 bought points.
    void on_enable() override;
    static bool Opened();
};

}  // namespace lobby
