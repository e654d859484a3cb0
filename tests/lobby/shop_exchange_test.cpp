// The gold exchange at each rate and at the int32 edge, the one-game boosts with the rates
// shown, and the rewarded video's callbacks: completed, skipped, failed, stray and repeated.

#include <gtest/gtest.h>

#include <limits>

#include "engine/video_ad.hpp"
#include "shop_fixture.hpp"

namespace lobby_test {
namespace {

using lobby::BonusGameManager;
using lobby::TransGold;
using lobby::VideoAd;

// Writes balances and flags straight into the store, presses a shop control or calls its
// component, and compares the balances, popup, save count and flags that result. The exchange and
// the rate display are checked from tables within one open lobby, while the boosts and the video
// run as sequences in which a step starts from what the previous one left. The video tests use the
// local ad service, whose answers arrive as frames are stepped, so the number of frames between a
// press and a check matters.
struct ExchangeCase {
    int rate;
    std::int32_t gold, silver;
    bool done;
    std::int32_t gold_after, silver_after;
};

TEST_F(ShopTest, TheExchangeAtEachRateWithNoneOneAndNinetyNineGold) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // One click makes one exchange, however much gold there is: 1 gold for 20 silver, 10 for 230,
    // or 100 for 2500, so 99 gold at rate 0 leaves 98. Silver may land exactly on the int32
    // maximum; one more would overflow, and then the gold is kept too.
    const ExchangeCase cases[] = {
        {0, 0, 0, false, 0, 0},
        {0, 1, 0, true, 0, 20},
        {0, 99, 5, true, 98, 25},
        {1, 1, 0, false, 1, 0},
        {1, 99, 0, true, 89, 230},
        {2, 99, 0, false, 99, 0},
        {2, 100, 7, true, 0, 2507},
        {0, 1, kMax - 20, true, 0, kMax},
        {0, 1, kMax - 19, false, 1, kMax - 19},
        {2, 500, kMax, false, 500, kMax},
    };
    open_lobby();
    auto& exchange = component<TransGold>();
    for (const ExchangeCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "rate " << c.rate << ", " << c.gold << " gold, " << c.silver << " silver");
        progress(key::Gold, c.gold);
        progress(key::Iron, c.silver);
        // Hides the popup left by the previous case, so a text read after the click comes from
        // this click.
        component<lobby::LobbyMsg>().Msgbtn.get()->set_active(false);
        const std::size_t saves = engine::prefs().save_count();
        exchange.OnTransClick(c.rate);
        EXPECT_EQ(gold(), c.gold_after);
        EXPECT_EQ(silver(), c.silver_after);
        // Both balances go out in a single save, and a refused exchange saves nothing.
        EXPECT_EQ(engine::prefs().save_count(), saves + (c.done ? 1u : 0u));
        // A refusal for lack of room for the silver matches neither branch; balances and save
        // count cover it.
        if (c.done) {
            EXPECT_EQ(popup(), msg(134) + TransGold::kRates[c.rate].amount + msg(210));
        } else if (c.gold < TransGold::kRates[c.rate].gold) {
            EXPECT_EQ(popup(), msg(201));
        }
    }
    EXPECT_EQ(msg(134) + TransGold::kRates[0].amount + msg(210), "Silver 20Received!");
    // Another index does nothing at all.
    progress(key::Gold, 1000);
    component<lobby::LobbyMsg>().Msgbtn.get()->set_active(false);
    for (int index : {-1, 3})
        exchange.OnTransClick(index);
    EXPECT_EQ(gold(), 1000);
    EXPECT_EQ(popup(), "");

    // A refused "Gold" write ends the exchange before "Iron": no silver handed back.
    progress(key::Iron, 300);
    open_tab(scenes::kShopTab);
    // Comes after the balances are written and the tab is open, since guarded writes are refused
    // from here on. The 1000 gold and 300 silver both read as 0 afterwards.
    break_save_checksum();
    press(scenes::exchange_object(0));
    EXPECT_EQ(gold(), 0);
    EXPECT_EQ(silver(), 0);
}

struct RateCase {
    int permanent_exp, one_game_exp, permanent_silver, one_game_silver;
    const char* text;
    bool exp_button, silver_button;
};

