// The rank server's behaviour without sockets: bans, scripted and held replies, malformed
// requests, the record, the clock file, the outbox bound and hostile mode.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "rank_fixture.hpp"
#include "servers/rank/hostile.hpp"
#include "servers/rank/service.hpp"

namespace rs = rank_server;
using rank_tests::Bytes;
using rs::PROTOCOL;

namespace {

constexpr rs::ClientId kClient = 1;
// The frame layout used throughout: a little-endian 16-bit length, a 16-bit message id, then the
// fields. The length counts the id but not itself, so a ban, which has no fields, is length 2 and
// id 9.
const Bytes kBan = {0x02, 0x00, 0x09, 0x00};

// Drives one connected client through a Service with no transport in between. Members are
// destroyed in reverse order, so the service goes before the store it was built over, and the
// temporary directory goes last, once nothing uses the database file.
class RankServiceTest : public ::testing::Test {
  protected:
    void SetUp() override { store = rs::RankStore::open(db); }

    // Kept out of SetUp so that a test can fill the config first. It must run before ask() or
    // output(), because service is null until then. The default clock stays in week 1.
    rs::Service& start(rs::ServiceConfig cfg = {}, rs::WeekClock clock = rs::WeekClock::fixed(1)) {
        service = std::make_unique<rs::Service>(*store, clock, std::move(cfg));
        service->connect(kClient);
        return *service;
    }

    // Hands one whole frame in and returns the frames that came out.
    std::vector<Bytes> ask(const Bytes& frame) {
        // The service takes a body without its length prefix, since splitting a stream into frames
        // belongs to the transport. A test of a bad length therefore needs a real socket.
        service->receive(kClient, rank_tests::body_of(frame));
        return output();
    }

    // Taking the output empties the client's outbox, so each call returns only what was queued
    // since the last one. An empty result means that nothing was sent.
    std::vector<Bytes> output() {
        Bytes out;
        service->take_output(kClient, out);
        return rank_tests::split_frames(out);
    }

    // Asks for a new account number. The first i16 skips the message id, and a reply too short to
    // hold the number gives 0, which is no valid SN. The at(0) throws if no reply came, because
    // EXPECT_EQ alone lets the function run on.
    std::int32_t new_sn() {
        auto replies = ask(rank_tests::request(PROTOCOL::FIRST_SN_REQ).i32(0).finish());
        EXPECT_EQ(replies.size(), 1u);
        const Bytes body = rank_tests::body_of(replies.at(0));
        server_wire::FrameReader r(body);
        r.i16();
        return r.i32().value_or(0);
    }

    rank_tests::TempDir dir;
    std::string db = dir.file("rank.sqlite");
    std::unique_ptr<rs::RankStore> store;
    std::unique_ptr<rs::Service> service;
};

// Builds a valid save: the SN, then 14 ints. Index 9 is the constant 1 that sits between PLUK and
// WSTR, and the other values are 2. The body is 2 + 4 + 14 * 4 = 62 bytes.
Bytes save_request(std::int32_t sn) {
    auto w = rank_tests::request(PROTOCOL::SAVE_USER_REQ).i32(sn);
    for (int i = 0; i < 14; ++i)
        w.i32(i == 9 ? 1 : 2);
    return w.finish();
}

}  // namespace

