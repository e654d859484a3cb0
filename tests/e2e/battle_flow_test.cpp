// The battle session end to end: the headless client against the stand-in battle server,
// from the version check and the room join through its reports, to every way a battle ends
// early (version mismatch, full room, lost or missing connection, a long pause).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.hpp"
#include "items/craft_manager.hpp"
#include "record/save_data_mgr.hpp"

namespace e2e {
namespace {

// Frames are stamped when the relay sees them, which may be a few frames after the client
// sent them; never before.
constexpr double kLate = 0.25;
// Slack for rounding when two clock readings are subtracted; beyond it, no event may come before
// its delay.
constexpr double kEarly = 1e-4;

// The assertion returns only from this helper, so the dereferences below are not reached without a
// time, while the calling test carries on after the failure. With from = 10 and delay = 3, times
// from 12.9999 to 13.25 pass.
void expect_delay(double from, std::optional<double> at, double delay, const char* what) {
    ASSERT_TRUE(at.has_value()) << what << " never happened";
    EXPECT_GE(*at - from, delay - kEarly) << what << " too early";
    EXPECT_LE(*at - from, delay + kLate) << what << " too late";
}

// Returns the clock when the wait ends, so the result is as fine as the steps of run_until. A
// timeout gives nullopt, which callers must rule out before they dereference.
std::optional<double> time_of_console(Battle& b, std::string_view line, double max_seconds) {
    if (!b.run_until([&] { return Battle::console_has(line); }, max_seconds))
        return std::nullopt;
    return b.now();
}

TEST(BattleFlow, JoinThenNameAndLevelAfterOneSecondAndReportsAfterTwo) {
    Battle b;
    ASSERT_TRUE(b.run_until([&] { return b.joined(); }, 20));
    // Both report delays are measured from here, so the clock is read before any further frame
    // runs.
    const double joined_at = b.now();

    // The version went out first (4102), then the join of room 0.
    const auto versions = b.relay().client_frames(id::PROGRAM_VER);
    ASSERT_EQ(versions.size(), 1u);
    ASSERT_GE(versions[0].fields.size(), 2u);
    // The low byte comes first: 4102 is 6 + 16 * 256, so the fields are 6 and 16, and 6 | 16 << 8
    // gives 4102 because the shift binds before the or.
    EXPECT_EQ(versions[0].fields[0] | versions[0].fields[1] << 8, 4102);
    const auto joins = b.relay().client_frames(id::ROOM_CONNECT);
    ASSERT_EQ(joins.size(), 1u);
    std::int32_t room = -1;
    ASSERT_TRUE(FieldReader(joins[0]).i32(room));
    EXPECT_EQ(room, 0);
    EXPECT_TRUE(Battle::console_has("[net] version check passed"));

    const std::int32_t own_sn = b.registry()->m_MySN;
    EXPECT_TRUE(Battle::console_has("[net] joined room 0 as unit #" + std::to_string(own_sn)));

    // Long enough for the later report at its latest, 2.0 + 0.25 s, with some time left in which a
    // repeated report would break the size checks below.
    b.run_for(2.6);
    expect_delay(joined_at, b.first_sent(id::ID_CHANGE), 1.0, "name and level");
    expect_delay(joined_at, b.first_sent(id::STATE_CHANGE), 2.0, "stats");

    const record::SaveDataMgr* sheet = record::SaveDataMgr::current.get();
    ASSERT_NE(sheet, nullptr);
    const auto names = b.relay().client_frames(id::ID_CHANGE);
    ASSERT_EQ(names.size(), 1u);
    {
        // Fields can only be read in the order they were written, so the name has to be taken out
        // first although just the level is compared.
        FieldReader r(names[0]);
        std::string name;
        std::int32_t level = -1;
        ASSERT_TRUE(r.str(name));
        ASSERT_TRUE(r.i32(level));
        EXPECT_EQ(level, sheet->m_Level);
    }
    const auto stats = b.relay().client_frames(id::STATE_CHANGE);
    ASSERT_EQ(stats.size(), 1u);
    {
        FieldReader r(stats[0]);
        for (std::size_t i = 0; i < 6; ++i) {
            std::int32_t v = 0;
            ASSERT_TRUE(r.i32(v));
            EXPECT_EQ(v, sheet->m_TotalState[i]) << "stat " << i;
        }
    }

    // The own unit is asked for right after the stats, in the same step.
    const auto& sent = b.relay().from_client();
    // The size of the list stands for "not found". Each index is set only while it still has that
    // value, so the first match is kept and later frames with the same id don't move it.
    std::size_t stats_at = sent.size(), own_request_at = sent.size();
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (sent[i].id == id::STATE_CHANGE && stats_at == sent.size())
            stats_at = i;
        std::int32_t sn = 0;
        // The id is tested first, so no other kind of frame is decoded as a unit request. Requests
        // for other units fail the comparison with own_sn and are passed over.
        if (sent[i].id == id::USERINFO && FieldReader(sent[i]).i32(sn) && sn == own_sn &&
            own_request_at == sent.size())
            own_request_at = i;
    }
    ASSERT_LT(own_request_at, sent.size()) << "no request for the own unit";
    // The order is checked by position in the list, because two frames sent in one step may carry
    // nearly the same time stamp.
    EXPECT_GT(own_request_at, stats_at);
    EXPECT_NEAR(sent[own_request_at].time, sent[stats_at].time, kLate);

