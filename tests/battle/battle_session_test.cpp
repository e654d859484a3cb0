// The battle session over loopback: version check, room join, identity and stat reports,
// information requests, the returns to the lobby and the pause and resume rules, and a
// server that cannot be followed (replies cut short, silence, a flood).

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "battle_fixture.hpp"
#include "items/backpack_fixture.hpp"
#include "items/craft_manager.hpp"
#include "record/security_player_prefs.hpp"

namespace {

using namespace battle_test;

// Holds one loopback server and one scene per test. The scene is not built in SetUp, so a test can
// still write settings and stored preferences before the session starts. Tests that run several
// cases replace the server, the engine state and the scene for each of them.
class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The server comes first because the engine is set up with the port it listens on.
        server = std::make_unique<LoopbackServer>();
        fresh_engine(server->port());
    }

    // The scene with its session, connected; the version request has arrived.
    void connect() {
        scene = std::make_unique<BattleScene>();
        ASSERT_TRUE(
            pump_until(server.get(), [&] { return !server->received(id::PROGRAM_VER).empty(); }));
    }
    // Connected and joined as `sn`.
    void join(std::int32_t sn) {
        // The order is fixed by the session: it asks for a room only after a matching verdict,
        // here the byte 1, and the join reply answers that request. On return the reports due one
        // and two seconds after the join are still to come, so tests that count messages either
        // wait them out or stay below that time.
        connect();
        server->send(id::PROGRAM_VER, Body().i8(1));
        ASSERT_TRUE(
            pump_until(server.get(), [&] { return !server->received(id::ROOM_CONNECT).empty(); }));
        server->send(id::ROOM_CONNECT_OK, Body().i32(sn));
        ASSERT_TRUE(pump_until(server.get(), [&] { return scene->session->IsConnectPlayer; }));
    }
    // The local player at (x, z), as the registry knows it after the server's answer.
    player::MyPlayer* own_unit(std::int32_t sn, float x, float z) {
        // The message is handed straight to the session instead of going through the socket, so
        // the unit can be looked up on the next line without pumping.
        deliver(*scene->session, id::USERINFO, unit_info(sn, 1, 100, 100, x, z, -1, 3));
        return player::local_player();
    }

    // Members are destroyed in reverse order, so the scene goes while its server still exists.
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<BattleScene> scene;
};

TEST_F(SessionTest, VersionRequestOnConnectThenRoomZeroOnMatch) {
    connect();
    // The request carries a single 16-bit version number. The server answers with one byte, and 1
    // means that the versions match.
    const Sent ver = server->received(id::PROGRAM_VER).at(0);
    EXPECT_EQ(ver.fields.size(), 2u);
    EXPECT_EQ(ver.i16(0), 4102);
    EXPECT_FALSE(scene->loading_image->active_self());
    EXPECT_EQ(scene->session->user_state(), battle::CMainTitle::USER_STATE::WAITING_MATCHING);
    server->send(id::PROGRAM_VER, Body().i8(1));
    ASSERT_TRUE(
        pump_until(server.get(), [&] { return !server->received(id::ROOM_CONNECT).empty(); }));
    const Sent room = server->received(id::ROOM_CONNECT).at(0);
    EXPECT_EQ(room.fields.size(), 4u);
    EXPECT_EQ(room.i32(0), 0);
    // A connection made in time cancels the 5 s return.
    advance(server.get(), 6.0f);
    EXPECT_FALSE(scene->lobby_loaded());
}

// The host list is built so that reaching the loopback server at all proves the choice; a wrong
// index makes connect() run out of time.
TEST_F(SessionTest, TheStoredServerIndexPicksTheHost) {
    struct Case {
        const char* name;
        std::optional<std::int32_t> svid;
        std::size_t host;
    };
    for (const Case& c : {Case{"svid absent: server 0", std::nullopt, 0}, Case{"svid 3", 3, 3},
                          Case{"svid 5", 5, 5}}) {
        SCOPED_TRACE(c.name);
        scene.reset();
        server = std::make_unique<LoopbackServer>();
        fresh_engine(server->port());
        // Only the expected host has an IPv4 address; any other choice connects nowhere.
        std::string hosts;
        for (std::size_t i = 0; i < 6; ++i)
            hosts +=
                std::string(i == 0 ? "\"" : ", \"") + (i == c.host ? "127.0.0.1" : "::1") + "\"";
        // Hosts and index have to be in place before connect() builds the scene, and after
        // fresh_engine, which sets up the engine for this case.
        engine::settings().load_text("[battle]\nhosts = [" + hosts + "]\n");
        if (c.svid)
            record::SecurityPlayerPrefs::SetInt("svid", *c.svid);
        connect();
        EXPECT_EQ(server->received(id::PROGRAM_VER).size(), 1u);
    }
}