TEST_F(RankServiceTest, ABannedSnGetsTheBanAndNothingElse) {
    rs::ServiceConfig cfg;
    // Bans come from two sources, and both are covered: SN 7 from the config and SN 13 from the
    // bans table. The row for 13 is inserted after the service has started, so the table has to be
    // consulted while it runs.
    cfg.bans = {7};
    start(std::move(cfg));
    rank_tests::sql(db, "INSERT INTO bans (sn) VALUES (13)");
    // A plain function pointer is enough because the lambdas below capture nothing, and it lets
    // save_request stand in the same table.
    struct Case {
        const char* what;
        Bytes (*frame)(std::int32_t sn);
    };
    const Case cases[] = {
        {"save", save_request},
        {"report", [](std::int32_t sn) { return rank_tests::report_request(sn, "x", 50, 1); }},
        {"top list",
         [](std::int32_t sn) { return rank_tests::sn_request(PROTOCOL::RANK_LIST_REQ, sn); }},
        {"reward",
         [](std::int32_t sn) { return rank_tests::sn_request(PROTOCOL::REWARD_REQ, sn); }},
        {"own rank",
         [](std::int32_t sn) { return rank_tests::sn_request(PROTOCOL::MY_RANK_REQ, sn); }},
        {"near list",
         [](std::int32_t sn) { return rank_tests::sn_request(PROTOCOL::RANK_NEAR_LIST_REQ, sn); }},
        {"coupon",
         [](std::int32_t sn) { return rank_tests::sn_request(PROTOCOL::COUPON_REQ, sn); }},
    };
    // The comparison is with a list of exactly one frame, so a ban followed by the normal reply
    // would fail too. The report is included although it normally has no reply: from a banned SN
    // it gets the ban.
    for (std::int32_t sn : {7, 13}) {
        for (const auto& c : cases)
            EXPECT_EQ(ask(c.frame(sn)), std::vector<Bytes>{kBan}) << c.what << " of SN " << sn;
    }
    // The reply alone doesn't show that the request had no effect. Empty tables prove that the ban
    // was checked before anything was stored.
    EXPECT_EQ(rank_tests::sql_row(db, "SELECT COUNT(*) FROM saves"), std::vector<std::int64_t>{0});
    EXPECT_EQ(rank_tests::sql_row(db, "SELECT COUNT(*) FROM weekly"), std::vector<std::int64_t>{0});
    EXPECT_EQ(rank_tests::sql_row(db, "SELECT COUNT(*) FROM coupons"),
              std::vector<std::int64_t>{0});
    // A request that names no account is answered as usual.
    EXPECT_GT(new_sn(), 0);
}

// A load request carries only a code, not an SN, so the ban has to be found through the account
// that owns the save behind that code.
TEST_F(RankServiceTest, ABannedAccountsSaveStaysUnloadedUntilTheBanIsLifted) {
    start();
    const std::int32_t sn = new_sn();
    auto code_reply = ask(save_request(sn));
    ASSERT_EQ(code_reply.size(), 1u);
    const Bytes body = rank_tests::body_of(code_reply[0]);
    // Skips the id of the save reply and reads the code, which is then the single field of the
    // load request.
    server_wire::FrameReader r(body);
    r.i16();
    const std::int32_t code = r.i32().value_or(0);
    const Bytes load = rank_tests::request(PROTOCOL::LOAD_USER_REQ).i32(code).finish();

    // The ban is added between save and load, so the save itself was accepted and its code is
    // valid.
    rank_tests::sql(db, "INSERT INTO bans (sn) VALUES (" + std::to_string(sn) + ")");
    EXPECT_EQ(ask(load), std::vector<Bytes>{kBan});
    rank_tests::sql(db, "DELETE FROM bans");
    auto loaded = ask(load);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(rank_tests::id_of(rank_tests::body_of(loaded[0])), 2);
    // Byte 4 is the first one after the length and the id, the low byte of the load reply's
    // leading flag: 1 for a save that was found, 0 for a code nobody saved.
    EXPECT_EQ(loaded[0][4], 1) << "the code was not spent by the refused load";
}

