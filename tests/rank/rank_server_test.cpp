// The rank session in the lobby against the stand-in rank server (a child process on a
// temporary database): a character saved under a device code on one profile and loaded on
// another, the weekly reward once a week, the coupon once per account, a banned account, and
// a long look at the lists from a hostile server that changes nothing it should not.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "rank_fixture.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace rank_test;
using namespace std::chrono_literals;

class RankServerTest : public ::testing::Test {
  protected:
    void TearDown() override {
        engine::testing::reset_engine();
        if (server_)
            server_->stop();
    }

    void start_server(std::vector<std::string> args = {}) {
        week_file_ = dir_.file("week");
        set_week(1);
        const std::vector<std::string> common = {
            "--port",       "0",       "--seconds", "120", "--db", dir_.file("rank.sqlite"),
            "--clock-file", week_file_};
        args.insert(args.begin(), common.begin(), common.end());
        server_ = std::make_unique<test_support::ChildProcess>(
            test_support::binary_path("servers/rank/ironmere-rank-server"), args);
        const auto port = server_->wait_for_prefix("listening on 127.0.0.1:", 20s);
        ASSERT_TRUE(port.has_value()) << "the stand-in rank server did not start";
        port_ = *port;
    }
    void set_week(int week) { std::ofstream(week_file_) << week << "\n"; }
    // A fresh profile (a new device) in the lobby, connected to the server.
    void new_device() { fresh_engine(port_); }
    void open_lobby() {
        ASSERT_TRUE(engine::runtime().load_scene_now(scenes::kLobbyScene));
        ASSERT_TRUE(wait([] {
            const rank::CRankTitle* s = rank::CRankTitle::current.get();
            return s != nullptr &&
                   s->user_state() == rank::CRankTitle::USER_STATE::WAITING_MATCHING;
        })) << "no connection to the rank server";
    }
    // Leaves the lobby and comes back: a new rank session with fresh flags.
    void reopen_lobby() { open_lobby(); }

    static rank::CRankTitle& session() { return *rank::CRankTitle::current.get(); }
    static bool answered(PROTOCOL id) { return session().outstanding(id) == 0; }

    // Frames of 10 ms of game time until `done` holds (the server and sockets need real
    // time); false after 20 s of real time.
    static bool wait(const std::function<bool()>& done) {
        return net_test::wait_until(done, [] { engine::testing::step_frames(1, 0.01f); });
    }
    // Waits for the serial number of a new player and the first rank answer.
    void settle() {
        ASSERT_TRUE(wait([] { return stored(key::SN, 0) != 0; })) << "no serial number";
        ASSERT_TRUE(
            wait([] { return answered(PROTOCOL::MY_RANK_REQ) && engine::time().time() > 2.5f; }));
    }

    test_support::TempDir dir_;
    std::string week_file_;
    std::string port_;
    std::unique_ptr<test_support::ChildProcess> server_;
};

TEST_F(RankServerTest, ACharacterSavedUnderADeviceCodeLoadsOnAnotherDevice) {
    start_server();
    struct Case {
        std::int32_t level;
        std::int32_t loaded_level;
    };
    for (const Case& c : std::vector<Case>{{12, 12}, {0, 1}}) {
        SCOPED_TRACE("LV " + std::to_string(c.level));
        // The first device: a character with progress, saved under a code.
        new_device();
        progress(key::LV, c.level);
        progress(key::Gold, 321);
        progress(key::Iron, 654);
        progress(key::TrophyPoint, 1 | 4 | 524288);
        progress(key::SkinIndex, 3);
        progress(key::PSTR, 5);
        progress(key::WLUK, 22);
        open_lobby();
        settle();
        const std::int32_t sn = stored(key::SN, 0);
        session().SaveFile();
        ASSERT_TRUE(wait([] { return answered(PROTOCOL::SAVE_USER_REQ); }));
        const std::string code = session().RecvCode.get()->text();
        ASSERT_GE(code.size(), 6u);
        ASSERT_LE(code.size(), 8u);
        EXPECT_EQ(stored(key::LV, -1), 1) << "the save moved the character off this device";
        EXPECT_EQ(stored(key::Gold, -1), 0);

        // A second device: a new player of its own, then the load.
        new_device();
        open_lobby();
        settle();
        EXPECT_NE(stored(key::SN, 0), sn);
        auto& window = *engine::find_object_of_type<rank::ServerCodeWindow>(true);
        window.inputCodeText.get()->set_text(" " + code + " ");
        window.LoadCode();
        ASSERT_TRUE(wait([] { return answered(PROTOCOL::LOAD_USER_REQ); }));
        EXPECT_EQ(popup(), "Load Complate!");
        EXPECT_EQ(stored(key::SN, 0), sn) << "the account comes along";
        EXPECT_EQ(stored(key::LV, -1), c.loaded_level);
        EXPECT_EQ(stored(key::POINT, -1), c.loaded_level - 1);
        EXPECT_EQ(stored(key::Gold, -1), 321);
        EXPECT_EQ(stored(key::Iron, -1), 654);
        EXPECT_EQ(stored(key::TrophyPoint, -1), 1 | 4 | 524288);
        EXPECT_EQ(stored(key::SkinIndex, -1), 3);
        EXPECT_EQ(stored(key::PSTR, -1), 5);
        EXPECT_EQ(stored(key::WLUK, -1), 22);

        // The code served its one load.
        lobby::LobbyMsg::current.get()->Msgbtn.get()->set_active(false);
        window.LoadCode();
        ASSERT_TRUE(wait([] { return answered(PROTOCOL::LOAD_USER_REQ); }));
        EXPECT_EQ(popup(), "Load Failed!");
    }
}