    // And the server's answer makes it the local player.
    ASSERT_TRUE(b.run_until([&] { return b.me() != nullptr; }, 10));
    EXPECT_EQ(b.me()->GetSN(), own_sn);
    EXPECT_FALSE(b.in_lobby());
}

// Verdict 0 starts a chain of two waits: 4 s from the message to the page, then 3 s from the page
// to the lobby. Each is measured from the event before it, so lateness in the first doesn't count
// against the second.
TEST(BattleFlow, VersionMismatchOpensTheStorePageAfterFourSecondsThenTheLobby) {
    Battle b(BattleOptions::server({"--verdict", "0"}));
    const auto shown =
        time_of_console(b, "[hud] Client version does not match the game server version", 20);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(Battle::console_has("[net] version check failed (verdict 0)"));

    // The 6 s limit is wider than the 4.25 s that expect_delay accepts, so a page that is somewhat
    // late is reported as too late and not as a failed wait.
    ASSERT_TRUE(b.run_until(
        [] { return engine::journal().count(engine::JournalKind::url_opened) > 0; }, 6));
    expect_delay(*shown, b.now(), 4.0, "store page");
    const double opened_at = b.now();
    EXPECT_EQ(engine::journal().texts(engine::JournalKind::url_opened).front(),
              "https://store.example/android");

    ASSERT_TRUE(b.run_until([&] { return b.in_lobby(); }, 5));
    expect_delay(opened_at, b.now(), 3.0, "lobby");
    EXPECT_TRUE(Battle::console_has("[scene] 1 Lobby"));
    EXPECT_TRUE(b.relay().client_frames(id::ROOM_CONNECT).empty()) << "joined despite the verdict";
}

TEST(BattleFlow, FullRoomShowsItsImageThenTheLobbyAfterThreeSeconds) {
    Battle b(BattleOptions::server({"--room-full"}));
    const auto shown = time_of_console(b, "[screen] room full", 20);
    ASSERT_TRUE(shown);
    ASSERT_NE(b.session(), nullptr);
    ASSERT_NE(b.session()->FullImage.get(), nullptr);
    EXPECT_TRUE(b.session()->FullImage.get()->active_self());
    // A refused join must leave this flag unset.
    EXPECT_FALSE(b.session()->IsConnectPlayer);

    ASSERT_TRUE(b.run_until([&] { return b.in_lobby(); }, 5));
    expect_delay(*shown, b.now(), 3.0, "lobby");
}

TEST(BattleFlow, LostConnectionShowsLoadingThenTheLobbyAfterThreeSeconds) {
    Battle b;
    b.join_and_spawn();
    // The same line may already have been printed while joining, so its count is taken before the
    // cut and must grow by exactly one. A plain search could be satisfied by the old line.
    const std::size_t loading_before =
        engine::journal().count(engine::JournalKind::console, "[screen] loading");
    b.relay().cut();
    ASSERT_TRUE(b.run_until([&] { return b.session()->msgserver(); }, 5));
    // The 3 s run from the moment the client notices the loss, not from the cut itself.
    const double lost_at = b.now();
    EXPECT_TRUE(b.session()->LoadingImage.get()->active_self());
    EXPECT_EQ(engine::journal().count(engine::JournalKind::console, "[screen] loading"),
              loading_before + 1);
    EXPECT_TRUE(Battle::console_has("[net] connection lost"));

    ASSERT_TRUE(b.run_until([&] { return b.in_lobby(); }, 5));
    expect_delay(lost_at, b.now(), 3.0, "lobby");
}

TEST(BattleFlow, NoConnectionShowsLoadingThenTheLobbyAfterFiveSeconds) {
    Battle b(BattleOptions::without_server());
    // One frame is run first, and the 5 s are counted from the clock after it.
    b.frame();
    const double first_frame = b.now();
    ASSERT_NE(b.session(), nullptr);
    EXPECT_TRUE(b.session()->LoadingImage.get()->active_self());
    EXPECT_TRUE(Battle::console_has("[screen] loading"));

    ASSERT_TRUE(b.run_until([&] { return b.in_lobby(); }, 7));
    expect_delay(first_frame, b.now(), 5.0, "lobby");
    EXPECT_FALSE(Battle::console_has("[net] connected to the battle server"));
}

// The price of time away from the game, by the injected wall clock.
struct AwayCase {
    // May be fractional, while the countdown loses whole seconds only: 3.9 s away costs 3, 19.5 s
    // costs 19.
    double seconds;
    // The cases that keep the battle fit one loss plus one for each full 4 s, at most 6: 8.0 s
    // gives 1 + 2 = 3, 39.9 s gives 6.
    int hp_losses;      // HPUP_REQ -1 sent at the resume
    int countdown_cut;  // seconds taken off the end-of-world countdown
    // When set, neither losses nor a countdown cut are expected, since the battle ends instead.
    bool ends_battle;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AwayCase.
void PrintTo(const AwayCase& c, std::ostream* os) {
    *os << c.seconds << " s away";
}

class ResumePenalty : public ::testing::TestWithParam<AwayCase> {};

TEST_P(ResumePenalty, ByTimeAway) {
    const AwayCase c = GetParam();
    Battle b;
    b.join_and_spawn();
    b.run_for(2.5);  // past the join's reports
    // A running countdown, which the time away shortens.
    items::CraftManager* crafts = items::CraftManager::current.get();
    ASSERT_NE(crafts, nullptr);
    // Far above the largest cut expected, 39, so the countdown can't reach zero and hide part of
    // it.
    crafts->SetTimer(1000);
    const std::int32_t left = crafts->EndTimer;

    player::MyPlayer* me = b.me();
    ASSERT_NE(me, nullptr);
    const std::int32_t cold = me->GetCold();
    const std::int32_t mana = me->GetMana();
    // Counts all such frames so far, despite its name; it is called again after the resume and the
    // difference is what the pause cost.
    const auto losses_before = [&] {
        int n = 0;
        for (const auto& f : b.relay().client_frames(id::HPUP)) {
            std::int32_t v = 0;
            if (FieldReader(f).i32(v) && v == -1)
                ++n;
        }
        return n;
    };
    const int before = losses_before();

    // The clock must move between the two calls, since the time away is what passes from pause to
    // resume. No frame is run in between.
    engine::runtime().application_pause(true);
    engine::wall_clock().advance_seconds(c.seconds);
    engine::runtime().application_pause(false);
    // Read before any frame runs, or the countdown's own ticking during the next half second would
    // be added to the cut.
    const std::int32_t cut = left - crafts->EndTimer;
    // Gives the loss requests time to reach the relay before they are counted.
    b.run_for(0.5);

    EXPECT_EQ(losses_before() - before, c.hp_losses);
    if (c.ends_battle) {
        EXPECT_TRUE(Battle::console_has("[screen] die"));
        EXPECT_TRUE(b.session()->DieImage.get()->active_self());
        EXPECT_EQ(cut, 0);
        ASSERT_TRUE(b.run_until([&] { return b.relay().client_closed(); }, 2)) << "connection kept";
        ASSERT_TRUE(b.run_until([&] { return b.in_lobby(); }, 4));
        return;
    }
    EXPECT_EQ(cut, c.countdown_cut);
    // The same object must still be the local player, or the values read through me below would
    // say nothing about the resume.
    ASSERT_EQ(b.me(), me);
    // Two points go for each second cut, never below zero: 3.9 s away cuts 3 s, so a value of 10
    // becomes 4 and a value of 5 becomes 0.
    EXPECT_EQ(me->GetCold(), std::max(0, cold - 2 * c.countdown_cut));
    EXPECT_EQ(me->GetMana(), std::max(0, mana - 2 * c.countdown_cut));
    EXPECT_FALSE(Battle::console_has("[screen] die"));
    EXPECT_FALSE(b.relay().client_closed());
}

// The values sit on both sides of the steps: 3.9 and 4.0, 19.5 and 20.0, 39.9 and 40.0.
INSTANTIATE_TEST_SUITE_P(TimeAway, ResumePenalty,
                         ::testing::Values(AwayCase{0.5, 1, 0, false}, AwayCase{3.9, 1, 3, false},
                                           AwayCase{4.0, 2, 4, false}, AwayCase{8.0, 3, 8, false},
                                           AwayCase{19.5, 5, 19, false},
                                           AwayCase{20.0, 6, 20, false},
                                           AwayCase{39.9, 6, 39, false}, AwayCase{40.0, 0, 0, true},
                                           AwayCase{3600.0, 0, 0, true}),
                         [](const ::testing::TestParamInfo<AwayCase>& info) {
                             // "Away4s", "Away19_5s", ...
                             const auto tenths = static_cast<int>(info.param.seconds * 10 + 0.5);
                             // Test names can't hold a decimal point, so an underscore takes its
                             // place: 19.5 gives 195 tenths and "Away19_5s", 4.0 gives 40 tenths
                             // and "Away4s".
                             return "Away" + std::to_string(tenths / 10) +
                                    (tenths % 10 != 0 ? "_" + std::to_string(tenths % 10)
                                                      : std::string()) +
                                    "s";
                         });

}  // namespace
}  // namespace e2e