TEST_F(RankServiceTest, MalformedRequestsAreDroppedAndOnlyDecodedOnesRecorded) {
    rs::ServiceConfig cfg;
    cfg.record_path = dir.file("record.txt");
    start(std::move(cfg));
    // The length of 4 matches the bytes sent, so the frame is whole, but it leaves only two bytes
    // for a four-byte SN and decoding fails.
    EXPECT_TRUE(ask({0x04, 0x00, 0x07, 0x00, 0x01, 0x00}).empty()) << "short SN";
    EXPECT_TRUE(ask({0x02, 0x00, 0x63, 0x00}).empty()) << "unknown id";
    // This request and the next decode properly and are turned down only for their SN. That is why
    // they appear in the record below while the two before them don't. A report gets no reply even
    // when it is accepted, so here the record tells more than the silence.
    EXPECT_TRUE(ask(rank_tests::report_request(-4, "x", 10, 1)).empty()) << "no such account";
    EXPECT_TRUE(ask(save_request(0)).empty()) << "no such account";
    // An SN that was never handed out still gets an answer here: index -1, meaning not ranked.
    EXPECT_EQ(ask(rank_tests::sn_request(PROTOCOL::MY_RANK_REQ, 3)),
              (std::vector<Bytes>{{0x06, 0x00, 0x07, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}}));
    // The file is read while the service is still alive, so its lines must reach the disk without
    // waiting for shutdown.
    std::ifstream in(dir.file("record.txt"));
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // One line for each decoded request, in order of arrival: id, name, fields. The save line
    // lists 13 values, not 14, because the constant after PLUK is left out.
    EXPECT_EQ(text,
              "3 END_GAME_REQ sn=-4 name=\"x\" rating=10 kills=1 level=4 gold=10 iron=20\n"
              "1 SAVE_USER_REQ sn=0 LV=2 Iron=2 Gold=2 TrophyPoint=2 SkinIndex=2 PSTR=2 PHEA=2 "
              "PMAN=2 PLUK=2 WSTR=2 WHEA=2 WMAN=2 WLUK=2\n"
              "7 MY_RANK_REQ sn=3\n");
}

TEST_F(RankServiceTest, RewardAndCouponForNoAccountAreRefusals) {
    start();
    // Unlike a save or report for SN 0, these two requests are answered, with a flag byte of 0, so
    // the client isn't left waiting.
    EXPECT_EQ(ask(rank_tests::sn_request(PROTOCOL::REWARD_REQ, 0)),
              (std::vector<Bytes>{{0x03, 0x00, 0x05, 0x00, 0x00}}));
    EXPECT_EQ(ask(rank_tests::sn_request(PROTOCOL::COUPON_REQ, 0)),
              (std::vector<Bytes>{{0x03, 0x00, 0x0A, 0x00, 0x00}}));
    // SN 9 was never handed out by this fresh database and still gets its coupon, so a positive
    // number is enough for this request.
    EXPECT_EQ(ask(rank_tests::sn_request(PROTOCOL::COUPON_REQ, 9)),
              (std::vector<Bytes>{{0x03, 0x00, 0x0A, 0x00, 0x01}}));
}

TEST_F(RankServiceTest, TheClockFileIsReadForEveryRequest) {
    const std::string clock = dir.file("week");
    rank_tests::write_file(clock, "1\n");
    start({}, rs::WeekClock::file(clock));
    const auto sn = new_sn();
    const Bytes reward = rank_tests::sn_request(PROTOCOL::REWARD_REQ, sn);
    // Reported in week 1 by the only player, who is therefore rank 1 when week 2 pays out.
    EXPECT_TRUE(ask(rank_tests::report_request(sn, "me", 30, 1)).empty());
    // The blanks around the number are deliberate: they must be accepted, whereas "3x" below must
    // not.
    rank_tests::write_file(clock, " 2 ");
    // Built from the server's own reward table, so the test checks which rank is paid and doesn't
    // depend on the amounts. The second request in the same week gets flag 0, since a reward is
    // paid once.
    const Bytes paid = rs::reward_reply(rs::reward_for_rank(1));
    EXPECT_EQ(ask(reward), std::vector<Bytes>{paid});
    EXPECT_EQ(ask(reward), (std::vector<Bytes>{{0x03, 0x00, 0x05, 0x00, 0x00}}));

    // A clock that cannot be read drops the requests that need the week, and only those.
    for (const char* bad : {"", "two", "-1", "99999999999", "3x"}) {
        rank_tests::write_file(clock, bad);
        EXPECT_TRUE(ask(reward).empty()) << '"' << bad << '"';
        EXPECT_EQ(ask(rank_tests::request(PROTOCOL::FIRST_SN_REQ).i32(0).finish()).size(), 1u);
    }
    // The refusal seen in week 2 must not last for ever. A new report in week 3 earns a new reward
    // in week 4.
    rank_tests::write_file(clock, "3");
    EXPECT_TRUE(ask(rank_tests::report_request(sn, "me", 30, 1)).empty());
    rank_tests::write_file(clock, "4");
    EXPECT_EQ(ask(reward), std::vector<Bytes>{paid}) << "again the week after";
}

