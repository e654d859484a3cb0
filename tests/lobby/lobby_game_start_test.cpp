// Leaving the lobby for a battle: the server list and its gates, the tabs, the death penalty
// before the load, the starting-set purchase and a set paid for but not yet given, and the
// scene loader's wait, tip and progress.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "engine/audio.hpp"
#include "engine/time.hpp"
#include "lobby_fixture.hpp"
#include "record/state_id.hpp"

namespace lobby_test {
namespace {

// ---- the server list --------------------------------------------------------------------

struct GateCase {
    // Stored before the list is shown; together with the bought stats it decides which entries can
    // be pressed.
    std::int32_t level;
    std::array<std::int32_t, 4> bought;  // PSTR, PHEA, PMAN, PLUK
    // Expected state of the entries by index, the same index that choosing an entry stores.
    std::array<bool, 6> open;
};

TEST_F(LobbyTest, ServerEntriesOpenByLevelAndBoughtStatsAtTheirEdges) {
    // The rows sit on both sides of each edge. Entry 0 closes above level 10 or once one bought
    // stat reaches 17; the stats are not summed, as four times 16 still leaves it open. Entry 2
    // opens at 6, entry 4 at 15, and entry 3 closes at 36. Entry 1 is open and entry 5 closed in
    // every row.
    const GateCase cases[] = {
        {1, {0, 0, 0, 0}, {true, true, false, true, false, false}},
        {10, {16, 16, 16, 16}, {true, true, true, true, false, false}},
        {10, {17, 0, 0, 0}, {false, true, true, true, false, false}},
        {10, {0, 17, 0, 0}, {false, true, true, true, false, false}},
        {10, {0, 0, 17, 0}, {false, true, true, true, false, false}},
        {10, {0, 0, 0, 17}, {false, true, true, true, false, false}},
        {11, {0, 0, 0, 0}, {false, true, true, true, false, false}},
        {5, {0, 0, 0, 0}, {true, true, false, true, false, false}},
        {6, {0, 0, 0, 0}, {true, true, true, true, false, false}},
        {14, {0, 0, 0, 0}, {false, true, true, true, false, false}},
        {15, {0, 0, 0, 0}, {false, true, true, true, true, false}},
        {35, {0, 0, 0, 0}, {false, true, true, true, true, false}},
        {36, {0, 0, 0, 0}, {false, true, true, false, true, false}},
    };
    open_lobby();
    for (const GateCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level);
        progress(key::LV, c.level);
        progress(key::PSTR, c.bought[0]);
        progress(key::PHEA, c.bought[1]);
        progress(key::PMAN, c.bought[2]);
        progress(key::PLUK, c.bought[3]);
        // The list decides each time it is shown.
        object_named(scenes::kServerListObject).set_active(false);
        press(scenes::kServerButtonObject);
        const auto* chooser = engine::find_object_of_type<lobby::Selectserver>();
        ASSERT_NE(chooser, nullptr);
        // An assertion that stops the test, because the loop below indexes six entries.
        ASSERT_EQ(chooser->btnarray.size(), 6u);
        for (std::size_t i = 0; i < c.open.size(); ++i)
            EXPECT_EQ(chooser->btnarray[i].get()->interactable(), c.open[i]) << "entry " << i;
    }
}

TEST_F(LobbyTest, ChoosingAServerStoresItSavesAndClosesTheList) {
    open_lobby();
    press(scenes::kServerButtonObject);
    EXPECT_TRUE(object_named(scenes::kServerListObject).active_self());
    const std::size_t saves = engine::prefs().save_count();
    // Entry 3 is open at level 1, the level of an empty store, so no progress has to be written
    // first.
    press(scenes::server_entry_object(3));
    EXPECT_EQ(stored(key::svid, -1), 3);
    EXPECT_EQ(engine::prefs().save_count(), saves + 1);
    EXPECT_FALSE(object_named(scenes::kServerListObject).active_self());

    // An entry the player's level keeps closed is not chosen by any caller.
    auto* chooser = engine::find_object_of_type<lobby::Selectserver>(true);
    // The list is closed by now, so the chooser was searched for among inactive objects too.
    // Calling it directly goes round the disabled buttons: 4 needs level 15, 5 is closed and -1 is
    // no entry, and the stored 3 survives all three.
    chooser->OnchangeVal(4);
    chooser->OnchangeVal(5);
    chooser->OnchangeVal(-1);
    EXPECT_EQ(stored(key::svid, -1), 3);
    progress(key::LV, 15);
    // The level is read at the call: 15 is enough at once, without the list being shown again.
    chooser->OnchangeVal(4);
    EXPECT_EQ(stored(key::svid, -1), 4);
}

// ---- tabs -------------------------------------------------------------------------------

TEST_F(LobbyTest, TabsOpenOneAtATimeAndTheOpenTabPressedAgainGoesHome) {
    open_lobby();
    lobby::StartMainCam& f = frame();
    // Collects every active tab, so comparing with a list of one also proves that the others are
    // closed.
    const auto open_tabs = [&f] {
        std::vector<int> open;
        for (std::size_t i = 0; i < f.MenuArray.size(); ++i) {
            if (f.MenuArray[i].get()->active_self())
                open.push_back(static_cast<int>(i));
        }
        return open;
    };
    EXPECT_EQ(open_tabs(), std::vector<int>{0}) << "the lobby opens on the home tab";
    // The presses build on each other. The second 2 finds its tab open and returns to 0, pressing
    // 0 at home stays there, and 9 and -1 lie outside the tabs and leave tab 1 open.
    const std::pair<int, int> presses[] = {{2, 2}, {2, 0}, {0, 0}, {5, 5}, {1, 1}, {9, 1}, {-1, 1}};
    for (const auto& [tab, shown] : presses) {
        f.SelectMenu(tab);
        EXPECT_EQ(open_tabs(), std::vector<int>{shown}) << "after pressing " << tab;
    }
}

// ---- game start -------------------------------------------------------------------------

struct PenaltyCase {
    // Empty means the flag is not stored, which must count as dead just as 1 does; 0 and 2 must
    // not.
    std::optional<std::int32_t> dead;
    bool penalty;
};

TEST_F(LobbyTest, AGameStartAppliesTheDeathPenaltyBeforeTheBattleLoads) {
    const PenaltyCase cases[] = {{std::nullopt, true}, {1, true}, {0, false}, {2, false}};
    for (const PenaltyCase& c : cases) {
        SCOPED_TRACE(c.dead ? std::to_string(*c.dead) : std::string("dead absent"));
        fresh_engine();
        // Values that the penalty would visibly change, so a case without it can show that they
        // were left alone.
        progress(key::LV, 25);
        progress(key::EXP, 40);
        progress(key::STR, 9);
        if (c.dead)
            SecurityPlayerPrefs::SetInt(key::dead, *c.dead);
        open_lobby();
        press(scenes::kGameStartButtonObject);

        // At once, while the lobby still shows the loading screen.
        EXPECT_EQ(engine::active_scene().build_index(), scenes::kLobbyScene);
        EXPECT_TRUE(departing());
        // Level 25 falls to 22, as the restore window previews it. Experience goes to 0, the stat
        // returns to 1, and the points become 21, one for each level above the first.
        EXPECT_EQ(stored(key::LV, 1), c.penalty ? 22 : 25);
        EXPECT_EQ(stored(key::EXP, 0), c.penalty ? 0 : 40);
        EXPECT_EQ(stored(key::STR, 1), c.penalty ? 1 : 9);
        EXPECT_EQ(stored(key::POINT, 0), c.penalty ? 21 : 0);
        if (c.penalty) {
            // The penalty clears the flag, so the next start does not take levels a second time.
            // The default of 1 means that the 0 must really have been stored.
            EXPECT_EQ(stored(key::dead, 1), 0);
        }

        // Three seconds of waiting, and a little more for the frames the load itself takes.
        engine::testing::step_seconds(3.2f, 1.0f / 60.0f);
        EXPECT_EQ(engine::active_scene().build_index(), scenes::kBattleScene);
    }
}

TEST_F(LobbyTest, AGameStartHidesTheLobbyAndLoadsTheSceneOfTheStoredServer) {
    // Entry 4 needs level 15; below that the choice would be refused and another scene would load.
    progress(key::LV, 20);
    open_lobby();
    press(scenes::kServerButtonObject);
    press(scenes::server_entry_object(4));
    press(scenes::kGameStartButtonObject);
    // The frame belongs to the lobby scene, so everything read through it is checked before the
    // battle scene replaces the lobby.
    const lobby::StartMainCam& f = frame();
    for (const engine::Ref<engine::Object>& panel : f.MenuArray)
        EXPECT_FALSE(panel.get()->active_self());
    EXPECT_FALSE(f.BGM.get()->active_self());
    EXPECT_TRUE(f.StartSound.get()->active_self());
    EXPECT_EQ(loader().scene, scenes::kBattleSmallScene);
    engine::testing::step_seconds(3.2f, 1.0f / 60.0f);
    EXPECT_EQ(engine::active_scene().build_index(), scenes::kBattleSmallScene);
}

// ---- starting sets ----------------------------------------------------------------------

struct PurchaseCase {
    // The first three fields are the state before the purchase and the set asked for; the last
    // four are what must hold afterwards.
    std::int32_t silver;
    std::int32_t set;
    std::int32_t pending;  // "GameItem" before
    std::int32_t silver_after;
    std::int32_t set_after;
    int message;  // the popup, -1 for none
    bool departs;
};

// GoogleTest finds this function through the namespace of its argument and uses it to name the
// parameter in messages, so it has to stay beside the struct.
void PrintTo(const PurchaseCase& c, std::ostream* os) {
    *os << c.silver << " silver, set " << c.set << ", pending " << c.pending;
}

// LobbyTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Purchase : public LobbyTest, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(Purchase, ChargesStoresAndStartsOrRefuses) {
    const PurchaseCase& c = GetParam();
    progress(key::Iron, c.silver);
    // Zero stands for no pending set and leaves the key absent, as in a new store.
    if (c.pending != 0)
        SecurityPlayerPrefs::SetInt(key::GameItem, c.pending);
    open_lobby();
    shop().OnBuyClick(c.set);
    EXPECT_EQ(stored(key::Iron, 0), c.silver_after);
    EXPECT_EQ(stored(key::GameItem, 0), c.set_after);
    EXPECT_EQ(popup(), c.message >= 0 ? msg(c.message) : std::string());
    EXPECT_EQ(departing(), c.departs);
    // Holds for sales and refusals alike: the counter on screen must agree with the stored silver
    // right after the call.
    EXPECT_EQ(text_of(lobby::LobbyManager::current->IronText), std::to_string(c.silver_after));
}