// The message shows at once, the store page opens after 4 s and the lobby follows 3 s later. The
// steps look just before and just after each moment: 3.9 and 4.1 s for the page, 6.9 and 7.1 s for
// the lobby. macOS shares the page of iOS, and Windows that of Android.
TEST_F(SessionTest, VersionMismatchOpensTheStorePageThenReturns) {
    struct Case {
        engine::Platform platform;
        const char* url;
    };
    for (const Case c : {Case{engine::Platform::ios, "https://store.example/ios"},
                         Case{engine::Platform::macos, "https://store.example/ios"},
                         Case{engine::Platform::android, "https://store.example/android"},
                         Case{engine::Platform::windows, "https://store.example/android"}}) {
        SCOPED_TRACE(c.url);
        server = std::make_unique<LoopbackServer>();
        fresh_engine(server->port());
        engine::app().set_platform(c.platform);
        connect();
        server->send(id::PROGRAM_VER, Body().i8(0));
        ASSERT_TRUE(pump_until(server.get(), [] {
            return console_has("[hud] Client version does not match the game server version");
        }));
        EXPECT_EQ(scene->line1->text(), "Client version does not match the game server version");
        advance(server.get(), 3.9f);
        EXPECT_EQ(engine::journal().count(engine::JournalKind::url_opened), 0u);
        advance(server.get(), 0.2f);
        EXPECT_TRUE(engine::journal().contains(engine::JournalKind::url_opened, c.url));
        advance(server.get(), 2.8f);
        EXPECT_FALSE(scene->lobby_loaded());
        advance(server.get(), 0.2f);
        EXPECT_TRUE(scene->lobby_loaded());
        // After a mismatch the session never asks for a room during the whole wait.
        EXPECT_TRUE(server->received(id::ROOM_CONNECT).empty());
        // The scene is dropped here because the next pass begins by replacing the server it is
        // connected to.
        scene.reset();
    }
}

// The refusal takes effect even though no verdict was sent before it. The image shows at once and
// the lobby loads 3 s later, checked at 2.9 and 3.1 s.
TEST_F(SessionTest, RoomFullShowsItsImageAndReturns) {
    connect();
    server->send(id::ROOM_CONNECT_FAILED);
    ASSERT_TRUE(pump_until(server.get(), [&] { return scene->full_image->active_self(); }));
    EXPECT_TRUE(console_has("[screen] room full"));
    advance(server.get(), 2.9f);
    EXPECT_FALSE(scene->lobby_loaded());
    advance(server.get(), 0.2f);
    EXPECT_TRUE(scene->lobby_loaded());
}

