// The console view of a battle: its lines and counters come from the session's events and the
// registry's units, after each frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/battle_watch.hpp"
#include "battle/battle_fixture.hpp"

namespace {

using namespace battle_test;

// A frame long enough for the next status line.
float BattleWatchPeriod() {
    return app::BattleWatch::kStatusPeriod + 0.1f;
}

constexpr std::int32_t kMe = 5;
constexpr std::int32_t kGoblin = 100;
constexpr std::int32_t kRival = 101;

class WatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server = std::make_unique<LoopbackServer>();
        start_battle();
        ASSERT_TRUE(pump_until(server.get(), [&] {
            watch.after_frame();
            return !server->received(id::PROGRAM_VER).empty();
        }));
    }
    // A fresh engine with a battle scene whose players talk, its session connecting.
    void start_battle() {
        scene.reset();
        fresh_engine(server->port());
        scene = std::make_unique<BattleScene>();
        scene->registry->playerTemplate = BattleScene::chatting_template("Player");
    }

    // One message handed to the session, then the frame's end as the client sees it.
    void send(std::int16_t message, const Body& b = Body()) {
        deliver(*scene->session, message, b);
        engine::testing::step_frames(1, 0.0f);
        watch.after_frame();
    }
    // The console lines of one kind ("[unit] ", ...), in order.
    static std::vector<std::string> lines(std::string_view kind) {
        std::vector<std::string> out;
        for (const std::string& l : engine::journal().texts(engine::JournalKind::console)) {
            if (l.starts_with(kind))
                out.push_back(l);
        }
        return out;
    }

    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<BattleScene> scene;
    app::BattleWatch watch;
};

TEST_F(WatchTest, TheSessionsConnectionVersionAndJoinAreShown) {
    EXPECT_EQ(lines("[net] "), std::vector<std::string>{"[net] connected to the battle server"});
    send(id::PROGRAM_VER, Body().i8(0));
    send(id::PROGRAM_VER, Body().i8(1));
    send(id::ROOM_CONNECT_OK, Body().i32(kMe));
    EXPECT_EQ(lines("[net] "),
              (std::vector<std::string>{
                  "[net] connected to the battle server", "[net] version check failed (verdict 0)",
                  "[net] version check passed", "[net] joined room 0 as unit #5"}));
    EXPECT_EQ(watch.counters().messages, 3u);
}

TEST_F(WatchTest, UnitsAppearAimSpeakDieAndLeaveAsTheGameHasThem) {
    send(id::ROOM_CONNECT_OK, Body().i32(kMe));
    send(id::USERINFO, unit_info(kMe, 1, 100, 100, 100.0f, 100.0f, -1, 3));
    send(id::USERINFO, unit_info(kGoblin, 0, 30, 30, 110.0f, 100.0f, -1, 3));
    send(id::USERINFO, unit_info(kRival, 1, 80, 80, 120.0f, 100.0f, -1, 4));
    send(id::USERINFO, unit_info(kGoblin, 0, 30, 30, 110.0f, 100.0f, -1, 3));  // known: quiet
    send(id::USERID, Body().i32(kRival).str("Zed\x1b").i32(2));
    send(id::ATTACKSTART, Body().i32(kGoblin).i32(kMe));
    send(id::CHAT_MSG, Body().i32(kRival).str("hi\nall"));
    send(id::CHAT_MSG, Body().i32(777).str("from afar"));
    send(id::OBJECT_DIE, Body().i32(kGoblin).i32(kMe));
    send(id::ROOM_EXIT_OTHER, Body().i32(kRival));
    send(id::OBJECT_DIE, Body().i32(kRival).i32(kMe));  // gone already: nothing
    EXPECT_EQ(lines("[unit] "), (std::vector<std::string>{
                                    "[unit] you appear at (100.0, 100.0)",
                                    "[unit] monster LV.3 #100 appears at (110.0, 100.0)",
                                    "[unit] player #101 appears at (120.0, 100.0)",
                                    "[unit] monster LV.3 #100 dies, killed by you",
                                    "[unit] player Zed? left",
                                }));
    EXPECT_EQ(lines("[fight] "), std::vector<std::string>{"[fight] monster LV.3 #100 attacks you"});
    // A line about a unit the client does not hold shows on no bubble, so not here either.
    EXPECT_EQ(lines("[chat] "), (std::vector<std::string>{"[chat] player Zed?: hi?all"}));
    const app::BattleCounters& c = watch.counters();
    EXPECT_EQ(c.units_seen, 3u);
    EXPECT_EQ(c.units_by_kind[world::kKindMonster], 1u);
    EXPECT_EQ(c.units_by_kind[world::kKindPlayer], 2u);
    EXPECT_EQ(c.deaths, 1u);
    EXPECT_EQ(c.chat_lines, 1u);
    EXPECT_EQ(c.messages, 12u);
}

TEST_F(WatchTest, TheStatusCountsWhatMovedAimedAndWasHit) {
    send(id::ROOM_CONNECT_OK, Body().i32(kMe));
    send(id::USERINFO, unit_info(kMe, 1, 100, 100, 100.0f, 100.0f, -1, 3));
    send(id::USERINFO, unit_info(kGoblin, 0, 30, 30, 110.0f, 100.0f, -1, 3));
    send(id::USERINFO, unit_info(kRival, 1, 80, 80, 115.0f, 100.0f, -1, 4));
    send(id::MOVING_USER, Body().i32(kRival).f32(117.0f).f32(101.0f));
    send(id::MOVING_USER, Body().i32(kRival).f32(117.0f).f32(101.0f));  // the same spot
    send(id::ATTACKSTART, Body().i32(kGoblin).i32(kMe));
    send(id::HPUP, Body().i32(kGoblin).i32(20));
    send(id::HPUP, Body().i32(kMe).i32(90));
    EXPECT_TRUE(lines("[world] ").empty());
    engine::testing::step_frames(1, BattleWatchPeriod());
    watch.after_frame();
    ASSERT_EQ(lines("[world] ").size(), 1u);
    EXPECT_EQ(lines("[world] ")[0],
              "[world] 2 units in view (1 monsters, 1 players, 0 resources, 0 objects); last 5 s: "
              "1 moves, 1 attacks, 2 hits; you: hp 90/100");
}

TEST_F(WatchTest, ANewSessionStartsFromNothing) {
    send(id::ROOM_CONNECT_OK, Body().i32(kMe));
    send(id::USERINFO, unit_info(kGoblin, 0, 30, 30, 110.0f, 100.0f, -1, 3));
    // The next battle: its session and registry are new, and the same SN appears again.
    start_battle();
    engine::testing::step_frames(1, 0.0f);
    watch.after_frame();
    send(id::USERINFO, unit_info(kGoblin, 0, 30, 30, 110.0f, 100.0f, -1, 3));
    EXPECT_EQ(lines("[unit] "),
              std::vector<std::string>{"[unit] monster LV.3 #100 appears at (110.0, 100.0)"});
    // Counted once in all: the same unit of two battles.
    EXPECT_EQ(watch.counters().units_seen, 1u);
}

}  // namespace