// Sets 3 and 1 are tried with the exact price and with one silver less. Set 2 costs 30, so 500
// leaves 470. The unknown sets get 20000 silver, more than the 10000 that GetPriceItemBox returns
// for them, so their refusal cannot come from a lack of money.
INSTANTIATE_TEST_SUITE_P(
    Sets, Purchase,
    ::testing::Values(
        PurchaseCase{100, 3, 0, 0, 3, 202, true}, PurchaseCase{99, 3, 0, 99, 0, 203, false},
        PurchaseCase{15, 1, 0, 0, 1, 202, true}, PurchaseCase{14, 1, 0, 14, 0, 203, false},
        PurchaseCase{500, 2, 0, 470, 2, 202, true}, PurchaseCase{160, 4, 0, 0, 4, 202, true},
        // A set paid for and not yet given is kept: nothing more is sold.
        PurchaseCase{500, 4, 2, 500, 2, lobby::StartMainCam::kSetPendingMsg, false},
        // Only the four sets exist.
        PurchaseCase{20000, 5, 0, 20000, 0, -1, false},
        PurchaseCase{20000, 0, 0, 20000, 0, -1, false},
        PurchaseCase{20000, -1, 0, 20000, 0, -1, false}));

TEST_F(LobbyTest, ARefusedSilverWriteSellsNothing) {
    // Set 1 costs 15, so 50 is plenty and the refusal can come only from the guarded write.
    progress(key::Iron, 50);
    open_lobby();
    break_save_checksum();
    shop().OnBuyClick(1);
    EXPECT_NE(popup(), msg(lobby::ItemShopManager::kPurchasedMsg));
    EXPECT_EQ(stored(key::GameItem, 0), 0);
    EXPECT_FALSE(departing());
    // The reset's silver, drawn at once.
    EXPECT_EQ(stored(key::Iron, -1), 0);
    EXPECT_EQ(text_of(lobby::LobbyManager::current->IronText), "0");
}