// Follows the reports after a join: name and level after 1 s, then after 2 s the stats, the
// request for the own unit and the team. Each delay is checked from both sides, at 0.9 and 1.1 s
// and at 1.9 and 2.1 s.
TEST_F(SessionTest, JoinThenNameAndLevelThenStatsOwnUnitAndTeam) {
    record::SecurityPlayerPrefs::SetString("ID", "Mira");
    record::SecurityPlayerPrefs::SetInt("LV", 12);
    // The starting set chosen in the lobby waits for the stats report.
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::GameItem, 1);
    const items::InvenManager* bag = backpack_test::add_backpack();
    ASSERT_NE(bag, nullptr);
    connect();
    scene->sheet->RefreshDataLoad();
    scene->session->TeamSel(2);  // chosen before the join: reported with the stats
    EXPECT_TRUE(server->received(id::TEAM_SEND).empty());
    server->send(id::PROGRAM_VER, Body().i8(1));
    ASSERT_TRUE(
        pump_until(server.get(), [&] { return !server->received(id::ROOM_CONNECT).empty(); }));
    // Emptying the record before the join reply makes the name report entry 0, so the order of the
    // later messages can be checked by index.
    server->clear();
    server->send(id::ROOM_CONNECT_OK, Body().i32(77));
    ASSERT_TRUE(pump_until(server.get(), [&] { return scene->session->IsConnectPlayer; }));
    EXPECT_EQ(scene->registry->m_MySN, 77);

    advance(server.get(), 0.9f);
    EXPECT_TRUE(server->received().empty());
    advance(server.get(), 0.2f);
    ASSERT_TRUE(pump_until(server.get(), [&] { return !server->received(id::ID_CHANGE).empty(); }));
    const Sent identity = server->received(id::ID_CHANGE).at(0);
    EXPECT_EQ(identity.str(0), "Mira");
    // The name is a two-byte length followed by its text, so the level starts behind 2 + 4 bytes
    // for "Mira".
    EXPECT_EQ(identity.i32(2 + 4), 12);
    EXPECT_TRUE(server->received(id::STATE_CHANGE).empty());
    // The bag is still empty: the starting set comes with the stats report, not with the name.
    EXPECT_TRUE(backpack_test::held(*bag).empty());

    advance(server.get(), 0.8f);
    EXPECT_TRUE(server->received(id::STATE_CHANGE).empty());
    advance(server.get(), 0.2f);
    // The team is the last of the four messages, so once it is here the other three have arrived
    // too.
    ASSERT_TRUE(pump_until(server.get(), [&] { return !server->received(id::TEAM_SEND).empty(); }));
    const auto& all = server->received();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1].id, id::STATE_CHANGE);
    EXPECT_EQ(all[1].fields.size(), 24u);
    EXPECT_EQ(all[2].id, id::USERINFO);
    EXPECT_EQ(all[2].i32(0), 77);
    EXPECT_EQ(all[3].i32(0), 2);
    using enum world::ItemType;
    // Set 1 is ten LEAF and one AXE1. Once it is handed out the stored choice goes back to 0, so
    // it cannot be given again; the fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(backpack_test::held(*bag), (backpack_test::Held{{LEAF, 10}, {AXE1, 1}}));
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::GameItem, -1), 0);
    EXPECT_FALSE(scene->session->userlistFind(77));  // the own unit is not pending

    // A team is reported once per session.
    scene->session->TeamSel(1);
    // The choice itself still changes locally; only the message to the server is held back.
    EXPECT_EQ(scene->session->SelectTeam, 1);
    advance(server.get(), 0.1f);
    EXPECT_EQ(server->received(id::TEAM_SEND).size(), 1u);
}

TEST_F(SessionTest, TeamChosenAfterTheJoinIsReportedAtOnceAndZeroIsNoChoice) {
    join(5);
    // Team 0 sends nothing and does not use up the one report either, as the choice of team 1
    // right after it shows.
    scene->session->TeamSel(0);
    advance(server.get(), 0.1f);
    EXPECT_TRUE(server->received(id::TEAM_SEND).empty());
    scene->session->TeamSel(1);
    ASSERT_TRUE(pump_until(server.get(), [&] { return !server->received(id::TEAM_SEND).empty(); }));
    EXPECT_TRUE(scene->session->IsTeamSend);
    // The wait runs past the stats report 2 s after the join, which also sends a chosen team if
    // that has not been done yet.
    advance(server.get(), 2.5f);
    EXPECT_EQ(server->received(id::TEAM_SEND).size(), 1u);
}

