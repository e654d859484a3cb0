// The end of a match in the battle scene as the game builds it (without its session; a
// connection manager of its own reaches the loopback listener): the quit window and its
// texts, the result screen's lines and remark, the pay-out with its boosts once per battle
// however many windows show, a refused silver write, the leave message, the removal of the
// own unit and the return to the lobby through the start routing 160 seconds later.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/match_end.hpp"
#include "battle_fixture.hpp"
#include "engine/input.hpp"
#include "engine/prefs.hpp"
#include "record/language_mgr.hpp"
#include "record/save_data_sc.hpp"
#include "scenes/scenes.hpp"

namespace {

using namespace battle_test;
using record::SecurityPlayerPrefs;
namespace key = record::StoredKey;

constexpr std::int32_t kMe = 7;

// Expected texts are fetched by number from the message table, so the tests hold whatever wording
// it contains.
std::string msg(int number) {
    return record::LanguageMgr::GetMsg(number);
}

// Most callers pass -1 as the default, so that a stored 0 can be told from a key that was never
// written.
std::int32_t stored(std::string_view name, std::int32_t default_value) {
    return SecurityPlayerPrefs::GetInt(name, default_value);
}

// A test sets the player's numbers with standing(), opens the window with show_result(), then
// reads the outcome from the window's texts, the stored values and the leave messages at the
// listener. Stored values carry over from one enter_battle() to the next within a test, so silver
// adds up across battles.
class MatchEnd : public ::testing::Test {
  protected:
    // The order matters: the listener must exist before the engine is given its port, and the
    // scenes must be registered before enter_battle() loads one.
    void SetUp() override {
        server = std::make_unique<LoopbackServer>();
        fresh_engine(server->port());
        scenes::register_all();
        // A player past the tutorial: the routing opens the lobby.
        engine::prefs().set_int(key::Tuto, 3);
        enter_battle();
    }
    // Runs before the fixture's members are destroyed, so the engine goes down while the listener
    // and reader still exist.
    void TearDown() override { engine::testing::reset_engine(); }

    // Called again, this loads a new battle but keeps the connection and the reader, so
    // exits_sent() counts over all battles of a test. A failed ASSERT leaves this helper alone and
    // does not stop the calling test.
    void enter_battle() {
        ASSERT_TRUE(load_scene_without_session(scenes::kBattleScene, 0.0f));
        if (!manager_connected) {
            ASSERT_NE(connect_manager(*server), nullptr);
            manager_connected = true;
            reader = std::make_unique<SentReader>(*server);
        }
    }

    // Throws because a fatal gtest assertion needs a function returning void. The lookup is
    // repeated on each call; a reference from before enter_battle() belongs to the old scene and
    // must not be used after it.
    static engine::Object& object_named(std::string_view name) {
        engine::Object* o = scenes::find_scene_object(name);
        if (o == nullptr)
            throw std::runtime_error("no object " + std::string(name));
        return *o;
    }
    static battle::RestartGame& result(std::string_view window = scenes::kResultWindowObject) {
        return *object_named(window).get_component<battle::RestartGame>();
    }
    static battle::QuitManager& quit_manager() {
        return *engine::find_object_of_type<battle::QuitManager>();
    }
    // A missing text yields a marker, so the comparison fails with a readable message instead of a
    // null access.
    static std::string text(const engine::Ref<engine::Text>& t) {
        return t.get() != nullptr ? t.get()->text() : std::string("(no text)");
    }
    // Presses the button directly, without pointer input. The child must exist and carry a Button.
    static void press(engine::Object& window, std::string_view child) {
        window.transform().find(child)->object().get_component<engine::Button>()->press();
    }