// A store that keeps, like a device, only what a save made durable.
class DurableStore final : public engine::PreferenceStore {
  public:
    // The values as of the last save; anything written after it is missing here, as it would be
    // after a sudden end.
    std::map<std::string, Value, std::less<>> durable;

  protected:
    bool persist(const std::map<std::string, Value, std::less<>>& values, std::string&) override {
        // Copies the whole map, so later writes to the live store do not reach the saved state.
        durable = values;
        return true;
    }
};

class Reopened final : public engine::PreferenceStore {
  public:
    explicit Reopened(std::map<std::string, Value, std::less<>> values) {
        // Starts from the values an earlier store had saved, which stands in for the next run of
        // the application.
        replace_values(std::move(values));
    }

  protected:
    bool persist(const std::map<std::string, Value, std::less<>>&, std::string&) override {
        return true;
    }
};

TEST_F(LobbyTest, TheSetIsSavedWithItsChargeSoAnEndWhileLoadingKeepsIt) {
    auto owned = std::make_unique<DurableStore>();
    // Ownership passes to the engine on the next line, and this pointer stays usable until another
    // store is set. The saved map is copied into the new store's constructor argument before that
    // happens.
    DurableStore* store = owned.get();
    engine::set_prefs(std::move(owned));
    progress(key::Iron, 120);
    open_lobby();
    shop().OnBuyClick(3);
    ASSERT_TRUE(departing());
    // The application ends during the loading screen: what the next run finds.
    engine::set_prefs(std::make_unique<Reopened>(store->durable));
    // Set 3 costs 100, so 120 leaves 20. Charge and set must both be in the saved state: one
    // without the other would lose the player's silver or give the set away.
    EXPECT_EQ(stored(key::Iron, -1), 20);
    EXPECT_EQ(stored(key::GameItem, 0), 3);
}

