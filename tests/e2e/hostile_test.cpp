// The client against a hostile stand-in server: malformed messages, counts past the body,
// unknown ids, out-of-range values and non-finite numbers mixed into a normal battle. The
// client keeps running, handles every message and never crashes (run under ASan+UBSan).

#include <gtest/gtest.h>

#include "e2e/e2e_fixture.hpp"

namespace e2e {
namespace {

TEST(HostileServer, AMinuteOfMalformedMessagesChangesNothingButTheWorld) {
    // Paced below the client's one message a frame, as a real server is.
    Battle b(
        BattleOptions::server({"--hostile", "--hostile-break-after", "0", "--rate", "50", "--units",
                               "60", "--resources", "20", "--crowd", "30", "--seed", "17"}));
    b.join_and_spawn();
    b.run_paced(60);

    EXPECT_FALSE(b.relay().server_stream_broken());
    EXPECT_FALSE(b.relay().client_closed()) << "the client gave up the connection";
    ASSERT_TRUE(b.drain(30)) << "messages left unhandled";
    EXPECT_FALSE(b.in_lobby());
    ASSERT_NE(b.session(), nullptr);
    EXPECT_TRUE(b.session()->network_manager()->is_connected());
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