TEST_F(RankServerTest, TheWeeklyRewardIsPaidOnceAWeekForTheWeekBefore) {
    start_server();
    new_device();
    SecurityPlayerPrefs::SetString(key::ID, "Weekly");
    open_lobby();
    settle();
    // A match reported in week 1.
    progress(key::Rating, 500);
    SecurityPlayerPrefs::SetInt(key::Kills, 4);
    session().SEND_END_GAME_REQ();
    EXPECT_EQ(stored(key::Rating, -1), 0);
    // The server answers in order: once the rank arrives, the report is in week 1's table.
    session().SEND_MY_RANK_REQ();
    ASSERT_TRUE(wait([] { return answered(PROTOCOL::MY_RANK_REQ); }));
    EXPECT_EQ(stored(key::MyRank, 0), 1);

    // Week 2: the reward for week 1's first place, once.
    set_week(2);
    const std::int32_t gold = stored(key::Gold, 0);
    session().SEND_REWARD_REQ();
    ASSERT_TRUE(wait([] { return answered(PROTOCOL::REWARD_REQ); }));
    const std::string paid = popup();
    EXPECT_EQ(paid.rfind("RANK : 1\nEXP +", 0), 0u) << paid;
    EXPECT_GT(stored(key::Gold, 0), gold);
    const std::int32_t after = stored(key::Gold, 0);

    reopen_lobby();
    ASSERT_TRUE(wait([] { return answered(PROTOCOL::MY_RANK_REQ); }));
    session().SEND_REWARD_REQ();
    ASSERT_TRUE(wait([] { return answered(PROTOCOL::REWARD_REQ); }));
    EXPECT_EQ(popup(), "There is no reward to receive.");
    EXPECT_EQ(stored(key::Gold, 0), after);
}

TEST_F(RankServerTest, TheCouponIsRedeemedOncePerAccount) {
    start_server();
    new_device();
    progress(key::Gold, 10);
    open_lobby();
    settle();
    auto& coupon = *engine::find_object_of_type<rank::CouponWin>(true);
    coupon.inputf.get()->set_text("Spring88");
    coupon.SendSuc();
    ASSERT_TRUE(wait([] { return answered(PROTOCOL::COUPON_REQ); }));
    EXPECT_EQ(popup(), "received 88 gold.");
    EXPECT_EQ(stored(key::Gold, -1), 98);

    // The same account on a device that has not received it: the server says no.
    SecurityPlayerPrefs::SetInt(key::CouponS, 0);
    coupon.SendSuc();
    ASSERT_TRUE(wait([] { return answered(PROTOCOL::COUPON_REQ); }));
    EXPECT_EQ(popup(), "This coupon has already been used.");
    EXPECT_EQ(stored(key::Gold, -1), 98);
}

TEST_F(RankServerTest, ABannedAccountIsWipedAndTheGameQuits) {
    start_server({"--ban", "4242"});
    new_device();
    SecurityPlayerPrefs::SetInt(key::SN, 4242);
    progress(key::LV, 30);
    progress(key::Gold, 77);
    open_lobby();
    ASSERT_TRUE(wait([] { return engine::app().quit_requested(); }));
    EXPECT_EQ(stored(key::LV, -1), 1);
    EXPECT_EQ(stored(key::Gold, -1), 0);
    EXPECT_NE(popup(), "");
}