TEST_F(ShopTest, TheBoostWindowShowsTheRatesInForce) {
    // A rate is 100% plus 50% for the permanent flag and 50% for the one-game flag, so both give
    // 200%. A button disappears with its one-game flag alone; owning the permanent boost leaves it
    // on sale.
    const RateCase cases[] = {
        {0, 0, 0, 0, "Silver 100%\nEXP 100%", true, true},
        {1, 0, 0, 0, "Silver 100%\nEXP 150%", true, true},
        {1, 1, 0, 0, "Silver 100%\nEXP 200%", false, true},
        {0, 1, 0, 1, "Silver 150%\nEXP 150%", false, false},
        {0, 0, 1, 1, "Silver 200%\nEXP 100%", true, false},
    };
    open_lobby();
    open_tab(scenes::kShopTab);
    auto& boosts = component<BonusGameManager>();
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.text);
        SecurityPlayerPrefs::SetInt(key::apExp, c.permanent_exp);
        SecurityPlayerPrefs::SetInt(key::apExpEx, c.one_game_exp);
        SecurityPlayerPrefs::SetInt(key::apIron, c.permanent_silver);
        SecurityPlayerPrefs::SetInt(key::apIronEx, c.one_game_silver);
        boosts.Refresh();
        EXPECT_EQ(text_of(boosts.EffectText), c.text);
        EXPECT_EQ(shown(scenes::kExpBoostObject), c.exp_button);
        EXPECT_EQ(shown(scenes::kSilverBoostObject), c.silver_button);
    }
}

TEST_F(ShopTest, EachBoostCostsEightGoldOnceUntilItsBattleUsesIt) {
    open_lobby();
    open_tab(scenes::kShopTab);
    auto& boosts = component<BonusGameManager>();
    SecurityPlayerPrefs::SetInt(key::apExp, 1);
    // Exactly the price of one boost, so the purchase succeeds at the boundary and leaves 0 for
    // the next press.
    progress(key::Gold, 8);
    boosts.Refresh();
    const std::size_t saves = engine::prefs().save_count();
    press(scenes::kExpBoostObject);
    EXPECT_EQ(gold(), 0);
    EXPECT_EQ(stored(key::apExpEx, 0), 1);
    EXPECT_EQ(engine::prefs().save_count(), saves + 1);
    EXPECT_EQ(popup(), msg(199) + " +150% !");
    EXPECT_EQ(text_of(boosts.EffectText), "Silver 100%\nEXP 200%");
    EXPECT_FALSE(shown(scenes::kExpBoostObject));
    // The other boost now finds no gold.
    press(scenes::kSilverBoostObject);
    EXPECT_EQ(popup(), msg(201));
    EXPECT_EQ(stored(key::apIronEx, 0), 0);

    // A boost that waits for its battle is not sold again, whoever asks.
    progress(key::Gold, 100);
    boosts.AddExpBuy();
    EXPECT_EQ(gold(), 100);
    boosts.AddIronBuy();
    // The first call set the flag, so this one charges nothing: 100 - 8 = 92, not 84.
    boosts.AddIronBuy();
    EXPECT_EQ(gold(), 92);
    EXPECT_EQ(stored(key::apIronEx, 0), 1);
    EXPECT_EQ(popup(), msg(200) + " +150% !");

    // A refused write sets no flag.
    SecurityPlayerPrefs::SetInt(key::apIronEx, 0);
    break_save_checksum();
    boosts.AddIronBuy();
    EXPECT_EQ(stored(key::apIronEx, 0), 0);
    EXPECT_EQ(gold(), 0);
}

class VideoTest : public ShopTest {
  protected:
    engine::LocalVideoAdService& service() { return *engine::local_rewarded_video(); }
    static VideoAd& video() { return component<VideoAd>(); }
    static bool button() { return object_named(scenes::kVideoButtonObject).active_self(); }
    // The lobby, with the service answering the initialisation on the next frame.
    void open() {
        open_lobby();
        engine::testing::step_frames(1);
        open_tab(scenes::kShopTab);
    }
};

