// The ranking panel fed by the battle dispatcher from the server's ranking messages and the
// local player's kills, as in a match. A loopback listener stands in for the battle server.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/battle_fixture.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "world/items.hpp"

namespace {

using namespace battle_test;

constexpr std::int32_t kMe = 7;
constexpr std::int32_t kRival = 201;

class RankingDispatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server = std::make_unique<LoopbackServer>();
        fresh_engine(server->port());
        // The trophy award is watched, not built here.
        award = world::trophy_award().connect([this](std::int32_t t) { trophies.push_back(t); });
        scene = std::make_unique<BattleScene>();
        panels = std::make_unique<RankingPanels>();
        panel = panels->panel;
        ASSERT_TRUE(
            pump_until(server.get(), [&] { return !server->received(id::PROGRAM_VER).empty(); }));
        send(id::ROOM_CONNECT_OK, Body().i32(kMe));
        send(id::USERINFO, unit_info(kMe, 1, 100, 100, 100.0f, 100.0f, -1, 3));
        send(id::USERINFO, unit_info(kRival, 1, 100, 100, 105.0f, 100.0f, -1, 2));
        ASSERT_NE(scene->registry->FindUser(kRival), nullptr);
    }

    void send(std::int16_t message, const Body& b = Body()) {
        deliver(*scene->session, message, b);
    }
    std::vector<std::string> rows() const { return panels->rows(); }
    std::vector<std::int32_t> markers() const { return panels->markers(); }

    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<BattleScene> scene;
    std::unique_ptr<RankingPanels> panels;
    world::RankManager* panel = nullptr;
    std::vector<std::int32_t> trophies;
    engine::Connection award;
};

TEST_F(RankingDispatchTest, TheServersRankingFillsThePanelAndItsPointsChooseTheMarkers) {
    // The own report comes as two int16 and an int32.
    send(id::RANK_ME, Body().i16(3).i16(12).i32(120));
    EXPECT_EQ(panel->myRank->text(), "#3/12  My Score 120");
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::ClashRating, -1), 120);
    EXPECT_EQ(trophies, std::vector<std::int32_t>{11});

    Body list_of_four;
    list_of_four.i32(4);
    list_of_four.str("Ann").i32(300).f32(1.0f).f32(1.0f);
    list_of_four.str("Bob").i32(69).f32(1.0f).f32(1.0f);
    list_of_four.str("Cid").i32(70).f32(1.0f).f32(1.0f);
    list_of_four.str("Dee").i32(5).f32(1.0f).f32(1.0f);
    send(id::RANK_LIST, list_of_four);
    EXPECT_EQ(rows(),
              (std::vector<std::string>{"#1. Ann 300", "#2. Bob 69", "#3. Cid 70", "#4. Dee 5"}));
    // Within 50 points below the own 120, and the leader.
    EXPECT_EQ(markers(), (std::vector<std::int32_t>{0, 2}));

    // A shorter list replaces every row; a report with more rows than the body stops at it.
    Body short_list;
    short_list.i32(30).str("Eve").i32(1).f32(0.0f).f32(0.0f);
    send(id::RANK_LIST, short_list);
    EXPECT_EQ(rows(), std::vector<std::string>{"#1. Eve 1"});

    // A negative int16 rank widens with its sign.
    send(id::RANK_ME, Body().i16(-2).i16(-1).i32(1000));
    EXPECT_EQ(panel->currentRank, -2);
    EXPECT_EQ(panel->TotalRank, -1);
    EXPECT_EQ(trophies, (std::vector<std::int32_t>{11, 14}));
}

TEST_F(RankingDispatchTest, KillsOfPlayersByTheLocalPlayerCount) {
    send(id::OBJECT_DIE, Body().i32(kRival).i32(kMe));
    EXPECT_EQ(panel->Kill, 1);
    // Another player's kill, or the own death, counts nothing.
    send(id::USERINFO, unit_info(kRival, 1, 100, 100, 105.0f, 100.0f, -1, 2));
    send(id::OBJECT_DIE, Body().i32(kRival).i32(999));
    send(id::OBJECT_DIE, Body().i32(kMe).i32(kMe));
    EXPECT_EQ(panel->Kill, 1);
}

}  // namespace