    // The ranking panel's standing, as the server's own-rank report leaves it.
    static void standing(std::int32_t rank, std::int32_t total, std::int32_t kills,
                         std::int32_t points) {
        // The panel belongs to the current battle, so this must follow enter_battle() and come
        // before the result shows. MyRank takes the points third, whereas this helper takes kills
        // third and points fourth.
        world::RankManager& panel = *world::RankManager::current;
        panel.MyRank(rank, total, points);
        panel.Kill = kills;
    }
    // Shows the result window as the quit window's confirmation does.
    void show_result() {
        // The extra frame lasts zero seconds: the window gets a frame to do its work while the
        // countdown to the lobby does not move.
        quit_manager().OnExitGame();
        engine::testing::step_frames(1, 0.0f);
    }
    // Closes the window so that the next show_result() counts as a new showing.
    void hide_result() { object_named(scenes::kResultWindowObject).set_active(false); }
    std::size_t exits_sent() { return reader->of(id::EXIT_GAME).size(); }

    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<SentReader> reader;
    bool manager_connected = false;
};

// ---- the quit window --------------------------------------------------------------------

TEST_F(MatchEnd, TheBackKeyOpensTheQuitWindowWhoseTextFollowsTheDeadFlag) {
    const std::string warning = "<color=#ff0000>" + msg(443) + "</color>\n" + msg(442);
    const std::string keep = "<color=#00ff00>" + msg(441) + "</color>\n\n" + msg(442);
    // A stored 0 alone selects the green text. An absent key counts like a nonzero value, and 5
    // and -1 show that the check is not for 1.
    const std::pair<std::optional<std::int32_t>, std::string> cases[] = {
        {std::nullopt, warning}, {1, warning}, {0, keep}, {5, warning}, {-1, warning}};
    engine::Object& window = object_named(scenes::kQuitWindowObject);
    auto* quit = window.get_component<battle::QuitWindow>();
    for (const auto& [dead, expected] : cases) {
        SCOPED_TRACE(dead ? std::to_string(*dead) : std::string("absent"));
        if (dead) {
            SecurityPlayerPrefs::SetInt(key::dead, *dead);
        } else {
            SecurityPlayerPrefs::DeleteKey(key::dead);
        }
        EXPECT_FALSE(window.active_self());
        // A queued tap takes effect in the next frame, so the window can be checked only after the
        // step.
        engine::input().queue_key_tap("Escape");
        engine::testing::step_frames(1, 0.0f);
        ASSERT_TRUE(window.active_self());
        EXPECT_EQ(text(quit->msgText), expected);
        // Closing through the No button leaves the window hidden for the next round, which checks
        // that first.
        press(window, scenes::kNoButtonObject);
    }
    EXPECT_FALSE(object_named(scenes::kResultWindowObject).active_self());
    EXPECT_EQ(exits_sent(), 0u) << "closing the window leaves nothing";

    // Confirming closes it and shows the result.
    engine::input().queue_key_tap("Escape");
    engine::testing::step_frames(1, 0.0f);
    // No frame follows this press, so closing one window and opening the other must both happen
    // within the click.
    press(window, scenes::kYesButtonObject);
    EXPECT_FALSE(window.active_self());
    EXPECT_TRUE(object_named(scenes::kResultWindowObject).active_self());
}

// ---- the result screen ------------------------------------------------------------------

TEST(MatchRemark, ByStanding) {
    struct Case {
        std::int32_t rank, kills, points;
        int message;
    };
    // Rank 1 comes first: {1, 0, 10} gives 406 without a kill. Below that, two kills give 407 even
    // with 0 points. With one kill the points decide, and 50 is the edge: 49 gives 411, 50 gives
    // 408. No kills and no points, or negative ones, give 411.
    const Case cases[] = {
        {1, 0, 10, 406}, {1, 5, 900, 406}, {2, 1, 49, 411}, {2, 1, 50, 408},
        {2, 2, 0, 407},  {9, 3, 70, 407},  {0, 0, 0, 411},  {3, 0, -20, 411},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(battle::remark_message(c.rank, c.kills, c.points), c.message)
            << c.rank << "/" << c.kills << "/" << c.points;
    }
}

TEST_F(MatchEnd, TheResultShowsNameRankKillsPointsAndRemark) {
    SecurityPlayerPrefs::SetString(key::ID, "Mira");
    // Rank 2 of 5 with 3 kills and 40 points. The kills decide the remark, 407, since the rank is
    // not 1.
    standing(2, 5, 3, 40);
    show_result();
    const battle::RestartGame& r = result();
    EXPECT_EQ(text(r.IDText), "Mira");
    EXPECT_EQ(text(r.RankText), "Rank #2");
    EXPECT_EQ(text(r.killText), "Kill 3");
    EXPECT_EQ(text(r.RewardText), " 40");
    EXPECT_EQ(text(r.TotalRankText), "<color=yellow>#2</color>/5");
    EXPECT_EQ(text(r.RandMsgText), msg(407));
}

TEST_F(MatchEnd, WithoutAnyRankReportNothingIsPaid) {
    show_result();
    const battle::RestartGame& r = result();
    // With no name stored the window shows this placeholder.
    EXPECT_EQ(text(r.IDText), "???");
    EXPECT_EQ(text(r.RewardText), " 0");
    EXPECT_EQ(text(r.RandMsgText), msg(411));
    EXPECT_EQ(stored(key::Iron, -1), 0);
    EXPECT_EQ(stored(key::Kills, -1), 0);
}

struct PayoutCase {
    std::int32_t silver;
    std::int32_t points;
    bool permanent;  // "apIron"
    bool one_game;   // "apIronEx"
    std::int32_t silver_after;
    std::string reward_text;
};

// gtest finds this by argument-dependent lookup and uses it to describe a failing case. The boost
// flags print as digits, so "10" means the permanent one without the one-game one.
void PrintTo(const PayoutCase& c, std::ostream* os) {
    *os << c.points << " points, boosts " << c.permanent << c.one_game << ", silver " << c.silver;
}

// MatchEnd supplies the set-up and WithParamInterface supplies GetParam(), so each case starts
// with its own engine and battle.
class Payout : public MatchEnd, public ::testing::WithParamInterface<PayoutCase> {};

TEST_P(Payout, PaysThePointsWithTheBoostsOnce) {
    const PayoutCase& c = GetParam();
    // Silver is seeded through the guarded write so that the save checksum matches and the
    // pay-out's own write is accepted. The two boost flags can be set plainly afterwards without
    // upsetting it.
    ASSERT_TRUE(record::SaveDataSc::SetInt(key::Iron, c.silver));
    SecurityPlayerPrefs::SetInt(key::apIron, c.permanent ? 1 : 0);
    SecurityPlayerPrefs::SetInt(key::apIronEx, c.one_game ? 1 : 0);
    standing(3, 8, 2, c.points);
    // Reporting the standing has already stored the points under ClashRating. The pay-out must
    // leave them under Rating and set ClashRating to 0.
    ASSERT_EQ(stored(key::ClashRating, 0), c.points);
    // Taken after the seeding, so the final comparison sees just the saves made by showing the
    // result.
    const std::size_t saves = engine::prefs().save_count();

    show_result();
    EXPECT_EQ(stored(key::Iron, -1), c.silver_after);
    EXPECT_EQ(text(result().RewardText), c.reward_text);
    EXPECT_EQ(stored(key::apIronEx, -1), 0) << "the one-game boost is used up";
    EXPECT_EQ(stored(key::apIron, -1), c.permanent ? 1 : 0);
    EXPECT_EQ(stored(key::Kills, -1), 2);
    EXPECT_EQ(stored(key::Rating, -1), c.points) << "the points as reported";
    EXPECT_EQ(stored(key::ClashRating, -1), 0);
    EXPECT_GT(engine::prefs().save_count(), saves);
}

// Each boost adds half of the points, rounded on its own: 75 gives 38, so both give 76 and not 75,
// and 0 silver becomes 151. A bonus of 0 adds no "+0" to the text. For INT_MAX the half rounds to
// 1073741824, and twice that is one above INT_MAX, so the bonus itself is held there too.
INSTANTIATE_TEST_SUITE_P(
    Boosts, Payout,
    ::testing::Values(
        PayoutCase{10, 75, true, false, 123, " 75+38"},
        PayoutCase{0, 75, true, true, 151, " 75+76"}, PayoutCase{0, 75, false, true, 113, " 75+38"},
        PayoutCase{0, 75, false, false, 75, " 75"}, PayoutCase{0, 25, true, false, 37, " 25+12"},
        PayoutCase{0, 1, true, false, 1, " 1"}, PayoutCase{40, 0, true, true, 40, " 0"},
        // Negative points pay nothing and take nothing.
        PayoutCase{40, -60, true, true, 40, " -60"},
        PayoutCase{40, INT_MIN, true, false, 40, " " + std::to_string(INT_MIN)},
        // Added in 64 bits and held in the int32 range.
        PayoutCase{INT_MAX - 10, 75, true, true, INT_MAX, " 75+76"},
        PayoutCase{0, INT_MAX, true, true, INT_MAX,
                   " " + std::to_string(INT_MAX) + "+" + std::to_string(INT_MAX)}));

TEST(MatchPayout, HalfOfThePointsRoundsToEven) {
    const std::pair<std::int32_t, std::int32_t> halves[] = {{75, 38}, {25, 12}, {1, 0},  {3, 2},
                                                            {5, 2},   {0, 0},   {-9, 0}, {2, 1}};
    for (const auto& [points, half] : halves)
        EXPECT_EQ(battle::match_payout(0, points, true, false).bonus, half) << points;
}

TEST_F(MatchEnd, ARefusedSilverWriteShowsNoBonusAndKeepsTheBoostButStillReports) {
    ASSERT_TRUE(record::SaveDataSc::SetInt(key::Iron, 30));
    SecurityPlayerPrefs::SetInt(key::apIronEx, 1);
    standing(1, 4, 2, 75);
    // A progress value changed behind the save checksum's back: the next guarded write
    // resets the progress instead.
    SecurityPlayerPrefs::SetInt(key::Gold, 9999);
    // Declared before the connection because the handler writes to it by reference; locals are
    // destroyed in reverse order, so it outlives the connection.
    std::optional<battle::MatchResult> shown;
    const engine::Connection c =
        battle::RestartGame::shown().connect([&](const battle::MatchResult& r) { shown = r; });

    show_result();
    // The boost would have added 38. Since the silver was not written, the text must not promise
    // it.
    EXPECT_EQ(text(result().RewardText), " 75");
    // An accepted write would have left 30 + 75 + 38 = 143.
    EXPECT_EQ(stored(key::Iron, -1), 0) << "the reset's silver";
    EXPECT_EQ(stored(key::apIronEx, -1), 1);
    EXPECT_EQ(stored(key::Kills, -1), 2);
    EXPECT_EQ(stored(key::Rating, -1), 75);
    EXPECT_EQ(stored(key::ClashRating, -1), 0);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->refused);
    EXPECT_EQ(shown->bonus, 0);
}