TEST_F(SessionTest, UnknownUnitsAreAskedForWithinThirtyFiveUnits) {
    join(5);
    ASSERT_NE(own_unit(5, 100.0f, 100.0f), nullptr);
    server->clear();
    struct Case {
        std::int32_t sn;
        float x;
        float z;
        bool asked;
    };
    // The limit is strict: 34.9 is asked about and exactly 35 is not. Distance is measured along
    // both axes together, so 20 and 20 make about 28.3 and lie inside.
    const std::vector<Case> cases = {
        {200, 134.9f, 100.0f, true},   // 34.9 away
        {201, 135.0f, 100.0f, false},  // 35 away
        {202, 100.0f, 64.0f, false},   // 36 away
        {203, 120.0f, 120.0f, true},   // 28.3 away
    };
    for (const Case& c : cases) {
        deliver(*scene->session, id::MOVING_USER, Body().i32(c.sn).f32(c.x).f32(c.z));
        EXPECT_EQ(scene->session->userlistFind(c.sn), c.asked) << c.sn;
    }
    // Mentioned again, also inside an array: not asked twice.
    deliver(*scene->session, id::MOVING_USER_ARRAY,
            Body().i32(2).i32(200).f32(101.0f).f32(100.0f).i32(203).f32(101.0f).f32(100.0f));
    ASSERT_TRUE(
        pump_until(server.get(), [&] { return server->received(id::USERINFO).size() >= 2; }));
    // Leaves time for an unwanted third request to show up, yet stays short of the join's own
    // reports, which would add another USERINFO.
    advance(server.get(), 0.1f);
    const auto asked = server->received(id::USERINFO);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].i32(0), 200);
    EXPECT_EQ(asked[1].i32(0), 203);

    // Heights do not count: the own unit raised high still measures on the ground.
    scene->registry->myPlayer->transform().set_position({100.0f, 500.0f, 100.0f});
    // Unit 204 is 30 away on the ground but about 501 away if the height of 500 counted, which
    // would put it out of range.
    scene->session->UserInfoReq(204, {130.0f, 0.0f, 100.0f});
    EXPECT_TRUE(scene->session->userlistFind(204));

    // The answer clears the SN, whatever it describes; a later mention asks again.
    deliver(*scene->session, id::USERINFO, unit_info(200, 9, 1, 1, 101.0f, 100.0f, -1, 1));
    EXPECT_FALSE(scene->session->userlistFind(200));
    scene->session->UserInfoReq(200, {101.0f, 0.0f, 100.0f});
    EXPECT_TRUE(scene->session->userlistFind(200));
}

TEST_F(SessionTest, WithoutALocalPlayerEveryUnknownUnitIsAskedFor) {
    join(5);
    // The join alone creates no local player, because no USERINFO for SN 5 has been delivered.
    // Without an own position there is nothing to measure from, and the limit of 35 units does not
    // apply.
    scene->session->UserInfoReq(300, {5000.0f, 0.0f, 5000.0f});
    EXPECT_TRUE(scene->session->userlistFind(300));
}

TEST_F(SessionTest, LossShowsTheLoadingImageAndReturnsAfterThreeSeconds) {
    join(5);
    // The server ends the connection here, so the session has to notice the loss by itself. The
    // return then takes 3 s, checked at 2.9 and 3.1 s.
    server->close_client();
    ASSERT_TRUE(pump_until(server.get(), [&] { return scene->loading_image->active_self(); }));
    EXPECT_TRUE(console_has("[screen] loading"));
    EXPECT_TRUE(scene->session->msgserver());
    advance(server.get(), 2.9f);
    EXPECT_FALSE(scene->lobby_loaded());
    advance(server.get(), 0.2f);
    EXPECT_TRUE(scene->lobby_loaded());
}

TEST_F(SessionTest, NoConnectionReturnsAfterFiveSeconds) {
    // Nobody listens on this port any more.
    const std::uint16_t dead_port = server->port();
    server.reset();
    engine::settings().set_override("battle.port", std::to_string(dead_port));
    scene = std::make_unique<BattleScene>();
    // One frame without any time passing: the loading image must be up from the start, not only
    // once the 5 s are over.
    engine::runtime().step(0.0f);
    EXPECT_TRUE(scene->loading_image->active_self());
    EXPECT_TRUE(console_has("[screen] loading"));
    advance(nullptr, 4.9f);
    EXPECT_FALSE(scene->lobby_loaded());
    advance(nullptr, 0.2f);
    EXPECT_TRUE(scene->lobby_loaded());
}

TEST_F(SessionTest, NoServerForTheStoredIndexReturnsAfterFiveSeconds) {
    // Index 9 leads to no server, and the session then takes the same 5 s way back as with a port
    // where nobody listens.
    record::SecurityPlayerPrefs::SetInt("svid", 9);
    scene = std::make_unique<BattleScene>();
    advance(nullptr, 5.1f);
    EXPECT_TRUE(scene->lobby_loaded());
}

TEST_F(SessionTest, DieScreenShowsOnce) {
    connect();
    scene->session->SetdieImage();
    scene->session->SetdieImage();
    EXPECT_TRUE(scene->die_image->active_self());
    // The image would look the same after a second call, so the console line is counted to show
    // that the call did nothing.
    EXPECT_EQ(engine::journal().count(engine::JournalKind::console, "[screen] die"), 1u);
}

