// The whole loop with the stand-in rank server in it: the headless client plays by itself
// from a fresh profile through a battle and back to the lobby, where the rank session obtains
// its serial number, reports the finished match and shows the weekly lists.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.hpp"
#include "engine/app.hpp"
#include "rank/rank_title.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "support/temp_dir.hpp"
#include "world/ranking.hpp"

namespace e2e {
namespace {

using record::SecurityPlayerPrefs;
namespace key = record::StoredKey;

std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The own-rank report of the battle server: int16 rank, int16 ranked players, int points.
std::vector<std::uint8_t> standing(std::int16_t rank, std::int16_t players, std::int32_t points) {
    std::vector<std::uint8_t> out;
    const auto put = [&out](std::uint32_t v, int bytes) {
        for (int k = 0; k < bytes; ++k)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    };
    put(static_cast<std::uint16_t>(rank), 2);
    put(static_cast<std::uint16_t>(players), 2);
    put(static_cast<std::uint32_t>(points), 4);
    return out;
}

bool console_starts(std::string_view prefix) {
    for (const std::string& line : engine::journal().texts(engine::JournalKind::console)) {
        if (line.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

TEST(RankLoop, TheLobbyTalksToTheRankServerAroundABattle) {
    test_support::TempDir dir;
    const std::string recorded = dir.file("requests.txt");
    test_support::ChildProcess rank_server(
        test_support::binary_path("servers/rank/ironmere-rank-server"),
        {"--port", "0", "--seconds", "300", "--db", dir.file("rank.sqlite"), "--record", recorded});
    const auto port =
        rank_server.wait_for_prefix("listening on 127.0.0.1:", std::chrono::seconds(20));
    ASSERT_TRUE(port.has_value()) << "the stand-in rank server did not start";

    BattleOptions o = BattleOptions::server(
        {"--units", "6", "--resources", "10", "--crowd", "5", "--seed", "29"});
    o.from_start = true;
    o.autoplay = true;
    o.battle_seconds = 8;
    o.rounds = 1;
    o.settings = {"rank.port=" + *port};
    Battle b(o);

    // The first lobby visit: a serial number for the new player, the lists looked at.
    ASSERT_TRUE(b.run_until([] { return SecurityPlayerPrefs::GetInt(key::SN, 0) != 0; }, 60))
        << "no serial number";
    const std::int32_t sn = SecurityPlayerPrefs::GetInt(key::SN, 0);
    ASSERT_TRUE(b.run_until([&] { return b.joined(); }, 60)) << "no battle joined";
    EXPECT_TRUE(console_starts("[rank] weekly top list"));
    EXPECT_TRUE(console_starts("[rank] weekly rank: not ranked"));

    // The battle, with 75 points; the player leaves it after its battle time.
    ASSERT_TRUE(b.run_until([&] { return b.me() != nullptr; }, 20));
    ASSERT_TRUE(
        b.run_until([&] { return b.relay().send_to_client(id::RANK_ME, standing(1, 1, 75)); }, 5));
    ASSERT_TRUE(b.run_until(
        [] {
            const world::RankManager* panel = world::RankManager::current.get();
            return panel != nullptr && panel->Point == 75;
        },
        10));

    // Back in the lobby the match is reported and cleared, and the player is ranked.
    ASSERT_TRUE(b.run_until([] { return SecurityPlayerPrefs::GetInt(key::MyRank, 0) == 1; }, 60))
        << "no weekly rank after the report";
    EXPECT_EQ(SecurityPlayerPrefs::GetInt(key::Rating, -1), 0);
    EXPECT_EQ(SecurityPlayerPrefs::GetInt(key::Kills, -1), 0);
    EXPECT_EQ(SecurityPlayerPrefs::GetInt(key::SN, 0), sn);
    EXPECT_TRUE(console_starts("[rank] weekly rank 1"));
    ASSERT_TRUE(b.run_until([] { return engine::app().quit_requested(); }, 30));

    std::size_t reports = 0;
    for (const std::string& line : lines_of(recorded)) {
        if (line.find("END_GAME_REQ") != std::string::npos) {
            ++reports;
            EXPECT_NE(line.find("sn=" + std::to_string(sn) + " "), std::string::npos) << line;
            EXPECT_NE(line.find("rating=75 "), std::string::npos) << line;
        }
    }
    EXPECT_EQ(reports, 1u) << "the match is reported once";
}

}  // namespace
}  // namespace e2e