TEST_F(MatchEnd, TheMatchPaysOnceHoweverManyWindowsShowAndHowOften) {
    standing(2, 6, 1, 75);
    std::vector<battle::MatchResult> shown;
    const engine::Connection c = battle::RestartGame::shown().connect(
        [&](const battle::MatchResult& r) { shown.push_back(r); });

    // The die screen's own result first.
    engine::Object& die = object_named("DieImage");
    // The die screen's result lies inside this image, so the image must be active before the
    // result can count as active in the hierarchy.
    die.set_active(true);
    press(die, scenes::kDieResultButtonObject);
    engine::testing::step_frames(1, 0.0f);
    ASSERT_TRUE(object_named(scenes::kDieResultObject).active_in_hierarchy());
    EXPECT_EQ(stored(key::Iron, -1), 75);
    EXPECT_EQ(stored(key::Rating, -1), 75);
    EXPECT_TRUE(result(scenes::kDieResultObject).Reward);

    // Then the main window, twice: the same texts, nothing paid, "Rating" kept.
    show_result();
    hide_result();
    show_result();
    EXPECT_EQ(stored(key::Iron, -1), 75);
    EXPECT_EQ(stored(key::Rating, -1), 75);
    EXPECT_EQ(stored(key::Kills, -1), 1);
    EXPECT_EQ(text(result().RewardText), " 75");
    // Reward belongs to the single window: it is true on the one that paid and false here, though
    // this window shows the same 75.
    EXPECT_FALSE(result().Reward);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(shown[0].paid);
    EXPECT_FALSE(shown[1].paid);
    EXPECT_FALSE(shown[2].paid);
    // Each showing tells the server again.
    EXPECT_EQ(exits_sent(), 3u);

    // The next battle is another match: it pays again.
    enter_battle();
    standing(1, 3, 0, 20);
    show_result();
    // Silver adds up over battles, 75 + 20 = 95, while Rating is replaced by the latest points.
    EXPECT_EQ(stored(key::Iron, -1), 95);
    EXPECT_EQ(stored(key::Rating, -1), 20);
}