TEST_F(SessionTest, DuplicateSessionLeavesTheFirstCurrent) {
    connect();
    // The newcomer only logs a line; current keeps pointing at the session of the scene.
    engine::create_object("second")->add_component<battle::CMainTitle>();
    EXPECT_EQ(battle::CMainTitle::current.get(), scene->session);
    EXPECT_TRUE(engine::journal().contains(engine::JournalKind::log_info, "NotSingle CMainTitle"));
}

// Taken from the wall clock, since time away is measured by that clock and not by the frames of
// the game.
constexpr std::int64_t kSec = engine::WallClock::ticks_per_second;

// A resume costs one lost point at each threshold passed, and each whole second away takes 2 from
// cold and mana and 1 from the crafting countdown. After 12 s that is 4 losses, 24 off each value
// and 12 off the countdown; after half a second it is one loss and nothing else.
TEST_F(SessionTest, ResumePenaltyByTimeAway) {
    struct Case {
        std::int64_t away;
        std::size_t hp_losses;
        std::int32_t seconds;
    };
    const std::vector<Case> cases = {
        {kSec / 2, 1, 0},   {4 * kSec, 2, 4},   {7 * kSec, 2, 7},   {8 * kSec, 3, 8},
        {12 * kSec, 4, 12}, {16 * kSec, 5, 16}, {20 * kSec, 6, 20}, {39 * kSec, 6, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away);
        server = std::make_unique<LoopbackServer>();
        fresh_engine(server->port());
        // A running countdown, which the time away shortens.
        auto* crafts = engine::create_object("Crafts")->add_component<items::CraftManager>();
        crafts->SetTimer(1000);
        join(5);
        player::MyPlayer* me = own_unit(5, 100.0f, 100.0f);
        ASSERT_NE(me, nullptr);
        me->ManaSetting(true);
        const std::int32_t cold = me->GetCold();
        const std::int32_t mana = me->GetMana();
        advance(server.get(), 2.5f);  // the join's reports are out
        server->clear();
        // Read right before the pause, so that whatever the countdown lost during the 2.5 s above
        // does not count as time away.
        const std::int32_t left = crafts->EndTimer;
        engine::runtime().application_pause(true);
        // No frame runs between pause and resume; only the wall clock moves, so every change seen
        // afterwards comes from the resume.
        engine::wall_clock().advance_ticks(c.away);
        engine::runtime().application_pause(false);
        EXPECT_EQ(left - crafts->EndTimer, c.seconds);
        ASSERT_TRUE(pump_until(server.get(),
                               [&] { return server->received(id::HPUP).size() >= c.hp_losses; }));
        // The wait above ends as soon as enough losses have arrived. This extra moment lets a
        // surplus one show up before the exact count is compared.
        advance(server.get(), 0.1f);
        const auto losses = server->received(id::HPUP);
        EXPECT_EQ(losses.size(), c.hp_losses);
        for (const Sent& s : losses)
            EXPECT_EQ(s.i32(0), -1);
        // Both values stop at 0 instead of going negative, which the longer absences may reach: 39
        // s would take 78 from each.
        EXPECT_EQ(me->GetCold(), std::max(cold - 2 * c.seconds, 0));
        EXPECT_EQ(me->GetMana(), std::max(mana - 2 * c.seconds, 0));
        EXPECT_FALSE(scene->die_image->active_self());
        scene.reset();
    }
}

TEST_F(SessionTest, FortySecondsAwayEndsTheBattle) {
    join(5);
    own_unit(5, 100.0f, 100.0f);
    advance(server.get(), 2.5f);
    server->clear();
    engine::runtime().application_pause(true);
    // Exactly 40 s is the first absence that ends the battle; 39 s in the test above still brings
    // 6 losses.
    engine::wall_clock().advance_ticks(40 * kSec);
    engine::runtime().application_pause(false);
    EXPECT_TRUE(scene->die_image->active_self());
    // The session closes the connection itself, and by then no lost points may have been sent:
    // ending the battle replaces the penalty.
    ASSERT_TRUE(pump_until(server.get(), [&] { return server->peer_closed(); }));
    EXPECT_TRUE(server->received(id::HPUP).empty());
    // The loss that follows runs the 3 s return.
    ASSERT_TRUE(pump_until(server.get(), [&] { return scene->session->msgserver(); }));
    advance(server.get(), 3.1f);
    EXPECT_TRUE(scene->lobby_loaded());
}