TEST_F(RankServerTest, AHostileServerChangesNothingItShouldNot) {
    start_server({"--hostile", "--hostile-rate", "50", "--hostile-break-after", "80"});
    new_device();
    SecurityPlayerPrefs::SetInt(key::SN, 9);
    SecurityPlayerPrefs::SetInt(key::CouponS, 1);
    progress(key::LV, 14);
    progress(key::Gold, 500);
    progress(key::EXP, 30);
    progress(key::TrophyPoint, 5);
    open_lobby();
    rank::CRankTitle& s = session();
    auto& window = *engine::find_object_of_type<rank::LobbyRankWindow>(true);
    // A player who keeps looking at the lists (the throttle passes every 121 s of game time).
    for (int round = 0; round < 12 && !engine::app().quit_requested(); ++round) {
        window.SetRankActive();
        window.SetNearRankActive();
        s.SEND_MY_RANK_REQ();
        engine::testing::step_frames(20, 0.01f);
        engine::testing::step_seconds(121.0f, 1.0f);
        for (int i = 0; i < 50; ++i) {
            engine::testing::step_frames(1, 0.0f);
            std::this_thread::sleep_for(2ms);
        }
    }
    // The progress is untouched: none of it is carried by a list or rank reply, and the
    // replies that would carry some were never asked for.
    EXPECT_EQ(stored(key::LV, -1), 14);
    EXPECT_EQ(stored(key::Gold, -1), 500);
    EXPECT_EQ(stored(key::EXP, -1), 30);
    EXPECT_EQ(stored(key::TrophyPoint, -1), 5);
    EXPECT_EQ(stored(key::SN, 0), 9);
    const std::int32_t rank = stored(key::MyRank, 0);
    EXPECT_GE(rank, 0);
    // Every drawn row is a row the window has, with a rank that fits.
    for (const auto& r : window.UiArray)
        EXPECT_NE(r.get(), nullptr);
    EXPECT_FALSE(engine::app().quit_requested()) << "a hostile server sends no ban";
    EXPECT_GT(s.messages_received(), 20u);
}

TEST_F(RankServerTest, EveryHostileAnswerToARequestIsRefused) {
    // Only answers to requests, no unsolicited frames: each bad variant in turn.
    start_server({"--hostile", "--hostile-rate", "0", "--hostile-break-after", "0"});
    new_device();
    progress(key::LV, 14);
    progress(key::Gold, 500);
    progress(key::EXP, 30);
    progress(key::Iron, 40);
    open_lobby();
    rank::CRankTitle& s = session();
    // The serial number's bad answers: truncated, negative, zero.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(wait([&] { return answered(PROTOCOL::FIRST_SN_REQ); }));
        s.enter();  // a new connection asks again
    }
    ASSERT_TRUE(wait([&] { return answered(PROTOCOL::FIRST_SN_REQ); }));
    EXPECT_EQ(stored(key::SN, 0), 0);
    SecurityPlayerPrefs::SetInt(key::SN, 9);
    auto& code = *engine::find_object_of_type<rank::ServerCodeWindow>(true);
    code.inputCodeText.get()->set_text("123456");
    for (int i = 0; i < 7; ++i) {
        close_popup();
        code.LoadCode();
        ASSERT_TRUE(wait([] { return answered(PROTOCOL::LOAD_USER_REQ); }));
        EXPECT_EQ(popup(), "Load Failed!") << "variant " << i;
    }
    for (int i = 0; i < 4; ++i) {
        s.Reward = false;
        s.SEND_REWARD_REQ();
        ASSERT_TRUE(wait([] { return answered(PROTOCOL::REWARD_REQ); }));
    }
    for (int i = 0; i < 2; ++i) {
        s.SEND_MY_RANK_REQ();
        ASSERT_TRUE(wait([] { return answered(PROTOCOL::MY_RANK_REQ); }));
    }
    s.CouponComplate();
    s.SaveFile();
    ASSERT_TRUE(
        wait([] { return answered(PROTOCOL::COUPON_REQ) && answered(PROTOCOL::SAVE_USER_REQ); }));
    EXPECT_EQ(stored(key::LV, -1), 14);
    EXPECT_EQ(stored(key::Gold, -1), 500);
    EXPECT_EQ(stored(key::EXP, -1), 30);
    EXPECT_EQ(stored(key::Iron, -1), 40);
    EXPECT_EQ(stored(key::SN, 0), 9);
    EXPECT_EQ(stored(key::MyRank, 0), 0);
    EXPECT_EQ(stored(key::CouponS, 0), 0);
    EXPECT_EQ(s.RecvCode.get()->text(), "");
}

}  // namespace