TEST_F(RankServiceTest, ScriptedRepliesComeFirstThenTheDatabase) {
    const std::string path = dir.file("script.txt");
    // A line holds a message id and then the reply's fields in hex, without length or id. Comments
    // and empty lines are skipped, and blanks between bytes don't matter.
    rank_tests::write_file(path,
                           "# the own index, twice\n"
                           "7 05000000\n"
                           "\n"
                           "  7 06 00 00 00   # blanks between bytes\n"
                           "4 00 FFFFFFFF\n");
    rs::ServiceConfig cfg;
    cfg.script = rs::ReplyScript::load(path);
    start(std::move(cfg));
    const Bytes my_rank = rank_tests::sn_request(PROTOCOL::MY_RANK_REQ, 1);
    // The lines for id 7 are used up in file order, one for each request: 5, then 6. The third
    // request finds none left and gets the database's answer, -1 for a player without a report.
    EXPECT_EQ(ask(my_rank), (std::vector<Bytes>{{0x06, 0x00, 0x07, 0x00, 0x05, 0x00, 0x00, 0x00}}));
    EXPECT_EQ(ask(my_rank), (std::vector<Bytes>{{0x06, 0x00, 0x07, 0x00, 0x06, 0x00, 0x00, 0x00}}));
    EXPECT_EQ(ask(my_rank), (std::vector<Bytes>{{0x06, 0x00, 0x07, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}}));
    // The line for id 4 waited while those for id 7 were used, so each id has its own queue. Its
    // bytes go out unchecked: flag 0 and a row count of -1.
    EXPECT_EQ(ask(rank_tests::sn_request(PROTOCOL::RANK_LIST_REQ, 1)),
              (std::vector<Bytes>{{0x07, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}}));
}

TEST(RankReplyScript, BadLinesNameTheFileAndLine) {
    rank_tests::TempDir dir;
    const std::string path = dir.file("script.txt");
    struct Case {
        std::string text;
        const char* where;
    };
    // The number in the message is the line in the file, with comments and good lines counted, as
    // the second and third cases show. In the last case 1021 bytes plus the two id bytes make a
    // length of 1023, which no frame may have.
    const Case cases[] = {
        {"7 0500000\n", ":1:"},                             // odd number of digits
        {"# fine\nseven 05000000\n", ":2:"},                // no id
        {"7 05000000\n70000 00\n", ":2:"},                  // id outside int16
        {"7 zz000000\n", ":1:"},                            // not hex
        {"1 " + std::string(2 * 1021, '0') + "\n", ":1:"},  // longer than a frame
    };
    for (const auto& c : cases) {
        rank_tests::write_file(path, c.text);
        try {
            // Loading must throw, so coming back from this call is itself the failure. The message
            // has to contain the path directly followed by ":line:".
            rs::ReplyScript::load(path);
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path + c.where), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(rs::ReplyScript::load(dir.file("missing.txt")), std::runtime_error);
}

TEST_F(RankServiceTest, HeldRepliesWaitForTheReleaseAndCountAgainstTheOutbox) {
    rs::ServiceConfig cfg;
    // Replies are held by message id, so only answers to MY_RANK_REQ stay back.
    cfg.hold = {7};
    cfg.max_outbox = 3;
    start(std::move(cfg));
    const Bytes my_rank = rank_tests::sn_request(PROTOCOL::MY_RANK_REQ, 1);
    EXPECT_TRUE(ask(my_rank).empty());
    // This reply is taken out at once by ask(), so it uses no room in the outbox and only held
    // replies count towards the limit of 3 below.
    EXPECT_EQ(ask(rank_tests::sn_request(PROTOCOL::COUPON_REQ, 1)).size(), 1u) << "other ids pass";
    EXPECT_TRUE(ask(my_rank).empty());
    EXPECT_EQ(service->held_count(), 2u);
    EXPECT_TRUE(service->accepts_input(kClient));
    EXPECT_TRUE(ask(my_rank).empty());
    // With two held the client is still read, with the third it isn't. Without this count a client
    // could pile up held replies without bound.
    EXPECT_FALSE(service->accepts_input(kClient)) << "three held fill the outbox";
    // Releasing only makes the held replies available. They reach the client with the next
    // output(), which also frees the outbox.
    service->release_held();
    EXPECT_EQ(output().size(), 3u);
    EXPECT_EQ(service->held_count(), 0u);
    EXPECT_TRUE(service->accepts_input(kClient));
    EXPECT_TRUE(ask(my_rank).empty()) << "held again until the next release";
}

TEST_F(RankServiceTest, AClientThatDoesNotReadStopsBeingRead) {
    rs::ServiceConfig cfg;
    cfg.max_outbox = 4;
    start(std::move(cfg));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(service->accepts_input(kClient)) << i;
        // Calls receive() directly, because ask() would take the replies out and the outbox would
        // never fill. Input is accepted with 0 to 3 replies waiting and refused at 4.
        service->receive(kClient,
                         rank_tests::body_of(rank_tests::sn_request(PROTOCOL::MY_RANK_REQ, 1)));
    }
    EXPECT_FALSE(service->accepts_input(kClient));
    EXPECT_EQ(output().size(), 4u) << "nothing was dropped";
    EXPECT_TRUE(service->accepts_input(kClient));
}