TEST_F(SessionTest, ResumeEdgeCases) {
    join(5);
    // A resume measured from no pause counts as a long absence.
    scene->session->on_application_pause(false);
    EXPECT_TRUE(scene->die_image->active_self());
}

TEST_F(SessionTest, ResumeWithTheClockMovedBackOrNoPlayerChangesNothing) {
    join(5);
    advance(server.get(), 2.5f);
    server->clear();
    // No local player yet, under 40 s: nothing.
    engine::runtime().application_pause(true);
    // With a local player 10 s would cost 3 losses; without one there is nobody to take them from,
    // and nothing is sent.
    engine::wall_clock().advance_ticks(10 * kSec);
    engine::runtime().application_pause(false);
    // The clock moved back during the pause: nothing.
    own_unit(5, 100.0f, 100.0f);
    engine::runtime().application_pause(true);
    // Resuming 100 s before the pause gives a negative absence, which must not be taken for a
    // short or a long one.
    engine::wall_clock().set_ticks(engine::wall_clock().now_ticks() - 100 * kSec);
    engine::runtime().application_pause(false);
    advance(server.get(), 0.2f);
    EXPECT_TRUE(server->received(id::HPUP).empty());
    EXPECT_FALSE(scene->die_image->active_self());
}

// ---- a server that cannot be followed -----------------------------------------------------

// The way back to the lobby after a loss: the client has closed its side, the loading image
// shows, and the lobby comes 3 s later.
void expect_loss_path(LoopbackServer& server, BattleScene& scene) {
    // The first thing expected is the close from the client's side, because a client that only
    // showed the image would go on listening to the broken server.
    ASSERT_TRUE(pump_until(&server, [&] { return server.peer_closed(); }))
        << "the client kept the connection";
    ASSERT_TRUE(pump_until(&server, [&] { return scene.loading_image->active_self(); }));
    EXPECT_TRUE(scene.session->msgserver());
    advance(&server, 2.9f);
    EXPECT_FALSE(scene.lobby_loaded());
    advance(&server, 0.2f);
    EXPECT_TRUE(scene.lobby_loaded());
}

