/*
 * Handles the lobby's gold exchange, the next-battle boosts, the gold reward message and the
 * rewarded video. Both kinds of purchase check the balance first, pass the new amounts to
 * write_progress, and call finish_purchase and show the confirmation once that write is accepted;
 * a refused write goes to after_refusal instead. The video runs as a chain of callbacks: awake
 * starts the service, its completion shows the button, ShowRewardedAd requests a video,
 * on_ad_loaded shows it, and on_show_complete starts the game. Reward marks a request in progress
 * along that chain.
 */
#include "lobby/exchange_shop.hpp"

#include <fmt/format.h>

#include "engine/log.hpp"
#include "engine/settings.hpp"
#include "lobby/game_start.hpp"
#include "lobby/lobby_frame.hpp"
#include "lobby/shop_purchase.hpp"
#include "record/language_mgr.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"

namespace lobby {

namespace {

using record::LanguageMgr;
using record::SecurityPlayerPrefs;
namespace key = record::StoredKey;

// Just a stored 1 counts as set; a missing entry reads as 0.
bool flag_set(std::string_view name) {
    return SecurityPlayerPrefs::GetInt(name, 0) == 1;
}

}  // namespace

// ---- TransGold --------------------------------------------------------------------------

void TransGold::OnTransClick(int index) {
    if (index < 0 || index >= kRateCount)
        return;
    const Rate& r = kRates[index];
    const std::int32_t gold = SecurityPlayerPrefs::GetInt(key::Gold, 0);
    // Holding exactly the price is enough, and the test keeps the gold written below from going
    // negative.
    if (gold < r.gold) {
        show_message(kNotEnoughGoldMsg);
        report_shop_action(fmt::format("exchange {} gold: not enough gold ({})", r.gold, gold));
        return;
    }
    // The silver total is worked out before anything is written, so an exchange that would pass
    // the limit costs no gold.
    const std::optional<std::int32_t> silver =
        add_currency(SecurityPlayerPrefs::GetInt(key::Iron, 0), r.silver);
    if (!silver) {
        report_shop_action(
            fmt::format("exchange {} gold: refused, the silver would pass its limit", r.gold));
        return;
    }
    // Both balances go into one guarded write, so the gold is not paid in a separate step from the
    // silver received.
    if (!write_progress({{key::Gold, gold - r.gold}, {key::Iron, *silver}})) {
        after_refusal();
        report_shop_action(
            fmt::format("exchange {} gold: refused, the progress was reset", r.gold));
        return;
    }
    finish_purchase();
    show_text(LanguageMgr::GetMsg(kSilverMsg) + r.amount + LanguageMgr::GetMsg(kReceivedMsg));
    report_shop_action(fmt::format("exchange {} gold for {} silver (gold {}, silver {})", r.gold,
                                   r.silver, gold - r.gold, *silver));
}

// ---- BonusGameManager -------------------------------------------------------------------

void BonusGameManager::Refresh() {
    // Both buttons are shown first and then hidden by their flags, so the result depends on the
    // stored flags and not on what an earlier call left behind.
    show_object(ExpBtn, true);
    show_object(IronBtn, true);
    const bool exp_one_game = flag_set(key::apExpEx);
    const bool silver_one_game = flag_set(key::apIronEx);
    if (exp_one_game)
        show_object(ExpBtn, false);
    if (silver_one_game)
        show_object(IronBtn, false);
    if (engine::Text* text = EffectText.get()) {
        // Each rate takes two flags: the lasting one (apIron or apExp) and the one-battle one
        // (apIronEx or apExpEx), which buy sets.
        text->set_text(fmt::format("{} {}%\n{} {}%", LanguageMgr::GetMsg(kSilverMsg),
                                   rate(flag_set(key::apIron), silver_one_game),
                                   LanguageMgr::GetMsg(kExpMsg),
                                   rate(flag_set(key::apExp), exp_one_game)));
    }
}

void BonusGameManager::AddExpBuy() {
    buy(key::apExpEx, kExpBoughtMsg, "experience");
}

void BonusGameManager::AddIronBuy() {
    buy(key::apIronEx, kSilverBoughtMsg, "silver");
}

// Shared by both boosts: `flag` is the stored key to set, `bought_msg` the message for the
// confirmation and `what` the word used in the reports. Each way out after the flag test, except
// for too little gold, refreshes the buttons.
void BonusGameManager::buy(std::string_view flag, int bought_msg, std::string_view what) {
    // One boost per battle: a second one would be paid for and never used.
    if (flag_set(flag)) {
        Refresh();
        report_shop_action(fmt::format("{} boost: already bought for the next battle", what));
        return;
    }
    const std::int32_t gold = SecurityPlayerPrefs::GetInt(key::Gold, 0);
    if (gold < kBoostPrice) {
        show_message(kNotEnoughGoldMsg);
        report_shop_action(fmt::format("{} boost: not enough gold ({})", what, gold));
        return;
    }
    if (!write_progress({{key::Gold, gold - kBoostPrice}})) {
        after_refusal();
        Refresh();
        report_shop_action(fmt::format("{} boost: refused, the progress was reset", what));
        return;
    }
    // The flag is set after the payment was accepted, so a refused write leaves the boost off. It
    // must also come before the Refresh below, which reads it to hide the button.
    SecurityPlayerPrefs::SetInt(flag, 1);
    finish_purchase();
    show_text(LanguageMgr::GetMsg(bought_msg) + " +150% !");
    Refresh();
    report_shop_action(fmt::format("{} boost for the next battle, {} gold (gold {})", what,
                                   kBoostPrice, gold - kBoostPrice));
}

// ---- GoldRewardWindow -------------------------------------------------------------------

void GoldRewardWindow::OnActiveWindow(std::int32_t gold) {
    object().set_active(true);
    if (engine::Text* text = GoldText.get())
        text->set_text(fmt::format("{}{}", gold, LanguageMgr::GetMsg(kGotGoldMsg)));
}

// ---- VideoAd ----------------------------------------------------------------------------

void VideoAd::awake() {
    // The settings are loaded first because the game id is read from them on the next line.
    engine::load_default_settings();
    const std::string game_id = engine::settings().get_string("video_ad.game_id");
    engine::rewarded_video().initialize(game_id, false, this);
    // Nothing can be requested until the service is ready; on_initialization_complete shows Btn.
    show_object(Btn2, false);
    show_object(Btn, false);
}

void VideoAd::ActiveBtn() {
    show_object(Btn, false);
    show_object(Btn2, false);
}

void VideoAd::ShowRewardedAd() {
    // Reward means that a request is pending, not that a reward was earned. While it is set,
    // further taps do nothing, so one request cannot start a second load.
    if (Reward)
        return;
    ActiveBtn();
    Reward = true;
    engine::rewarded_video().load(kPlacement, this);
    report_shop_action("video: asked for");
}

void VideoAd::on_initialization_complete() {
    engine::log_info("Video ad service initialisation complete.");
    show_object(Btn, true);
}

void VideoAd::on_initialization_failed(engine::VideoAdInitializationError error,
                                       std::string_view message) {
    engine::log_info(fmt::format("Video ad service initialisation failed: {} - {}",
                                 engine::to_string(error), message));
}

void VideoAd::on_ad_loaded(std::string_view placement) {
    // The callbacks carry a placement name, and those for other placements are ignored.
    if (!ours(placement))
        return;
    engine::rewarded_video().show(kPlacement, this);
}

void VideoAd::on_ad_failed_to_load(std::string_view placement, engine::VideoAdLoadError error,
                                   std::string_view /*message*/) {
    if (!ours(placement))
        return;
    // Clearing the flag and showing the button again lets the player make a new request after a
    // failed load.
    Reward = false;
    show_object(Btn, true);
    report_shop_action(fmt::format("video: not loaded ({})", engine::to_string(error)));
}

void VideoAd::on_show_failure(std::string_view placement, engine::VideoAdShowError error,
                              std::string_view /*message*/) {
    // The buttons stay hidden for the rest of the lobby visit.
    if (ours(placement))
        report_shop_action(fmt::format("video: not shown ({})", engine::to_string(error)));
}

void VideoAd::on_show_complete(std::string_view placement, engine::VideoAdCompletion completion) {
    if (!ours(placement))
        return;
    // The reward depends on the video being watched to its end; any other completion is reported
    // and starts no game.
    if (completion != engine::VideoAdCompletion::completed) {
        // Nothing is given; the request stays pending until the lobby is loaded again.
        report_shop_action(fmt::format("video: {}, no reward", engine::to_string(completion)));
        return;
    }
    // The request is over, and the buttons are hidden again before the game start takes over.
    Reward = false;
    ActiveBtn();
    // The game start is looked up among this object's own components, so StartMainCam has to sit
    // on the same object as VideoAd.
    StartMainCam* frame = get_component<StartMainCam>();
    if (frame == nullptr) {
        engine::log_error("video: no game start on the video's object");
        return;
    }
    // A set paid for and not yet given goes first; the video then grants nothing more.
    if (StartMainCam::PaidSetPending()) {
        report_shop_action("video: watched; the game starts with the set already paid for");
        frame->GameStart();
        return;
    }
    report_shop_action(
        fmt::format("video: watched; the game starts with set {}", StartMainCam::kVideoSet));
    frame->BuyItemGameStart(StartMainCam::kVideoSet);
}

}  // namespace lobby