TEST_F(RankServiceTest, HostileRepliesCarryEveryListedFault) {
    rs::ServiceConfig cfg;
    cfg.hostile = true;
    // With 0 the stream is not broken, so every variant of every message can be collected over one
    // connection.
    cfg.hostile_break_after = 0;
    start(std::move(cfg));
    std::vector<Bytes> seen;
    for (auto id : {PROTOCOL::FIRST_SN_REQ, PROTOCOL::SAVE_USER_REQ, PROTOCOL::LOAD_USER_REQ,
                    PROTOCOL::RANK_LIST_REQ, PROTOCOL::REWARD_REQ, PROTOCOL::MY_RANK_REQ,
                    PROTOCOL::RANK_NEAR_LIST_REQ, PROTOCOL::COUPON_REQ}) {
        const auto& variants = rs::hostile_replies(id);
        ASSERT_FALSE(variants.empty());
        // Each request has to be well formed for its id: an int of 0 for a new SN, a full save, or
        // a single int for the others.
        Bytes req = id == PROTOCOL::FIRST_SN_REQ    ? rank_tests::request(id).i32(0).finish()
                    : id == PROTOCOL::SAVE_USER_REQ ? save_request(1)
                                                    : rank_tests::sn_request(id, 1);
        // Two full rounds show that the variants come in a fixed cycle. With three variants the
        // expected indexes are 0, 1, 2, 0, 1, 2.
        for (std::size_t i = 0; i < 2 * variants.size(); ++i) {
            auto out = ask(req);
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0], variants[i % variants.size()]) << "in turn, then again";
            seen.push_back(out[0]);
        }
    }
    auto has = [&](const Bytes& frame) {
        return std::find(seen.begin(), seen.end(), frame) != seen.end();
    };
    // Builds an otherwise plausible load reply with one value replaced. After the flag of 1 come
    // the SN at index 0, LV at 1, the skin at 5 and PSTR at 6, so a match proves that only that
    // value is off.
    auto load_with = [](std::size_t value_index, std::int32_t v) {
        std::vector<std::int32_t> values = {4242, 12, 500, 30, 1, 3, 4, 4, 4, 4, 5, 5, 5, 5};
        values[value_index] = v;
        auto w = rank_tests::request(PROTOCOL::LOAD_USER_REQ).i32(1);
        for (auto x : values)
            w.i32(x);
        return w.finish();
    };
    // Length 15 is the id, one flag byte and three ints: 5, 700 and 200. Only the flag is out of
    // range, as a reward is otherwise answered with 0 or 1.
    EXPECT_TRUE(has({0x0F, 0x00, 0x05, 0x00, 0x02, 0x05, 0x00, 0x00, 0x00, 0xBC, 0x02, 0x00, 0x00,
                     0xC8, 0x00, 0x00, 0x00}))
        << "a reward with ok = 2";
    EXPECT_TRUE(has({0x06, 0x00, 0x07, 0x00, 0xFF, 0xFF, 0xFF, 0x7F})) << "own index INT_MAX";
    EXPECT_TRUE(has({0x04, 0x00, 0x00, 0x00, 0x07, 0x00})) << "SN with half its int";
    EXPECT_TRUE(has({0x02, 0x00, 0x0A, 0x00})) << "coupon without its byte";
    EXPECT_TRUE(has(load_with(1, -5))) << "LV -5";
    EXPECT_TRUE(has(load_with(5, 20))) << "skin 20";
    EXPECT_TRUE(has(load_with(6, 62))) << "bought points 62";
    // The list replies are read field by field, because their faults lie in the flag, index or
    // count and the rest of the frame doesn't matter.
    bool has_me_2 = false, negative_count = false, count_past_rows = false, int_max_index = false;
    for (const auto& f : seen) {
        const auto body = rank_tests::body_of(f);
        const auto id = rank_tests::id_of(body);
        EXPECT_NE(id, 9) << "never a ban";
        if (id != 4 && id != 8)
            continue;
        server_wire::FrameReader r(body);
        r.i16();
        // The flag decides what comes next: after 1 the player's own index and row, after 0
        // directly the row count. A flag of 2 is neither, and the count follows it as after 0.
        const auto flag = r.u8();
        if (flag == 2) {
            has_me_2 = true;
            EXPECT_EQ(r.i32(), 2) << "the count follows the flag";
        } else if (flag == 1) {
            int_max_index |= r.i32() == std::numeric_limits<std::int32_t>::max();
        } else {
            const auto n = r.i32().value_or(0);
            negative_count |= n < 0;
            // A row takes at least 18 bytes, a two-byte name length and four ints, so 1000 rows
            // could never fit into one frame.
            count_past_rows |= n >= 1000;
        }
    }
    EXPECT_TRUE(has_me_2);
    EXPECT_TRUE(negative_count);
    EXPECT_TRUE(count_past_rows);
    EXPECT_TRUE(int_max_index);
}