TEST_F(MatchEnd, TheResultRemovesTheOwnUnitWithItsDeathMotion) {
    world::BattleManager& bm = *world::BattleManager::current;
    // The number set here must match the one given to AddPlayer, so that the new unit is the local
    // player's.
    bm.m_MySN = kMe;
    bm.AddPlayer(kMe, 100, 100, -1, {250.0f, 0.0f, 400.0f}, 3);
    engine::testing::step_frames(1, 0.0f);
    ASSERT_NE(player::local_player(), nullptr);
    engine::Object& body = player::local_player()->object();
    // Tells whether the object still exists. The plain reference above may be used only while this
    // one is set.
    const engine::Ref<engine::Object> body_ref(body);

    show_result();
    // The registry forgets the unit at once, while its object lives on under the tag "Die" until
    // the motion is over, less than 5.1 s later.
    EXPECT_EQ(bm.FindUser(kMe), nullptr);
    ASSERT_TRUE(body_ref) << "removed with its death motion, not at once";
    EXPECT_EQ(body.tag(), "Die");
    engine::testing::step_seconds(5.1f, 0.05f);
    EXPECT_FALSE(body_ref);
    // Shown again with the unit gone: nothing more to remove.
    hide_result();
    show_result();
    EXPECT_EQ(exits_sent(), 2u);
}

