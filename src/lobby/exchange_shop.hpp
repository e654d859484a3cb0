#pragma once
// Three lobby services around the currencies:
//
// * TransGold: gold exchanged for silver at three fixed rates.
// * BonusGameManager: the one-game experience and silver boosts ("apExpEx", "apIronEx"),
//   8 gold each, and the rates in force with the permanent boosts ("apExp", "apIron").
// * VideoAd: a rewarded video through the engine's rewarded-video service; a video watched
//   to the end starts a game with the free starting set 2 (or, while a set paid for is still
//   waiting, with that set). GoldRewardWindow shows a number of gold won.
//
// Each purchase is all or nothing and saved at once (lobby/shop_purchase.hpp). Main thread
// only; the video service calls back on the main thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"
#include "engine/video_ad.hpp"

namespace lobby {

class TransGold : public engine::Component {
  public:
    static constexpr int kNotEnoughGoldMsg = 201;
    static constexpr int kSilverMsg = 134;
    static constexpr int kReceivedMsg = 210;

    struct Rate {
        std::int32_t gold;
        std::int32_t silver;
        const char* amount;
    };
    static constexpr Rate kRates[] = {{1, 20, " 20"}, {10, 230, " 230"}, {100, 2500, " 2500"}};
    static constexpr int kRateCount = 3;

    // Exchanges at rate `index` (0 to 2); refused, with the gold kept, when the silver
    // would pass the largest amount the store holds.
    void OnTransClick(int index);
};

class BonusGameManager : public engine::Component {
  public:
    static constexpr std::int32_t kBoostPrice = 8;
    static constexpr int kNotEnoughGoldMsg = 201;
    static constexpr int kSilverMsg = 134;
    static constexpr int kExpMsg = 27;
    static constexpr int kExpBoughtMsg = 199;
    static constexpr int kSilverBoughtMsg = 200;

    engine::Ref<engine::Text> EffectText;
    engine::Ref<engine::Object> ExpBtn;
    engine::Ref<engine::Object> IronBtn;

    void on_enable() override { Refresh(); }
    // Shows both buttons, then the rates in force, hiding the button of a boost bought.
    void Refresh();
    // The one-game boosts; refused while the same boost waits for its battle.
    void AddExpBuy();
    void AddIronBuy();

    // The rate in percent with the permanent and the one-game boost given.
    static int rate(bool permanent, bool one_game) {
        return 100 + (permanent ? 50 : 0) + (one_game ? 50 : 0);
    }

  private:
    void buy(std::string_view flag, int bought_msg, std::string_view what);
};

class GoldRewardWindow : public engine::Component {
  public:
    static constexpr int kGotGoldMsg = 122;

    engine::Ref<engine::Text> GoldText;

    void OnActiveWindow(std::int32_t gold);
};

class VideoAd : public engine::Component,
                public engine::VideoAdInitializationListener,
                public engine::VideoAdLoadListener,
                public engine::VideoAdShowListener {
  public:
    static constexpr std::string_view kPlacement = "video";

    engine::Ref<engine::Object> Btn;
    engine::Ref<engine::Object> Btn2;
    engine::Ref<GoldRewardWindow> goldWindow;
    // A video was asked for and its result is pending.
    bool Reward = false;

    // Initialises the service with the game identifier (setting video_ad.game_id) and hides
    // both buttons until it answers.
    void awake() override;
    // Asks for a video, unless one is pending.
    void ShowRewardedAd();
    // Hides both buttons.
    void ActiveBtn();

    void on_initialization_complete() override;
    void on_initialization_failed(engine::VideoAdInitializationError error,
                                  std::string_view message) override;
    void on_ad_loaded(std::string_view placement) override;
    void on_ad_failed_to_load(std::string_view placement, engine::VideoAdLoadError error,
                              std::string_view message) override;
    void on_show_failure(std::string_view placement, engine::VideoAdShowError error,
                         std::string_view message) override;
    void on_show_start(std::string_view /*placement*/) override {}
    void on_show_click(std::string_view /*placement*/) override {}
    // Only a completed showing of "video" while its reward is pending starts the game.
    void on_show_complete(std::string_view placement,
                          engine::VideoAdCompletion completion) override;

  private:
    bool ours(std::string_view placement) const { return Reward && placement == kPlacement; }
};

}  // namespace lobby