TEST_F(SessionTest, AVerdictOrJoinReplyCutShortIsABrokenConnection) {
    struct Case {
        const char* name;
        bool verdict_first;
        std::vector<std::uint8_t> bytes;
    };
    // A frame without fields is just length and id, four bytes in all. The join reply carries 2 of
    // the 4 bytes of its serial number. Both frames are well formed, so the fault is found only
    // when the field is read.
    const Case cases[] = {
        {"a version reply of four bytes, without its verdict", false, frame(id::PROGRAM_VER)},
        {"a join reply with half a serial number", true,
         frame(id::ROOM_CONNECT_OK, Body().i16(77))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.reset();
        server = std::make_unique<LoopbackServer>();
        fresh_engine(server->port());
        connect();
        // The join reply is tried after a matching verdict, when the session has sent its room
        // request and is waiting for the answer.
        if (c.verdict_first) {
            server->send(id::PROGRAM_VER, Body().i8(1));
            ASSERT_TRUE(pump_until(server.get(),
                                   [&] { return !server->received(id::ROOM_CONNECT).empty(); }));
        }
        server->send(c.bytes);
        // What the session holds is read before the lobby replaces its scene.
        ASSERT_TRUE(pump_until(server.get(), [&] { return server->peer_closed(); }));
        EXPECT_FALSE(scene->session->IsConnectPlayer);
        // If the two missing bytes were read as zeros the result would be 77, so a registry still
        // at 0 shows that the cut value was not used.
        EXPECT_EQ(scene->registry->m_MySN, 0) << "half a serial number is none";
        expect_loss_path(*server, *scene);
        EXPECT_EQ(errors_with("counts as broken"), 1u);
    }
}

// Silence is tried at both points where the session waits for an answer: for the verdict, with the
// default of 10 s, and for the join reply, with a setting of 2.5 s. Each is checked 0.1 s before
// and 0.1 s after its limit.
TEST_F(SessionTest, AServerThatStaysSilentIsABrokenConnectionAfterTheReplyTimeout) {
    struct Case {
        const char* name;
        const char* timeout;  // the setting; empty: its default of 10 s
        float seconds;
        bool verdict;  // the verdict comes (and then no join reply)
    };
    for (const Case& c : {Case{"no verdict", "", 10.0f, false},
                          Case{"a verdict but no join reply", "2.5", 2.5f, true}}) {
        SCOPED_TRACE(c.name);
        scene.reset();
        server = std::make_unique<LoopbackServer>();
        fresh_engine(server->port());
        if (*c.timeout != '\0')
            engine::settings().set_override("battle.reply_timeout", c.timeout);
        connect();
        if (c.verdict) {
            server->send(id::PROGRAM_VER, Body().i8(1));
            ASSERT_TRUE(pump_until(server.get(),
                                   [&] { return !server->received(id::ROOM_CONNECT).empty(); }));
        }
        advance(server.get(), c.seconds - 0.1f);
        EXPECT_FALSE(server->peer_closed());
        EXPECT_FALSE(scene->loading_image->active_self());
        advance(server.get(), 0.2f);
        expect_loss_path(*server, *scene);
        EXPECT_EQ(errors_with("counts as broken"), 1u);
    }
    // A server that answers in time keeps its client.
    scene.reset();
    server = std::make_unique<LoopbackServer>();
    fresh_engine(server->port());
    join(5);
    // This is longer than the default of 10 s: after the join reply the session no longer expects
    // an answer, and a quiet server keeps its client.
    advance(server.get(), 12.0f);
    EXPECT_FALSE(server->peer_closed());
    EXPECT_FALSE(scene->session->msgserver());
    EXPECT_EQ(errors_with("counts as broken"), 0u);
}

TEST_F(SessionTest, ASecondVerdictOrJoinReplyDoesWhatTheFirstDidAndGrantsNothingTwice) {
    // The starting set chosen in the lobby: what it puts in the bag is counted.
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::GameItem, 1);
    items::InvenManager* bag = backpack_test::add_backpack();
    ASSERT_NE(bag, nullptr);
    // Declared before the connection whose handler writes into it, so the list outlives that
    // handler.
    std::vector<world::ItemType> arrived;
    const engine::Connection items = bag->events.arrived.connect(
        [&](world::ItemType type, std::int64_t, std::int64_t) { arrived.push_back(type); });
    connect();
    scene->session->TeamSel(2);
    // The second verdict is sent only after the first has been answered, so the count of room
    // requests rises from 1 to 2 in step with the loop.
    for (int verdict = 1; verdict <= 2; ++verdict) {
        server->send(id::PROGRAM_VER, Body().i8(1));
        ASSERT_TRUE(pump_until(server.get(), [&] {
            return server->received(id::ROOM_CONNECT).size() == static_cast<std::size_t>(verdict);
        })) << "every matching verdict asks to join room 0";
    }
    // Both replies in one write, so that both arrive at once.
    std::vector<std::uint8_t> twice = frame(id::ROOM_CONNECT_OK, Body().i32(77));
    // A vector may not be given a range of its own elements to insert, since growing would
    // invalidate the iterators; hence the separate copy.
    const std::vector<std::uint8_t> again = twice;
    twice.insert(twice.end(), again.begin(), again.end());
    server->send(twice);
    SentReader sent(*server);
    // Two verdicts and two join replies make four messages, so from here on both replies have been
    // handled.
    ASSERT_TRUE(pump_until(server.get(), [&] { return scene->session->messages_received() == 4; }));
    // Covers the name reports after 1 s and the stats reports after 2 s for both join replies.
    advance(server.get(), 2.2f);
    // Each join reply schedules the reports again, as the first did...
    EXPECT_EQ(sent.of(id::ID_CHANGE).size(), 2u);
    EXPECT_EQ(sent.of(id::STATE_CHANGE).size(), 2u);
    EXPECT_EQ(sent.of(id::USERINFO).size(), 2u);
    // ...but the starting set and the team come once.
    ASSERT_FALSE(arrived.empty());
    // Sorting puts equal types next to each other, so adjacent_find reports any type that arrived
    // more than once. That works because the set holds each of its types once.
    std::vector<world::ItemType> once = arrived;
    std::sort(once.begin(), once.end());
    EXPECT_EQ(std::adjacent_find(once.begin(), once.end()), once.end())
        << "an item of the set arrived twice";
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::GameItem, -1), 0);
    EXPECT_EQ(sent.of(id::TEAM_SEND).size(), 1u);
    EXPECT_EQ(scene->registry->m_MySN, 77);
}

