// The client against a hostile stand-in server: malformed messages, counts past the body,
// unknown ids, out-of-range values and non-finite numbers mixed into a normal battle. The
// client keeps running and handles every message; what no such message may change stays as
// it was: the stored record, the registry within its bound, and finite numbers wherever the
// HUD and the units show them (run under ASan+UBSan too).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <thread>

#include "e2e/e2e_fixture.hpp"
#include "engine/ui.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"

namespace e2e {
namespace {

// The stored progress, key by key, but for the trophies: a standing the server reports wins
// the point trophies it reaches, and the standing is the server's to say, lying or not.
std::map<std::string, std::int32_t> stored_progress() {
    std::map<std::string, std::int32_t> out;
    for (const record::StoredKey::ProgressKey& k : record::StoredKey::kProgressKeys) {
        if (k.name != record::StoredKey::TrophyPoint)
            out[std::string(k.name)] = record::SecurityPlayerPrefs::GetInt(k.name, k.start);
    }
    return out;
}

// Where a number the player can see is not a finite one: a text reading "nan" or "inf", a
// bar whose value or maximum is not finite, a unit standing at no finite place. Empty when
// there is none.
// "nan" or "inf" in any case as a word of its own (as a number prints), not inside a word.
bool shows_non_finite_number(const std::string& text) {
    const auto letter = [&](std::size_t i) {
        return i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])) != 0;
    };
    for (std::size_t at = 0; at + 3 <= text.size(); ++at) {
        std::string word = text.substr(at, 3);
        for (char& ch : word)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if ((word == "nan" || word == "inf") && (at == 0 || !letter(at - 1)) && !letter(at + 3))
            return true;
    }
    return false;
}

std::string non_finite_shown() {
    for (const engine::Text* t : engine::find_objects_of_type<engine::Text>(true)) {
        if (shows_non_finite_number(t->text()))
            return "text of " + t->object().name() + ": " + t->text();
    }
    for (const engine::Slider* s : engine::find_objects_of_type<engine::Slider>(true)) {
        if (!std::isfinite(s->value()) || !std::isfinite(s->max_value()))
            return "bar " + s->object().name();
    }
    for (const world::NetworkObj* u : engine::find_objects_of_type<world::NetworkObj>(true)) {
        const engine::Vector3 p = u->transform().position();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return "unit #" + std::to_string(u->GetSN());
    }
    return {};
}

TEST(HostileServer, AMinuteOfMalformedMessagesChangesNothingItMustNot) {
    constexpr std::size_t kMaxUnits = 64;
    // Paced below the client's one message a frame, as a real server is; the registry bound
    // is set low enough for the server's made-up units to reach it.
    BattleOptions o =
        BattleOptions::server({"--hostile", "--hostile-break-after", "0", "--rate", "50", "--units",
                               "60", "--resources", "20", "--crowd", "30", "--seed", "17"});
    o.settings = {"world.max_units=" + std::to_string(kMaxUnits)};
    Battle b(o);
    b.join_and_spawn();
    const std::map<std::string, std::int32_t> record_before = stored_progress();

    std::size_t most_units = 0;
    std::string shown;
    const auto period = std::chrono::microseconds(16667);
    auto next = std::chrono::steady_clock::now();
    const double until = b.now() + 60;
    for (int frame = 0; b.now() < until - 1e-9; ++frame) {
        b.frame();
        if (const world::BattleManager* r = b.registry())
            most_units = std::max(most_units, r->unit_count());
        if (frame % 30 == 0 && shown.empty())
            shown = non_finite_shown();
        next += period;
        std::this_thread::sleep_until(next);
    }

    EXPECT_FALSE(b.relay().server_stream_broken());
    EXPECT_FALSE(b.relay().client_closed()) << "the client gave up the connection";
    ASSERT_TRUE(b.drain(30)) << "messages left unhandled";
    EXPECT_FALSE(b.in_lobby());
    ASSERT_NE(b.session(), nullptr);
    EXPECT_TRUE(b.session()->network_manager()->is_connected());
    EXPECT_EQ(stored_progress(), record_before) << "the stored record changed";
    // The bound, and the own unit, which always finds room.
    EXPECT_LE(most_units, kMaxUnits + 1) << "the registry outgrew its bound";
    EXPECT_GE(most_units, kMaxUnits) << "the server's units never reached the bound";
    EXPECT_EQ(shown, "") << "a non-finite number was shown";
    EXPECT_EQ(non_finite_shown(), "");
    const app::Summary s = b.client().summary();
    EXPECT_GT(s.battle.messages, 500u);
    EXPECT_GT(s.battle.units_seen, 0u);
    EXPECT_GT(s.frames, 3000);
}

TEST(HostileServer, ABrokenFrameEndsTheBattleLikeALostConnection) {
    Battle b(BattleOptions::server(
        {"--hostile", "--hostile-break-after", "60", "--units", "20", "--crowd", "30"}));
    b.join_and_spawn();
    ASSERT_TRUE(b.run_until([&] { return b.relay().server_stream_broken(); }, 60))
        << "no broken frame came";
    ASSERT_TRUE(
        b.run_until([&] { return b.session() == nullptr || b.session()->msgserver(); }, 10));
    ASSERT_TRUE(b.run_until([&] { return b.in_lobby(); }, 5));
    EXPECT_TRUE(Battle::console_has("[scene] 1 Lobby"));
}

}  // namespace
}  // namespace e2e
