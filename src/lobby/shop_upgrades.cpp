/*
 * Sells stat points for silver and strengthening attempts for silver and gold. Each operation
 * reads the level and the currency from the store, checks its limits, writes the costs and the
 * gain in one write_progress call, and redraws from the store afterwards. Strengthening takes two
 * steps: a row's click records the stat and opens the confirmation, and the confirmation's click
 * makes the attempt. The bought points also feed the lock, which opens strengthening.
 */
#include "lobby/shop_upgrades.hpp"

#include <fmt/format.h>

#include "engine/time.hpp"
#include "lobby/lobby_frame.hpp"
#include "lobby/shop_purchase.hpp"
#include "record/language_mgr.hpp"
#include "record/save_data_sc.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"

namespace lobby {

namespace {

using record::SecurityPlayerPrefs;
namespace key = record::StoredKey;

// Both key tables are indexed by the stat number that upgrade_stat_name also takes. Their order
// must stay the same, or a purchase would be stored under one stat and reported under another.
constexpr std::array<std::string_view, kUpgradeStats> kBoughtKeys{key::PSTR, key::PHEA, key::PMAN,
                                                                  key::PLUK};
constexpr std::array<std::string_view, kUpgradeStats> kStrengthKeys{key::WSTR, key::WHEA, key::WMAN,
                                                                    key::WLUK};

// Indexed by the points already bought: the first point costs entry 0, 5 silver, and the 61st, the
// last below the cap, costs entry 60, 5330 silver.
constexpr std::array<std::int32_t, 63> kPointPrices{
    5,    10,   15,   20,   30,   40,   50,   65,   80,   95,   110,  130,  150,  170,  190,  210,
    240,  270,  300,  330,  360,  390,  410,  450,  490,  530,  570,  610,  660,  710,  750,  770,
    810,  860,  910,  980,  1050, 1120, 1190, 1260, 1330, 1410, 1490, 1570, 1650, 1740, 1830, 1930,
    2030, 2130, 2230, 2530, 2830, 3130, 3430, 3730, 4030, 4330, 4630, 4930, 5330, 5630, 6030};
constexpr std::int32_t kPointPriceOutside = 10000;

// The cost and the chance of one attempt. The chance is a percentage, compared with a roll that
// starts at 0.
struct StrengthStep {
    std::int32_t silver;
    std::int32_t chance;
};
// From level L to L + 1, for L = 0 to 22.
constexpr std::array<StrengthStep, 23> kStrengthSteps{{
    {25, 100},   {50, 90},    {120, 80},   {200, 70},   {250, 60},   {350, 50},
    {500, 50},   {1000, 50},  {1500, 50},  {2500, 40},  {3500, 40},  {5000, 40},
    {7500, 40},  {10500, 30}, {14500, 30}, {19000, 30}, {28500, 20}, {33500, 20},
    {40000, 10}, {47500, 10}, {50000, 10}, {75000, 5},  {100000, 5},
}};
constexpr std::int32_t kStrengthSilverOutside = 250000;

bool upgrade_index(int index) {
    return index >= 0 && index < kUpgradeStats;
}

std::size_t slot(int index) {
    return static_cast<std::size_t>(index);
}

std::string plus(std::int64_t level) {
    return fmt::format("+{}", level);
}

}  // namespace

// ---- BuyStateManager --------------------------------------------------------------------

std::int32_t BuyStateManager::UpgradePrice(std::int32_t level) {
    if (level < 0 || static_cast<std::size_t>(level) >= kPointPrices.size())
        return kPointPriceOutside;
    return kPointPrices[static_cast<std::size_t>(level)];
}

std::string_view BuyStateManager::IndexToString(int index) {
    return upgrade_index(index) ? kBoughtKeys[slot(index)] : std::string_view("n");
}

void BuyStateManager::Refresh() {
    // Set when a stat over the cap was rewritten, so that one save after the loop covers all of
    // them. The write stands on the left of the || below so that it runs for each such stat; with
    // the operands swapped, a first rewrite would short-circuit the later ones.
    bool rewritten = false;
    for (int i = 0; i < kUpgradeStats; ++i) {
        const std::int32_t points = SecurityPlayerPrefs::GetInt(IndexToString(i), 0);
        draw_text(PointText[slot(i)], std::to_string(points));
        // At exactly 61 points the row only loses its button and shows "MAX"; the store is touched
        // above that alone.
        if (points >= kMaxPoints) {
            show_object(UpBtn[slot(i)], false);
            draw_text(PriceText[slot(i)], "MAX");
            // More points than the cap is not a state the shop can reach: the value is
            // shown once more as it is, and stored as a single point.
            if (points > kMaxPoints)
                rewritten = record::SaveDataSc::SetInt(IndexToString(i), 1) || rewritten;
            continue;
        }
        draw_text(PriceText[slot(i)], std::to_string(UpgradePrice(points)));
        show_object(UpBtn[slot(i)], true);
    }
    if (rewritten)
        finish_purchase();
}

// The sound comes before the checks, so a click that buys nothing is still heard. With 3 points
// and 100 silver the price is entry 3, 20 silver, which leaves 80 silver and 4 points; with 19
// silver nothing is written.
void BuyStateManager::OnClickUp(int index) {
    if (engine::AudioSource* sound = audio.get())
        sound->play();
    if (!upgrade_index(index))
        return;
    const std::string_view points_key = IndexToString(index);
    const std::int32_t silver = SecurityPlayerPrefs::GetInt(key::Iron, 0);
    const std::int32_t points = SecurityPlayerPrefs::GetInt(points_key, 0);
    // The cap holds whether or not the button is on view.
    if (points >= kMaxPoints)
        return;
    const std::int32_t price = UpgradePrice(points);
    if (silver < price)
        return;
    const std::string name = upgrade_stat_name(index);
    // The silver is written before the point, so a refused payment cannot leave a point that was
    // not paid for.
    if (!write_progress({{key::Iron, silver - price}, {points_key, points + 1}})) {
        after_refusal();
        // The reset changed the store, so the rows are drawn again from what it now holds.
        Refresh();
        report_shop_action(fmt::format("stat point {}: refused, the progress was reset", name));
        return;
    }
    finish_purchase();
    Refresh();
    report_shop_action(fmt::format("stat point {} {} -> {} for {} silver (silver {})", name, points,
                                   points + 1, price, silver - price));
}

// ---- WeaponBtn, WeaponUpEffect ----------------------------------------------------------

void WeaponBtn::SetBtn(std::int32_t level, std::string_view name) {
    const bool max = level >= WeaponUpgrade::kMaxLevel;
    // A stored level above 22 also reads "+22 MAX" here, while the state text below shows the
    // stored number.
    draw_text(UpText, max ? std::string("+22 MAX") : plus(level));
    if (engine::Button* b = Upbtn.get())
        b->set_interactable(!max);
    // The name already ends in "+" when it comes from GetPrintName, so "Strength+" and 5 give
    // "Strength+5".
    draw_text(UpState, fmt::format("{}{}", name, level));
}

// UpLevel is the level before the attempt. A success from 4 shows "+5" as the main and later grade
// and "+4" as the earlier one; a failure shows "+4" alone.
void WeaponUpEffect::OnClick(bool Result, std::int32_t UpLevel, std::string_view sprite) {
    if (engine::Image* image = MainImage.get())
        image->set_sprite(sprite);
    engine::AudioSource* sound = audio.get();
    if (Result) {
        if (sound != nullptr)
            sound->set_clip(succseseClip);
        draw_text(ResultText, record::LanguageMgr::GetMsg(kSuccessMsg));
        draw_text(mainTex, plus(std::int64_t{UpLevel} + 1));
        draw_text(postTex, plus(std::int64_t{UpLevel} + 1));
        draw_text(preTex, plus(UpLevel));
    } else {
        if (sound != nullptr)
            sound->set_clip(FailedClip);
        draw_text(ResultText, record::LanguageMgr::GetMsg(kFailureMsg));
        draw_text(mainTex, plus(UpLevel));
        // Cleared because the window is reused: the grades of an earlier success would otherwise
        // stay on view beside the failure.
        draw_text(postTex, "");
        draw_text(preTex, "");
    }
    object().set_active(true);
    if (sound != nullptr)
        sound->play();
}

// ---- WeaponUpgrade ----------------------------------------------------------------------

std::int32_t WeaponUpgrade::GetSilver(std::int32_t level) {
    // A level without a table entry gets a price instead of a read past the array. OnClick depends
    // on this, since it draws the costs of whatever level is stored.
    if (level < 0 || static_cast<std::size_t>(level) >= kStrengthSteps.size())
        return kStrengthSilverOutside;
    return kStrengthSteps[static_cast<std::size_t>(level)].silver;
}

// Bands with exclusive upper bounds: levels 0 and 1 cost 15, 2 to 4 cost 25, 5 to 7 cost 50, 8 to
// 12 cost 100, 13 to 16 cost 200, and 17 upward 300. A negative level falls into the first band,
// but OnUpClick turns it away before any charge.
std::int32_t WeaponUpgrade::GetGold(std::int32_t level) {
    if (level < 2)
        return 15;
    if (level < 5)
        return 25;
    if (level < 8)
        return 50;
    if (level < 13)
        return 100;
    if (level < 17)
        return 200;
    return 300;
}

std::int32_t WeaponUpgrade::GetUpResult(std::int32_t level) {
    if (level < 0 || static_cast<std::size_t>(level) >= kStrengthSteps.size())
        return 0;
    return kStrengthSteps[static_cast<std::size_t>(level)].chance;
}

std::string_view WeaponUpgrade::GetTypeName(int type) {
    return upgrade_index(type) ? kStrengthKeys[slot(type)] : std::string_view();
}

std::string WeaponUpgrade::GetPrintName(int type) {
    return upgrade_index(type) ? upgrade_stat_name(type) + "+" : std::string();
}

void WeaponUpgrade::RefreshRows() {
    // Stops at the shorter of the two, so a scene with fewer or more rows than stats is drawn as
    // far as both reach.
    for (std::size_t i = 0; i < WeaponArray.size() && i < kStrengthKeys.size(); ++i) {
        WeaponBtn* row = WeaponArray[i].get();
        if (row == nullptr)
            continue;
        const int type = static_cast<int>(i);
        row->SetBtn(SecurityPlayerPrefs::GetInt(GetTypeName(type), 0), GetPrintName(type));
    }
}

void WeaponUpgrade::OnClick(int type) {
    if (!upgrade_index(type))
        return;
    // Remembered for OnUpClick, which takes no argument. Only the stat is kept; the level and the
    // costs are read again at the attempt, so an old preview never sets the price.
    selectType = type;
    const std::int32_t level = SecurityPlayerPrefs::GetInt(GetTypeName(type), 0);
    // A stat without a sprite entry gets an empty name instead of an index past the vector.
    const std::string sprite = slot(type) < spriteImage.size() ? spriteImage[slot(type)] : "";
    for (const engine::Ref<engine::Image>& image : {PreImage, PostImage}) {
        if (engine::Image* i = image.get())
            i->set_sprite(sprite);
    }
    const std::string name = GetPrintName(type);
    draw_text(PreTextGrade, plus(level));
    // Widened before adding, so even the largest stored level cannot overflow in the preview.
    draw_text(PostTextGrade, plus(std::int64_t{level} + 1));
    draw_text(PreTextState, fmt::format("{}{}", name, level));
    draw_text(PostTextState, fmt::format("{}{}", name, std::int64_t{level} + 1));
    draw_text(PreTextSilver, std::to_string(GetSilver(level)));
    draw_text(PostTextGold, std::to_string(GetGold(level)));
    show_object(UpWindow, true);
}

// The checks run from lock to level to cost, and none of them writes anything. At level 5 an
// attempt costs 350 silver and 50 gold, and a roll below 50 raises the level to 6; otherwise the
// level stays at 5 and both costs are still gone.
void WeaponUpgrade::OnUpClick() {
    if (!upgrade_index(selectType))
        return;
    const std::string_view level_key = GetTypeName(selectType);
    const std::int32_t level = SecurityPlayerPrefs::GetInt(level_key, 0);
    const std::string name = upgrade_stat_name(selectType);
    // The lock is the opening button's; a caller without it meets it here.
    if (!WeaponLock::Opened()) {
        show_object(UpWindow, false);
        report_shop_action(fmt::format("strengthen {}: locked", name));
        return;
    }
    // From +22 on there is nothing to strengthen, and a stored level below 0 is no level:
    // either would charge for an attempt the rows never offer.
    if (level < 0 || level >= kMaxLevel) {
        show_object(UpWindow, false);
        RefreshRows();
        report_shop_action(fmt::format("strengthen {}: nothing to strengthen at {}", name, level));
        return;
    }
    const std::int32_t silver = SecurityPlayerPrefs::GetInt(key::Iron, 0);
    const std::int32_t gold = SecurityPlayerPrefs::GetInt(key::Gold, 0);
    const std::int32_t silver_cost = GetSilver(level);
    const std::int32_t gold_cost = GetGold(level);
    if (silver < silver_cost || gold < gold_cost) {
        show_message(kNotEnoughCostMsg);
        report_shop_action(fmt::format("strengthen {}: {} silver and {} gold needed", name,
                                       silver_cost, gold_cost));
        return;
    }
    // Rolled before any write, because the outcome decides whether the new level belongs in the
    // list of writes.
    const bool success = engine::random().range_int(0, 100) < GetUpResult(level);
    // The level comes last, after both costs, so a write refused on the way cannot leave a level
    // that was not paid for.
    const bool stored =
        success
            ? write_progress({{key::Gold, gold - gold_cost},
                              {key::Iron, silver - silver_cost},
                              {level_key, level + 1}})
            : write_progress({{key::Gold, gold - gold_cost}, {key::Iron, silver - silver_cost}});
    // Closed for success, failure and refusal alike; only the shortage of silver or gold above
    // leaves it open.
    show_object(UpWindow, false);
    if (!stored) {
        after_refusal();
        RefreshRows();
        report_shop_action(fmt::format("strengthen {}: refused, the progress was reset", name));
        return;
    }
    // The attempt is saved before its result is shown, so the outcome on screen is already in the
    // store.
    finish_purchase();
    const std::string sprite =
        slot(selectType) < spriteImage.size() ? spriteImage[slot(selectType)] : "";
    // Takes the level from before the attempt, since the window adds the 1 itself; passing the new
    // level would show one too many.
    if (WeaponUpEffect* result = upWindow.get())
        result->OnClick(success, level, sprite);
    RefreshRows();
    report_shop_action(fmt::format("strengthen {} +{}: {} for {} silver and {} gold", name, level,
                                   success ? fmt::format("success, +{}", level + 1) : "failed",
                                   silver_cost, gold_cost));
}

// ---- WeaponLock -------------------------------------------------------------------------

bool WeaponLock::Opened() {
    // One stat has to reach the limit by itself: 16 points in all four keep the lock shut, while
    // 17 in one opens it. The strengthening levels do not count.
    for (std::string_view points : kBoughtKeys) {
        if (SecurityPlayerPrefs::GetInt(points, 0) >= kOpenPoints)
            return true;
    }
    return false;
}

void WeaponLock::on_enable() {
    if (engine::Button* button = get_component<engine::Button>()) {
        // Starts from closed, then takes the lock's state as it is at enabling.
        button->set_interactable(false);
        button->set_interactable(Opened());
    }
}

}  // namespace lobby
