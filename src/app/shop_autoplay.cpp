/*
 * Spends the player's silver and gold in the lobby by pressing its controls, one move at a time.
 * Each call of step() tries the stages in order (a stat point, the weapon upgrade, an exchange,
 * the video, the way back to the first tab) and ends at the first that reports a move; false means
 * nothing is left to do. A stage may need several calls, since a tab or window it opens is used in
 * a later one. Done flags keep finished stages from starting again.
 */
#include "app/shop_autoplay.hpp"

#include "app/autoplay_controls.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "engine/runtime.hpp"
#include "engine/settings.hpp"
#include "engine/ui.hpp"
#include "lobby/game_start.hpp"
#include "lobby/lobby_frame.hpp"
#include "lobby/shop_upgrades.hpp"
#include "scenes/lobby_shop.hpp"
#include "scenes/scenes.hpp"

namespace app {

namespace {

// Empty both for a missing text and for one that is not a number.
std::optional<std::int64_t> number_in(const engine::Ref<engine::Text>& text) {
    const engine::Text* t = text.get();
    return t != nullptr ? engine::parse_int64(t->text()) : std::nullopt;
}

// Opens lobby tab `index` with its tab button; false when it is open already.
bool open_tab(int index) {
    const auto* frame = engine::find_object_of_type<lobby::StartMainCam>();
    if (frame == nullptr || frame->selectIndex == index)
        return false;
    return press(on_view(scenes::tab_button_object(index)));
}

// The cheapest stat point on offer: its stat and price.
std::optional<std::pair<int, std::int64_t>> cheapest_point() {
    const auto* points = engine::find_object_of_type<lobby::BuyStateManager>();
    if (points == nullptr)
        return std::nullopt;
    // The strict comparison keeps the first of equal prices: 300, 200, 200 picks stat 1. Points
    // whose button is hidden or whose price cannot be read are passed over.
    std::optional<std::pair<int, std::int64_t>> best;
    for (int i = 0; i < lobby::kUpgradeStats; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const engine::Object* up = points->UpBtn[at].get();
        const std::optional<std::int64_t> price = number_in(points->PriceText[at]);
        if (up == nullptr || !up->active_self() || !price)
            continue;
        if (!best || *price < best->second)
            best = std::pair{i, *price};
    }
    return best;
}

}  // namespace

bool ShopAutoPlay::step() {
    // On the first call only: with neither silver nor gold, the three spending stages are skipped.
    // The video and the way home are still tried.
    if (!looked_) {
        looked_ = true;
        if (counter_shown(false) <= 0 && counter_shown(true) <= 0)
            point_done_ = strengthen_done_ = exchange_done_ = true;
    }
    // The || chain stops at the first stage that returns true, so later stages wait for another
    // call.
    return buy_point() || strengthen() || exchange() || watch_video() || back_home();
}

bool ShopAutoPlay::watch_video() {
    if (video_done_ || departed_)
        return false;
    // The video is only for a visit after a battle in which the silver does not reach the price of
    // the first set.
    if (!after_battle_ || counter_shown(false) >= lobby::ItemShopManager::GetPriceItemBox(
                                                      lobby::ItemShopManager::kFirstSet)) {
        video_done_ = true;
        return false;
    }
    if (open_tab(scenes::kShopTab))
        return true;
    // Marked done before the press, so the button is tried once. When the press works, departed_
    // also holds back_home() off, which would otherwise switch tabs.
    video_done_ = true;
    departed_ = press(on_view(scenes::kVideoButtonObject));
    return departed_;
}

bool ShopAutoPlay::buy_point() {
    if (point_done_)
        return false;
    if (open_tab(scenes::kStatusTab))
        return true;
    // One attempt per visit, whether or not the point can be afforded.
    point_done_ = true;
    const auto best = cheapest_point();
    return best && best->second <= counter_shown(false) &&
           press(on_view(scenes::stat_up_object(best->first)));
}

bool ShopAutoPlay::strengthen() {
    if (strengthen_done_)
        return false;
    // What is on view decides the step: no window, open it; the window alone, choose a row; the
    // confirmation, start or close.
    engine::Object* window = on_view(scenes::kWeaponWindowObject);
    if (window == nullptr) {
        if (open_tab(scenes::kStatusTab))
            return true;
        // Done only if the press fails; after a good one the next call finds the window open and
        // goes on from there.
        strengthen_done_ = !press(on_view(scenes::kWeaponLockObject));
        return !strengthen_done_;
    }
    engine::Object* confirm = on_view(scenes::kWeaponConfirmObject);
    const auto* upgrade = engine::find_object_of_type<lobby::WeaponUpgrade>();
    if (confirm == nullptr && upgrade != nullptr) {
        // The row at the lowest level that still offers an attempt.
        int row = -1;
        // Starts at the maximum so that the first usable row wins. Ties keep the upper row: levels
        // 3, 1, 1 choose row 1.
        std::int64_t lowest = std::numeric_limits<std::int64_t>::max();
        for (int i = 0; i < lobby::kUpgradeStats; ++i) {
            const lobby::WeaponBtn* b = upgrade->WeaponArray[static_cast<std::size_t>(i)].get();
            const engine::Button* button = b != nullptr ? b->Upbtn.get() : nullptr;
            if (button == nullptr || !button->is_interactable())
                continue;
            const std::string& text = b->UpText.get()->text();
            const std::int64_t level = engine::parse_int64(text.substr(1)).value_or(0);
            if (level < lowest) {
                lowest = level;
                row = i;
            }
        }
        if (row >= 0 && press(on_view(scenes::weapon_row_object(row))))
            return true;
    }
    strengthen_done_ = true;
    if (confirm != nullptr && upgrade != nullptr) {
        const std::int64_t silver = number_in(upgrade->PreTextSilver).value_or(0);
        const std::int64_t gold = number_in(upgrade->PostTextGold).value_or(0);
        // Both prices must be covered, silver and gold, before the start is pressed.
        if (silver <= counter_shown(false) && gold <= counter_shown(true) &&
            press(on_view(scenes::kWeaponStartObject)))
            return true;
        press_in(*confirm, scenes::kCloseButtonObject);
    }
    return press_in(*window, scenes::kCloseButtonObject);
}

bool ShopAutoPlay::exchange() {
    if (exchange_done_)
        return false;
    // Gold is exchanged only when silver is short. With the cheapest point at 500, 200 silver and
    // 3 gold lead to the exchange, while 600 silver ends the stage. No point on offer counts as
    // short too.
    const auto best = cheapest_point();
    const bool short_of_silver = !best || best->second > counter_shown(false);
    if (!short_of_silver || counter_shown(true) < 1) {
        exchange_done_ = true;
        return false;
    }
    if (open_tab(scenes::kShopTab))
        return true;
    exchange_done_ = true;
    return press(on_view(scenes::exchange_object(0)));
}

bool ShopAutoPlay::back_home() {
    if (departed_)
        return false;
    // Closes what lies on top first: the result, then the weapon window, then the tab, one per
    // call. Once tab 0 is open, open_tab() returns false and step() has nothing left.
    if (engine::Object* result = on_view(scenes::kWeaponResultObject))
        return press_in(*result, scenes::kCloseButtonObject);
    if (engine::Object* window = on_view(scenes::kWeaponWindowObject))
        return press_in(*window, scenes::kCloseButtonObject);
    return open_tab(0);
}

}  // namespace app