struct ReturnCase {
    std::int32_t step;  // "Tuto"
    int scene;
    std::int32_t step_after;
};

TEST_F(MatchEnd, TheReturnAfter160SecondsGoesThroughTheStartRouting) {
    // Step 3 opens the lobby and stays. Step 2 opens the lobby too but moves on to 3. Step 1 leads
    // to the second tutorial scene and becomes 2.
    const ReturnCase cases[] = {
        {3, scenes::kLobbyScene, 3}, {2, scenes::kLobbyScene, 3}, {1, scenes::kTutorialScene2, 2}};
    for (const ReturnCase& c : cases) {
        SCOPED_TRACE(c.step);
        enter_battle();
        // Set after the battle has loaded, because the routing must act on the value found at the
        // return.
        engine::prefs().set_int(key::Tuto, c.step);
        show_result();
        engine::testing::step_seconds(100.0f, 0.5f);
        // Shown again: the 160 seconds start over.
        hide_result();
        show_result();
        // By now 259 s have passed since the first showing. A countdown left from it would have
        // ended 60 s into this step, so still being in battle proves the restart. The next 1.5 s
        // reach 160.5 s after the second showing.
        engine::testing::step_seconds(159.0f, 0.5f);
        EXPECT_TRUE(world::BattleManager::current.get() != nullptr) << "left too early";
        engine::testing::step_seconds(1.5f, 0.5f);
        EXPECT_EQ(engine::active_scene().build_index(), c.scene);
        EXPECT_EQ(engine::prefs().get_int(key::Tuto, -1), c.step_after);
    }
}

TEST_F(MatchEnd, TheResultsButtonsLeaveForTheLobbyOrQuit) {
    show_result();
    // One frame of zero length is enough to reach the lobby, so the button does not wait for the
    // countdown.
    press(object_named(scenes::kResultWindowObject), scenes::kToLobbyButtonObject);
    engine::testing::step_frames(1, 0.0f);
    EXPECT_EQ(engine::active_scene().build_index(), scenes::kLobbyScene);

    // The lobby has replaced the battle scene, so the quit button needs a newly loaded one.
    enter_battle();
    show_result();
    press(object_named(scenes::kResultWindowObject), scenes::kQuitGameButtonObject);
    EXPECT_TRUE(engine::app().quit_requested());
}

}  // namespace
