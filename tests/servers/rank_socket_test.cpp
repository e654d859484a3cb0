// The rank server over real loopback connections: hand-written request bytes in, the exact
// reply bytes out, and a transport that survives malformed input, idle clients and clients
// that do not read.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "loopback_client.hpp"
#include "rank_fixture.hpp"
#include "servers/rank/hostile.hpp"
#include "servers/rank/server.hpp"

namespace rs = rank_server;
using rank_tests::Bytes;
using rs::PROTOCOL;
using server_tests::LoopbackClient;
using namespace std::chrono_literals;

namespace {

// Runs a real server on its own thread while the test body acts as the client. Destruction runs
// from the last member to the first, so the server goes before the service it uses, and the
// service before its store.
class RankSocketTest : public ::testing::Test {
  protected:
    void start(rs::ServiceConfig cfg = {}, rs::ServerOptions opt = {}) {
        store = rs::RankStore::open(dir.file("rank.sqlite"));
        service = std::make_unique<rs::Service>(*store, rs::WeekClock::fixed(1), std::move(cfg));
        // Set after the caller's options have been passed in, so no test can fix a port. With 0
        // the system picks a free one, and port() tells which.
        opt.port = 0;
        opt.seconds = 60;  // a safety net: the server never outlives a broken test for long
        // The server is built here and not on the new thread, because tests call port() as soon as
        // start() returns.
        server = std::make_unique<rs::Server>(opt, *service);
        thread = std::thread([this] { server->run(); });
    }
    void TearDown() override {
        // The server is null when a test never got as far as start(). Otherwise stop() has to come
        // before join(), which would wait for the time limit, and the join can't be left out,
        // since destroying a joinable std::thread ends the program.
        if (server) {
            server->stop();
            thread.join();
        }
    }
    std::uint16_t port() const { return server->port(); }

    rank_tests::TempDir dir;
    std::unique_ptr<rs::RankStore> store;
    std::unique_ptr<rs::Service> service;
    std::unique_ptr<rs::Server> server;
    std::thread thread;
};

}  // namespace

