// The lobby's shop around a battle, against the stand-in battle server: both one-game boosts
// bought in the lobby, the experience boost applied to the battle's gains and the silver boost
// paid and cleared by the match end, the worn skin reported to the battle server, and the
// self-playing player spending its winnings in the shop before the next battle.

#include <gtest/gtest.h>

#include <vector>

#include "battle/match_end.hpp"
#include "e2e/e2e_fixture.hpp"
#include "engine/app.hpp"
#include "engine/input.hpp"
#include "lobby/exchange_shop.hpp"
#include "player/my_player.hpp"
#include "record/save_data_sc.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"

namespace e2e {
namespace {

using record::SecurityPlayerPrefs;
namespace key = record::StoredKey;

constexpr std::int16_t kItemEquip = 4139;
constexpr std::uint8_t kSkinSlot = 4;

// The own-rank report: rank 2 of 4 players with `points`.
std::vector<std::uint8_t> standing(std::int32_t points) {
    std::vector<std::uint8_t> fields{2, 0, 4, 0};
    for (int shift = 0; shift < 32; shift += 8)
        fields.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(points) >> shift));
    return fields;
}

bool console_starts(std::string_view prefix) {
    for (const std::string& line : engine::journal().texts(engine::JournalKind::console)) {
        if (line.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

TEST(ShopFlow, BoostsBoughtInTheLobbyCountInTheNextBattleAndTheWinningsAreSpent) {
    BattleOptions o = BattleOptions::server({"--units", "4", "--resources", "6", "--seed", "5"});
    o.from_start = true;
    o.autoplay = true;
    o.battle_seconds = 600;
    o.rounds = 2;
    Battle b(o);
    // A player who owns skin 3 and has gold for both boosts.
    ASSERT_TRUE(record::SaveDataSc::SetInt(key::Gold, 16));
    ASSERT_TRUE(record::SaveDataSc::SetInt(key::SkinIndex, 3));
    ASSERT_TRUE(record::SaveDataSc::SetInt(key::Equipskin, 3));

    ASSERT_TRUE(b.run_until([&] { return b.in_lobby(); }, 30)) << "no lobby";
    auto* boosts = engine::find_object_of_type<lobby::BonusGameManager>(true);
    ASSERT_NE(boosts, nullptr);
    boosts->AddExpBuy();
    boosts->AddIronBuy();
    EXPECT_EQ(SecurityPlayerPrefs::GetInt(key::Gold, -1), 0);
    EXPECT_EQ(SecurityPlayerPrefs::GetInt(key::apExpEx, 0), 1);
    EXPECT_EQ(SecurityPlayerPrefs::GetInt(key::apIronEx, 0), 1);
    EXPECT_TRUE(console_starts("[lobby] experience boost for the next battle, 8 gold"));

    std::vector<battle::MatchResult> results;
    const engine::Connection heard = battle::RestartGame::shown().connect(
        [&](const battle::MatchResult& r) { results.push_back(r); });
    ASSERT_TRUE(b.run_until([&] { return b.joined(); }, 60)) << "no battle joined";
    ASSERT_TRUE(b.run_until([&] { return b.me() != nullptr; }, 20)) << "no own unit";
    // The local player took the experience boost for this battle: a gain of 2 counts 3.
    EXPECT_EQ(SecurityPlayerPrefs::GetInt(key::apExpEx, -1), 0);
    const std::int32_t exp = SecurityPlayerPrefs::GetInt(key::EXP, 0);
    b.me()->AddExp(2);
    EXPECT_EQ(SecurityPlayerPrefs::GetInt(key::EXP, 0), exp + 3);
    // The skin worn goes to the battle server.
    b.run_for(0.5);
    bool skin_sent = false;
    for (const RecordedFrame& f : b.relay().client_frames(kItemEquip))
        skin_sent =
            skin_sent || (f.fields.size() >= 2 && f.fields[0] == kSkinSlot && f.fields[1] == 3);
    EXPECT_TRUE(skin_sent) << "the skin slot 4 with skin 3";

    // The server's standing report sets the match's points; the player quits with the back
    // key, and the self-playing client confirms the quit window.
    ASSERT_TRUE(
        b.run_until([&] { return b.relay().send_to_client(id::RANK_ME, standing(75)); }, 5));
    ASSERT_TRUE(
        b.run_until([] { return SecurityPlayerPrefs::GetInt(key::ClashRating, 0) == 75; }, 10));
    const std::int32_t silver_before = SecurityPlayerPrefs::GetInt(key::Iron, 0);
    engine::input().queue_key_tap("Escape");
    ASSERT_TRUE(b.run_until([&] { return !results.empty(); }, 10)) << "no result screen";
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].bonus, 38) << "the one-game silver boost";
    EXPECT_EQ(SecurityPlayerPrefs::GetInt(key::Iron, 0), silver_before + 75 + 38);
    EXPECT_EQ(SecurityPlayerPrefs::GetInt(key::apIronEx, -1), 0) << "used up by the pay-out";

    // Back in the lobby, the winnings buy a stat point before the next battle.
    ASSERT_TRUE(b.run_until([] { return console_starts("[lobby] stat point "); }, 40))
        << "no shop action between the battles";
    EXPECT_GE(
        SecurityPlayerPrefs::GetInt(key::PSTR, 0) + SecurityPlayerPrefs::GetInt(key::PHEA, 0) +
            SecurityPlayerPrefs::GetInt(key::PMAN, 0) + SecurityPlayerPrefs::GetInt(key::PLUK, 0),
        1);
}

}  // namespace
}  // namespace e2e