TEST_F(SessionTest, AtMostTheCapOfInformationRequestsWaitForTheirAnswers) {
    join(5);  // no local player yet: every unknown unit is asked about
    SentReader sent(*server);
    sent.forget();
    const std::size_t cap = battle::CMainTitle::kMaxPendingInfo;
    // Every SN is new, so none is skipped as already asked about, and the last 50 meet a full
    // list.
    for (std::size_t i = 0; i < cap + 50; ++i) {
        deliver(*scene->session, id::MOVING_USER,
                Body().i32(static_cast<std::int32_t>(1000 + i)).f32(100.0f).f32(100.0f));
    }
    EXPECT_EQ(scene->session->pending_info_requests(), cap);
    EXPECT_EQ(sent.of(id::USERINFO).size(), cap);
    // An answer frees a place: the next unknown unit is asked about.
    deliver(*scene->session, id::USERINFO, unit_info(1000, 9, 1, 1, 100.0f, 100.0f, -1, 1));
    // This SN was among those turned away at the cap. Being asked about now shows that a refused
    // unit is not remembered as pending.
    deliver(*scene->session, id::MOVING_USER,
            Body().i32(static_cast<std::int32_t>(1000 + cap + 10)).f32(100.0f).f32(100.0f));
    EXPECT_EQ(scene->session->pending_info_requests(), cap);
    const auto asked = sent.of(id::USERINFO);
    // The total rises by one while the number waiting is back at the cap: one answer came in and
    // one request went out.
    ASSERT_EQ(asked.size(), cap + 1);
    EXPECT_EQ(asked.back().i32(0), static_cast<std::int32_t>(1000 + cap + 10));
}

// Reads the second number of Linux's statm, the resident pages, and turns it into bytes. If the
// file cannot be read the result is 0.
std::size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

TEST_F(SessionTest, AServerFarAheadOfTheGameIsABrokenConnectionAndMemoryStaysFlat) {
    join(5);
    constexpr std::size_t kMiB = 1024 * 1024;
    // Frames of an id the client reads and forgets, as fast as the socket takes them, while
    // the game goes on at one message a frame: without a bound the client would hold them
    // all.
    const std::vector<std::uint8_t> one = frame(9999, Body().raw(std::vector<std::uint8_t>(1000)));
    std::vector<std::uint8_t> burst;
    // Each frame is 4 + 1000 bytes, so 256 of them make a burst of 257,024 bytes.
    for (int i = 0; i < 256; ++i)
        burst.insert(burst.end(), one.begin(), one.end());
    const std::size_t before = resident_bytes();
    std::size_t peak = before;
    std::size_t written = 0;
    std::size_t offset = 0;
    bool failed = false;
    // A limit in real time, because the loop depends on how fast the socket drains and no game
    // time passes in it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!failed && written < 256 * kMiB && std::chrono::steady_clock::now() < deadline) {
        // There are three outcomes: no value means that the connection failed, 0 that the socket
        // takes nothing at the moment, and a positive number how many bytes from offset on were
        // accepted.
        const std::optional<std::size_t> n = server->send_some(burst, offset);
        if (!n) {
            failed = true;
        } else if (*n == 0) {
            // The game moves on only when the socket is full, which keeps the sender ahead. A step
            // of 0 s lets no timer run, so neither the reply timeout nor the 3 s return can
            // interfere with the flood.
            engine::runtime().step(0.0f);
            peak = std::max(peak, resident_bytes());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        } else {
            written += *n;
            // The socket may take part of a frame. Going on at the next byte, and back to 0 at the
            // end of the burst, keeps the stream a row of whole frames.
            offset = (offset + *n) % burst.size();
        }
    }
    EXPECT_TRUE(failed) << "the client took " << written / kMiB << " MiB without closing";
    // The 256 MiB in the loop only stop a client that never closes; a passing run ends below 64
    // MiB.
    EXPECT_LT(written, 64 * kMiB);
    // The peak starts at the first reading and only rises, so this unsigned difference cannot
    // wrap.
    EXPECT_LT(peak - before, 40 * kMiB) << "resident memory grew with the flood";
    EXPECT_EQ(errors_with("received messages wait unhandled"), 1u);
    expect_loss_path(*server, *scene);
}

}  // namespace