TEST_F(RankSocketTest, AnswersEveryRequestWithItsExactBytes) {
    start();
    LoopbackClient c(port());
    ASSERT_TRUE(c.connected());
    // One exchange on a connection shared by all steps. The steps build on each other, for
    // instance the rank requests on the report before them, so their order matters.
    struct Step {
        const char* what;
        Bytes request;
        Bytes reply;  // empty: none expected
    };
    // Lengths can be checked by hand. The report is 31 = id 2 + SN 4 + name length 2 + "Bob" 3 +
    // five ints 20. A list row takes 21: the name's 5 bytes and four ints. The top list is
    // therefore 53 = id 2 + flag 1 + own index 4 + own row 21 + count 4 + one row 21, and the near
    // list without an own row is 28. The code in the last step is 123456.
    const Step steps[] = {
        {"a new player gets SN 1",
         {0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         {0x06, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}},
        {"not ranked before a match",
         {0x06, 0x00, 0x07, 0x00, 0x01, 0x00, 0x00, 0x00},
         {0x06, 0x00, 0x07, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"the match report: Bob, rating 120, 3 kills, LV 4, no reply",
         {0x1F, 0x00, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x42,
          0x6F, 0x62, 0x78, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04,
          0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00},
         {}},
        {"first of the week",
         {0x06, 0x00, 0x07, 0x00, 0x01, 0x00, 0x00, 0x00},
         {0x06, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"top list: own row at index 0 and one row",
         {0x06, 0x00, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00},
         {0x35, 0x00, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x42, 0x6F, 0x62,
          0x78, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00,
          0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x42, 0x6F, 0x62, 0x78, 0x00, 0x00,
          0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00}},
        {"near list of someone not ranked: the top rows from the tenth down",
         {0x06, 0x00, 0x08, 0x00, 0x02, 0x00, 0x00, 0x00},
         {0x1C, 0x00, 0x08, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03,
          0x00, 0x42, 0x6F, 0x62, 0x78, 0x00, 0x00, 0x00, 0x03, 0x00,
          0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00}},
        {"no reward in the first week",
         {0x06, 0x00, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00},
         {0x03, 0x00, 0x05, 0x00, 0x00}},
        {"the coupon once",
         {0x06, 0x00, 0x0A, 0x00, 0x01, 0x00, 0x00, 0x00},
         {0x03, 0x00, 0x0A, 0x00, 0x01}},
        {"and not twice",
         {0x06, 0x00, 0x0A, 0x00, 0x01, 0x00, 0x00, 0x00},
         {0x03, 0x00, 0x0A, 0x00, 0x00}},
        {"a code nobody saved",
         {0x06, 0x00, 0x02, 0x00, 0x40, 0xE2, 0x01, 0x00},
         {0x06, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(c.send(s.request)) << s.what;
        // A step without a reply isn't waited for. If the server did answer it, the stray bytes
        // would come first in the next step's exact read and make that one fail.
        if (!s.reply.empty()) {
            EXPECT_EQ(c.read_exact(s.reply.size()), s.reply) << s.what;
        }
    }

    // Save: SN 1, LV 12, Iron 500, Gold 30, TrophyPoint 5, SkinIndex 3, PSTR..PLUK 1-4, the
    // constant 1, WSTR..WLUK 5-8; the reply is a random code, which a load turns into the
    // save without its constant.
    const Bytes save = {0x3E, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00,
                        0x00, 0xF4, 0x01, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00, 0x05, 0x00,
                        0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02,
                        0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,
                        0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00,
                        0x00, 0x07, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00};
    ASSERT_TRUE(c.send(save));
    // Eight bytes: the four of length and id, which are fixed, and the four of the code, which is
    // random and can only be checked for its range.
    const auto code_frame = c.read_exact(8);
    ASSERT_TRUE(code_frame);
    EXPECT_EQ(Bytes(code_frame->begin(), code_frame->begin() + 4), (Bytes{0x06, 0x00, 0x01, 0x00}));
    const Bytes code(code_frame->begin() + 4, code_frame->end());
    // Puts the little-endian bytes together. The top byte is made unsigned before the shift,
    // because shifting a value of 128 or more by 24 doesn't fit a signed int.
    const auto code_value = static_cast<std::int32_t>(code[0] | code[1] << 8 | code[2] << 16 |
                                                      static_cast<std::uint32_t>(code[3]) << 24);
    EXPECT_GE(code_value, 100000);
    EXPECT_LE(code_value, 99999999);

    // A second connection does the loading, which shows that a code isn't tied to the connection
    // that saved.
    LoopbackClient other_device(port());
    Bytes load = {0x06, 0x00, 0x02, 0x00};
    load.insert(load.end(), code.begin(), code.end());
    ASSERT_TRUE(other_device.send(load));
    // The reply is as long as the save, 2 + 62 bytes: it gains a leading flag of 1 and loses the
    // constant between PLUK and WSTR, four bytes each.
    EXPECT_EQ(other_device.read_exact(64),
              (Bytes{0x3E, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0C,
                     0x00, 0x00, 0x00, 0xF4, 0x01, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00, 0x05, 0x00,
                     0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
                     0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,
                     0x06, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00}));
}

TEST_F(RankSocketTest, AnsweredInOrderFromOneWriteOfManyRequests) {
    start();
    LoopbackClient c(port());
    Bytes burst;
    for (int i = 0; i < 3; ++i) {
        // All three requests name the same SN because a coupon is given only once. The flags must
        // read 1, 0, 0, so the replies show the order in which the requests were handled.
        const Bytes r = rank_tests::sn_request(PROTOCOL::COUPON_REQ, 5);
        burst.insert(burst.end(), r.begin(), r.end());
    }
    ASSERT_TRUE(c.send(burst));
    // Three replies of five bytes each. One write may arrive as a single read, so this also shows
    // that the server goes on to the frames behind the first.
    EXPECT_EQ(c.read_exact(15), (Bytes{0x03, 0x00, 0x0A, 0x00, 0x01, 0x03, 0x00, 0x0A, 0x00, 0x00,
                                       0x03, 0x00, 0x0A, 0x00, 0x00}));
}

TEST_F(RankSocketTest, MalformedRequestsNeverStopTheServer) {
    start();
    const Bytes my_rank = rank_tests::sn_request(PROTOCOL::MY_RANK_REQ, 1);
    struct Case {
        const char* what;
        Bytes bytes;
        bool closes;  // a length the stream cannot recover from
    };
    // In the first four cases the length is right and only the content is bad, so the server can
    // drop the frame and find the next one. In the others the length itself is impossible: 0 and 1
    // leave no room for the two-byte id, 1023 is too long, and FF FF is -1 as a signed 16-bit
    // number.
    const Case cases[] = {
        {"short SN", {0x04, 0x00, 0x07, 0x00, 0x01, 0x00}, false},
        {"string past the body",
         {0x08, 0x00, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x7F, 0x00},
         false},
        {"unknown id", {0x02, 0x00, 0x39, 0x05}, false},
        {"the ban sent by a client", {0x02, 0x00, 0x09, 0x00}, false},
        {"length 0", {0x00, 0x00}, true},
        {"length 1", {0x01, 0x00, 0x07}, true},
        {"length 1023", {0xFF, 0x03, 0x07, 0x00}, true},
        {"negative length", {0xFF, 0xFF, 0x07, 0x00}, true},
    };
    for (const auto& c : cases) {
        LoopbackClient client(port());
        ASSERT_TRUE(client.send(c.bytes)) << c.what;
        if (c.closes) {
            // Nothing after such a length can be trusted to start a frame, so closing the
            // connection is the only way on.
            EXPECT_TRUE(client.wait_closed(5s)) << c.what;
        } else {
            ASSERT_TRUE(client.send(my_rank));
            // Waits for a message with id 7, the answer to my_rank. The bad frame before it must
            // neither be answered in its place nor shift the stream.
            EXPECT_TRUE(client.wait_for(7, 5s)) << c.what << ": the next request is answered";
        }
        // A fresh connection for each case, since the first client may have been closed and could
        // not show that the server still accepts others.
        LoopbackClient bystander(port());
        ASSERT_TRUE(bystander.send(my_rank));
        EXPECT_TRUE(bystander.wait_for(7, 5s)) << c.what << ": the server lives on";
    }
}

TEST_F(RankSocketTest, ClosesAConnectionThatSendsNothing) {
    rs::ServerOptions opt;
    // The limit is in seconds. It is kept short so that the idle client is closed well within the
    // five seconds it is given below.
    opt.silent_close_after = 0.3;
    start({}, opt);
    LoopbackClient idle(port());
    LoopbackClient talking(port());
    ASSERT_TRUE(talking.send(rank_tests::sn_request(PROTOCOL::MY_RANK_REQ, 1)));
    ASSERT_TRUE(talking.wait_for(7, 5s));
    EXPECT_TRUE(idle.wait_closed(5s));
    // Longer than the 0.3 second limit, so the talking client has by now been quiet for longer
    // than a silent one may be. Only its earlier request keeps it connected.
    std::this_thread::sleep_for(400ms);
    ASSERT_TRUE(talking.send(rank_tests::sn_request(PROTOCOL::MY_RANK_REQ, 1)));
    EXPECT_TRUE(talking.wait_for(7, 5s)) << "a client that spoke stays";
}

TEST_F(RankSocketTest, AClientThatDoesNotReadLosesNothingAndHoldsUpNoOne) {
    rs::ServiceConfig cfg;
    // A small outbox makes the server stop reading this client early, so most of the burst has to
    // wait in the socket buffers and in the writer.
    cfg.max_outbox = 8;
    start(std::move(cfg));
    LoopbackClient slow(port());
    constexpr int kRequests = 50000;  // replies beyond what the socket buffers hold
    Bytes burst;
    for (int i = 0; i < kRequests; ++i) {
        const Bytes r = rank_tests::sn_request(PROTOCOL::MY_RANK_REQ, 1);
        burst.insert(burst.end(), r.begin(), r.end());
    }
    // The send needs its own thread. Once the server stops reading and the buffers are full it can
    // block, and it gets going again only when the main thread reads the replies below.
    std::thread writer([&] { slow.send(burst); });
    LoopbackClient other(port());
    ASSERT_TRUE(other.send(rank_tests::sn_request(PROTOCOL::COUPON_REQ, 2)));
    // Answered while the slow client has not read a single reply, so a full outbox holds back only
    // its own connection.
    EXPECT_TRUE(other.wait_for(10, 5s));
    // Each reply is 8 bytes, so this reads 400000 bytes in all.
    const auto all = slow.read_exact(8u * kRequests);
    writer.join();
    ASSERT_TRUE(all) << "every reply arrives once the client reads";
    // Comparing every 8-byte piece finds a lost, cut or mixed-up reply at once, since all later
    // pieces would be shifted.
    for (std::size_t at = 0; at < all->size(); at += 8)
        ASSERT_EQ(Bytes(all->begin() + at, all->begin() + at + 8),
                  (Bytes{0x06, 0x00, 0x07, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(RankSocketTest, HeldRepliesLeaveOnRelease) {
    rs::ServiceConfig cfg;
    cfg.hold = {7};
    start(std::move(cfg));
    LoopbackClient c(port());
    ASSERT_TRUE(c.send(rank_tests::sn_request(PROTOCOL::MY_RANK_REQ, 1)));
    // No byte may arrive within 300 ms. Without this wait, a reply that was never held would pass
    // the read after the release.
    EXPECT_FALSE(c.read_exact(1, 300ms));
    // Released through the server and not on the service directly, because the service is in use
    // on the server's thread.
    server->release_held();
    EXPECT_EQ(c.read_exact(8), (Bytes{0x06, 0x00, 0x07, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(RankSocketTest, HostileModeEndsWithABrokenLength) {
    rs::ServiceConfig cfg;
    cfg.hostile = true;
    // The count includes the answer to the request: the reward reply and two unsolicited frames
    // make three, and the fourth is the broken one.
    cfg.hostile_break_after = 3;
    rs::ServerOptions opt;
    opt.hostile_rate = 50;
    start(std::move(cfg), opt);
    LoopbackClient c(port());
    ASSERT_TRUE(c.send(rank_tests::sn_request(PROTOCOL::REWARD_REQ, 1)));
    auto reward = c.next_body(5s);
    ASSERT_TRUE(reward);
    // The first request for an id gets the first variant of its list, so the expected frame is
    // known.
    EXPECT_EQ(*reward, rank_tests::body_of(rs::hostile_replies(PROTOCOL::REWARD_REQ)[0]));
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(c.next_body(5s)) << "unsolicited frame " << i;
    // No body can be taken from a frame with a length of 1023. The broken() check tells this apart
    // from a plain timeout, and the server then closes the connection as well.
    EXPECT_FALSE(c.next_body(5s));
    EXPECT_TRUE(c.broken()) << "a length of 1023";
    EXPECT_TRUE(c.wait_closed(5s));
}