TEST_F(LobbyTest, APendingSetRefusesTheVideoSetAndDepartsWithTheGame) {
    SecurityPlayerPrefs::SetInt(key::GameItem, 4);
    open_lobby();
    // The video's set would overwrite the 4 already paid for, so the call is refused before
    // anything is stored or started.
    frame().AdsGameStart();
    EXPECT_EQ(popup(), msg(lobby::StartMainCam::kSetPendingMsg));
    EXPECT_EQ(stored(key::GameItem, 0), 4);
    EXPECT_FALSE(departing());

    // An ordinary start is still allowed with a set pending, and it leaves the stored set in place
    // for the battle.
    press(scenes::kGameStartButtonObject);
    EXPECT_TRUE(departing());
    EXPECT_EQ(stored(key::GameItem, 0), 4) << "the set paid for goes with this game";

    // Without a pending set the video's set is given and the game starts.
    fresh_engine();
    open_lobby();
    frame().AdsGameStart();
    EXPECT_EQ(stored(key::GameItem, 0), lobby::StartMainCam::kVideoSet);
    EXPECT_TRUE(departing());
}

TEST_F(LobbyTest, SetPricesAndCaptions) {
    // Numbers other than 1 to 4 get 10000 instead of an error, so a price alone does not prove
    // that a set exists.
    const std::pair<std::int32_t, std::int32_t> prices[] = {{1, 15},  {2, 30},    {3, 100},
                                                            {4, 160}, {0, 10000}, {5, 10000}};
    for (const auto& [set, price] : prices)
        EXPECT_EQ(lobby::ItemShopManager::GetPriceItemBox(set), price) << set;
}

// ---- the scene loader -------------------------------------------------------------------