TEST_F(VideoTest, ACompletedVideoStartsTheGameWithTheFreeSet) {
    // Loads the scene directly, without the frame that open() adds, to see the button before the
    // service has answered.
    ASSERT_TRUE(engine::runtime().load_scene_now(scenes::kLobbyScene));
    EXPECT_EQ(service().game_id(), "ironmere-dev");
    EXPECT_FALSE(service().test_mode());
    EXPECT_FALSE(button()) << "hidden until the service is ready";
    engine::testing::step_frames(2);
    EXPECT_TRUE(button());
    open_tab(scenes::kShopTab);
    int plays = 0;
    const engine::Connection counting =
        lobby::SceneLoader::played().connect([&plays](int, const std::string&) { ++plays; });
    press(scenes::kVideoButtonObject);
    EXPECT_TRUE(video().Reward);
    EXPECT_FALSE(button());
    // A second press while the video is pending asks nothing more.
    video().ShowRewardedAd();
    EXPECT_EQ(service().load_requests(), 1);
    // Enough frames for the load to be answered, the video shown and its completion delivered.
    engine::testing::step_frames(3);
    EXPECT_EQ(service().show_requests(), 1);
    EXPECT_FALSE(video().Reward);
    EXPECT_EQ(stored(key::GameItem, 0), 2);
    EXPECT_TRUE(departing());
    // A repeated or stray completion does nothing more.
    EXPECT_EQ(plays, 1);
    video().on_show_complete("video", engine::VideoAdCompletion::completed);
    video().on_show_complete("other", engine::VideoAdCompletion::completed);
    EXPECT_EQ(plays, 1);
}

TEST_F(VideoTest, ASkippedOrFailedShowingGivesNothingAndKeepsTheButtonHidden) {
    using Show = engine::LocalVideoAdService::ShowOutcome;
    for (Show outcome : {Show::skipped, Show::unknown, Show::failed}) {
        fresh_engine();
        service().set_show_outcome(outcome);
        open();
        press(scenes::kVideoButtonObject);
        engine::testing::step_frames(3);
        // The request stays pending after a showing without reward, so the further call below asks
        // for no second load.
        EXPECT_TRUE(video().Reward);
        EXPECT_FALSE(button());
        EXPECT_EQ(stored(key::GameItem, 0), 0);
        EXPECT_FALSE(departing());
        video().ShowRewardedAd();
        EXPECT_EQ(service().load_requests(), 1);
    }
}

TEST_F(VideoTest, AFailedLoadShowsTheButtonAgainAndTheNextPressAsksAnew) {
    open();
    service().set_load_outcome(engine::LocalVideoAdService::LoadOutcome::failed);
    press(scenes::kVideoButtonObject);
    engine::testing::step_frames(2);
    // Unlike a failed showing, a failed load clears the pending request, which is what lets the
    // next press count as load request 2.
    EXPECT_FALSE(video().Reward);
    EXPECT_TRUE(button());
    service().set_load_outcome(engine::LocalVideoAdService::LoadOutcome::loaded);
    press(scenes::kVideoButtonObject);
    EXPECT_EQ(service().load_requests(), 2);
    engine::testing::step_frames(3);
    EXPECT_EQ(stored(key::GameItem, 0), 2);
}

TEST_F(VideoTest, StrayCallbacksDoNothingAndAPaidSetGoesFirst) {
    open();
    // Nothing asked for: a completion is stray.
    video().on_show_complete("video", engine::VideoAdCompletion::completed);
    // With no request pending, even a loaded answer for the right placement must not start a
    // showing.
    video().on_ad_loaded("video");
    EXPECT_EQ(service().show_requests(), 0);
    EXPECT_FALSE(departing());
    // Asked for, but another placement's answers.
    video().ShowRewardedAd();
    video().on_show_complete("other", engine::VideoAdCompletion::completed);
    video().on_ad_failed_to_load("other", engine::VideoAdLoadError::no_fill, "");
    EXPECT_TRUE(video().Reward);
    EXPECT_FALSE(departing());

    // A set paid for and not yet given: the video starts the game with it.
    SecurityPlayerPrefs::SetInt(key::GameItem, 4);
    video().on_show_complete("video", engine::VideoAdCompletion::completed);
    EXPECT_EQ(stored(key::GameItem, 0), 4);
    EXPECT_TRUE(departing());
    EXPECT_NE(popup(), msg(lobby::StartMainCam::kSetPendingMsg));
}

TEST_F(VideoTest, AFailedInitialisationKeepsTheButtonHidden) {
    // Has to precede open(), which loads the lobby and steps the frame that brings the answer.
    service().set_initialize_outcome(engine::LocalVideoAdService::InitializeOutcome::failed);
    open();
    EXPECT_FALSE(button());
    // The gold reward window opens and shows its amount even though the video service failed.
    component<lobby::GoldRewardWindow>().OnActiveWindow(3);
    EXPECT_TRUE(shown(scenes::kGoldRewardObject));
    EXPECT_EQ(text_of(component<lobby::GoldRewardWindow>().GoldText), "3Got ea of Gold!");
}

}  // namespace
}  // namespace lobby_test
