// The whole loop end to end, the headless client playing by itself against the stand-in
// battle server from a fresh profile: the start scene, the first tutorial's dialogue with
// its gift, the lobby (an open server, one gold exchanged for the first set), the loading screen,
// the battle, the result screen with its pay-out, the second tutorial on the way back, the lobby
// again and the quit from it; the store before and after.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/screen_watch.hpp"
#include "battle/match_end.hpp"
#include "e2e/e2e_fixture.hpp"
#include "engine/app.hpp"
#include "engine/prefs.hpp"
#include "engine/ui.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "world/ranking.hpp"

namespace e2e {
namespace {

using record::SecurityPlayerPrefs;
namespace key = record::StoredKey;

std::int32_t stored(std::string_view name, std::int32_t default_value) {
    return SecurityPlayerPrefs::GetInt(name, default_value);
}

bool battle_scene() {
    const int index = engine::active_scene().build_index();
    return index == scenes::kBattleScene || index == scenes::kBattleSmallScene ||
           index == scenes::kBattleColdScene;
}

TEST(WholeLoop, FromTheStartSceneThroughABattleBackToTheLobby) {
    BattleOptions o = BattleOptions::server(
        {"--units", "6", "--resources", "10", "--crowd", "5", "--seed", "23"});
    o.from_start = true;
    o.autoplay = true;
    // The battle is ended below, as the player would end it; the autoplay's own quit is
    // later.
    o.battle_seconds = 600;
    o.rounds = 1;
    Battle b(o);

    // Before: a fresh profile.
    EXPECT_FALSE(engine::prefs().has_key(key::Tuto));
    EXPECT_FALSE(SecurityPlayerPrefs::HasKey(key::Iron));
    EXPECT_FALSE(SecurityPlayerPrefs::HasKey(key::svid));
    EXPECT_FALSE(SecurityPlayerPrefs::HasKey(key::Rating));
    EXPECT_FALSE(SecurityPlayerPrefs::HasKey(key::dead));
    // A permanent silver boost bought earlier.
    SecurityPlayerPrefs::SetInt(key::apIron, 1);

    std::vector<battle::MatchResult> results;
    const engine::Connection heard = battle::RestartGame::shown().connect(
        [&](const battle::MatchResult& r) { results.push_back(r); });

    // Start, the first tutorial, lobby and the loading screen, until the battle is joined.
    ASSERT_TRUE(b.run_until([&] { return b.joined(); }, 60)) << "no battle joined";
    EXPECT_EQ(engine::prefs().get_int(key::Tuto, -1), 1);
    // The first tutorial's gift of 9 gold; the autoplay, short of silver, exchanges one gold
    // for 20 silver and buys the dearest set that affords (set 1, 15 silver).
    EXPECT_EQ(stored(key::Gold, -1), 8) << "the gift, less one gold exchanged";
    EXPECT_EQ(stored(key::Iron, -1), 5) << "20 silver from the exchange, 15 paid for set 1";
    const std::int32_t svid = stored(key::svid, -1);
    EXPECT_TRUE(svid == 0 || svid == 1 || svid == 3) << "a server open at level 1: " << svid;
    EXPECT_EQ(stored(key::dead, 1), 0) << "the death penalty came before the battle";
    ASSERT_TRUE(b.run_until([&] { return b.me() != nullptr; }, 20)) << "no own unit";

    // The server reports the player's standing; once the client shows it, the player quits.
    b.run_for(1.0);
    ASSERT_TRUE(
        b.run_until([&] { return b.relay().send_to_client(id::RANK_ME, rank_me(2, 4, 75)); }, 5));
    ASSERT_TRUE(b.run_until(
        [] {
            const world::RankManager* panel = world::RankManager::current.get();
            return panel != nullptr && panel->Point == 75;
        },
        10));
    engine::Object* quit = scenes::find_scene_object(scenes::kQuitWindowObject);
    ASSERT_NE(quit, nullptr);
    quit->set_active(true);
    quit->transform()
        .find(scenes::kYesButtonObject)
        ->object()
        .get_component<engine::Button>()
        ->press();

    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].paid);
    EXPECT_EQ(results[0].rank, 2);
    EXPECT_EQ(results[0].points, 75);
    EXPECT_EQ(results[0].bonus, 38);
    EXPECT_TRUE(Battle::console_has(app::result_line(results[0])));

    // The autoplay confirms the result and goes back to the lobby, then quits from there.
    ASSERT_TRUE(b.run_until([] { return engine::app().quit_requested(); }, 30))
        << "the loop did not end in the lobby";
    EXPECT_FALSE(battle_scene());
    EXPECT_EQ(engine::active_scene().build_index(), scenes::kLobbyScene);
    EXPECT_EQ(b.relay().client_frames(id::EXIT_GAME).size(), 1u);

    // After: the match paid out and reported, the second tutorial seen on the way back.
    EXPECT_EQ(stored(key::Iron, -1), 5 + 75 + 38);
    EXPECT_EQ(stored(key::GameItem, -1), 0) << "the set was handed out in the battle";
    EXPECT_EQ(stored(key::Rating, -1), 75);
    EXPECT_EQ(stored(key::Kills, -1), results[0].kills);
    EXPECT_EQ(stored(key::ClashRating, -1), 0);
    EXPECT_EQ(engine::prefs().get_int(key::Tuto, -1), 2);
    EXPECT_EQ(stored(key::Gold, -1), 8);
    EXPECT_EQ(stored(key::svid, -1), svid);

    // What a player saw, screen by screen.
    const std::vector<std::string> loaded =
        engine::journal().texts(engine::JournalKind::scene_loaded);
    ASSERT_GE(loaded.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(loaded.begin(), loaded.begin() + 3),
              (std::vector<std::string>{"Start", "Tutorial1", "Lobby"}));
    EXPECT_EQ(std::vector<std::string>(loaded.end() - 2, loaded.end()),
              (std::vector<std::string>{"Tutorial2", "Lobby"}));
    for (const char* prefix : {"[tutorial] Old Man: ", "[lobby] silver 0, gold 9, LV.1",
                               "[lobby] exchange 1 gold for 20 silver", "[popup] Purchase Success!",
                               "[loading] ", "[result] ", "[lobby] silver 118, gold 8"}) {
        bool found = false;
        for (const std::string& line : engine::journal().texts(engine::JournalKind::console))
            found = found || line.rfind(prefix, 0) == 0;
        EXPECT_TRUE(found) << prefix;
    }
    const app::Summary s = b.client().summary();
    EXPECT_EQ(s.silver_before, 0);
    EXPECT_EQ(s.silver_after, 118);
}

}  // namespace
}  // namespace e2e