TEST_F(RankServiceTest, HostileModeSendsUnaskedRepliesThenBreaksTheStream) {
    rs::ServiceConfig cfg;
    cfg.hostile = true;
    cfg.hostile_break_after = 4;
    start(std::move(cfg));
    service->hostile_tick();
    EXPECT_TRUE(output().empty()) << "nothing before the client has spoken";
    // The report counts as the client having spoken but produces no reply, so every frame
    // collected below comes from a tick.
    EXPECT_TRUE(ask(rank_tests::report_request(1, "x", 1, 1)).empty()) << "a report has no reply";
    std::vector<Bytes> frames;
    // Ten ticks are more than the five frames expected, which shows that the ticks after the
    // broken frame add nothing.
    for (int i = 0; i < 10; ++i) {
        service->hostile_tick();
        for (auto& f : output())
            frames.push_back(std::move(f));
    }
    ASSERT_EQ(frames.size(), 5u) << "four hostile frames, then the broken one, then nothing";
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(frames[i], rs::hostile_unsolicited()[i]);
    // The prefix FF 03 is 1023 in little-endian order, and 1023 zero bytes really follow it. The
    // length itself is the fault, not a frame cut short.
    Bytes broken(2 + 1023, 0);
    broken[0] = 0xFF;
    broken[1] = 0x03;
    EXPECT_EQ(frames[4], broken);
    // The service only asks for the close. Carrying it out is left to the transport, and until
    // then no more input is taken.
    EXPECT_TRUE(service->close_requested(kClient));
    EXPECT_FALSE(service->accepts_input(kClient));
    for (const auto& f : rs::hostile_unsolicited())
        EXPECT_NE(rank_tests::id_of(rank_tests::body_of(f)), 9) << "never a ban";
}