TEST_F(LobbyTest, TheLoaderWaitsThreeSecondsThenLoadsWithProgress) {
    open_lobby();
    // A stopped clock before the call shows that OnPlay itself puts the scale back to 1.
    engine::time().set_time_scale(0.0f);
    // The scripted draw picks the tip: 2 leads to message 177, counted from 175.
    engine::random().script({2});
    loader().OnPlay(scenes::kBattleScene);
    EXPECT_FLOAT_EQ(engine::time().time_scale(), 1.0f);
    EXPECT_TRUE(departing());
    EXPECT_EQ(text_of(loader().loadingText), msg(lobby::SceneLoader::kConnectingMsg));
    EXPECT_EQ(text_of(loader().loadingTipText), msg(177));

    std::vector<float> progress_seen;
    const engine::Connection watch =
        lobby::SceneLoader::progressed().connect([&](float p) { progress_seen.push_back(p); });
    // 59 steps of 0.05 s end just short of three seconds, so neither a scene change nor a progress
    // report may have happened.
    engine::testing::step_seconds(2.95f, 0.05f);
    EXPECT_EQ(engine::active_scene().build_index(), scenes::kLobbyScene);
    EXPECT_TRUE(progress_seen.empty()) << "loading began before the wait was over";
    // At most ten more frames, so a loader that does not finish fails the next check instead of
    // hanging the test.
    for (int i = 0; i < 10 && engine::active_scene().build_index() == scenes::kLobbyScene; ++i)
        engine::testing::step_frames(1, 0.05f);
    EXPECT_EQ(engine::active_scene().build_index(), scenes::kBattleScene);
    // Stops the test on an empty list, because front() and back() below need an element.
    ASSERT_FALSE(progress_seen.empty());
    EXPECT_FLOAT_EQ(progress_seen.front(), 0.0f);
    for (std::size_t i = 1; i < progress_seen.size(); ++i)
        EXPECT_GT(progress_seen[i], progress_seen[i - 1]);
    EXPECT_LT(progress_seen.back(), 1.0f);
}

TEST_F(LobbyTest, ASecondPlayDuringTheWaitChangesSceneAndTipButNotTheWait) {
    open_lobby();
    // One draw for each of the three calls: 0, 5 and 3 select messages 175, 180 and 178, so a
    // repeated call draws a new tip.
    engine::random().script({0, 5, 3});
    loader().OnPlay(scenes::kBattleScene);
    EXPECT_EQ(text_of(loader().loadingTipText), msg(175));
    // Start of the only wait there should be. The later calls come at 1.5 s and 2.5 s, and the
    // scene of the last one must win.
    const double first = engine::time().time_as_double();
    engine::testing::step_seconds(1.5f, 0.05f);
    loader().OnPlay(scenes::kBattleColdScene);
    EXPECT_EQ(text_of(loader().loadingTipText), msg(180));
    engine::testing::step_seconds(1.0f, 0.05f);
    loader().OnPlay(scenes::kBattleSmallScene);
    EXPECT_EQ(text_of(loader().loadingTipText), msg(178));
    // Ends after ten seconds of engine time even if the lobby is never left.
    while (engine::active_scene().build_index() == scenes::kLobbyScene &&
           engine::time().time_as_double() - first < 10.0)
        engine::testing::step_frames(1, 0.05f);
    EXPECT_EQ(engine::active_scene().build_index(), scenes::kBattleSmallScene);
    // Three seconds after the first call, plus the few frames the load takes.
    EXPECT_NEAR(engine::time().time_as_double() - first, 3.0 + 0.2, 0.11);
}

TEST_F(LobbyTest, TheLoadingCaptionPulsesAndASecondLoaderStandsAside) {
    open_lobby();
    loader().OnPlay(scenes::kBattleScene);
    engine::Text* caption = loader().loadingText.get();
    std::vector<float> alphas;
    // Six frames of 0.25 s take 1.5 s, well inside the three-second wait, so the lobby and its
    // caption still exist.
    for (int i = 0; i < 6; ++i) {
        engine::testing::step_frames(1, 0.25f);
        // The alpha rises and falls in a straight line with a period of 2.5 s: at 0.25 s the phase
        // is 0.2 and so is the alpha, at 1.25 s the phase is 1 and the caption is fully opaque.
        const float t = engine::time().time() * 0.8f;
        EXPECT_NEAR(caption->color().a, 1.0f - std::fabs(std::fmod(t, 2.0f) - 1.0f), 1e-5f);
        alphas.push_back(caption->color().a);
    }
    // Five frames, half a period, lie between the two, so an alpha of 0.2 would have become 0.8; a
    // caption that stands still fails.
    EXPECT_NE(alphas.front(), alphas.back());

    lobby::SceneLoader* first = lobby::SceneLoader::current.get();
    engine::create_object("Another")->add_component<lobby::SceneLoader>();
    // The second loader reports an error and leaves current as it was, so the wait already running
    // keeps its loader.
    EXPECT_EQ(lobby::SceneLoader::current.get(), first);
    EXPECT_TRUE(
        engine::journal().contains(engine::JournalKind::log_error, "SceneLoader NotSingle"));
}

}  // namespace
}  // namespace lobby_test
