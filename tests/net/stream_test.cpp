// Stream reassembly and the connection's receive chain and send queue, on a scripted socket.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "fake_transport.hpp"
#include "frames.hpp"
#include "net/message_resolver.hpp"
#include "net/packet.hpp"
#include "net/peer.hpp"
#include "net/user_token.hpp"

using Kestrel::Const;
using Kestrel::CPacket;
using Kestrel::LentBuffer;
using net_test::FakeConnection;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A frame with the given body length: header, then body bytes counting up from `seed`
// (never zero, so a missing or shifted byte shows).
Bytes make_frame(int body_length, std::uint8_t seed) {
    Bytes f;
    f.push_back(static_cast<std::uint8_t>(body_length & 0xFF));
    f.push_back(static_cast<std::uint8_t>((body_length >> 8) & 0xFF));
    for (int i = 0; i < body_length; ++i)
        f.push_back(static_cast<std::uint8_t>(1 + (seed + i) % 250));
    return f;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// What a peer sees of a delivered frame: its bytes, and whether everything after them in
// the lent buffer was zero.
struct Delivered {
    Bytes frame;
    bool zeros_after = true;
};

Delivered capture(Const<LentBuffer> buffer) {
    const LentBuffer& b = buffer.Value;
    const int body = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
    const std::size_t length = static_cast<std::size_t>(body) + 2;
    Delivered d;
    d.frame.assign(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(length));
    for (std::size_t i = length; i < b.size(); ++i)
        d.zeros_after = d.zeros_after && b[i] == 0;
    return d;
}

// Feeds `stream` to a fresh resolver in chunks ending at `cuts`; returns the frames it
// delivered, or nothing more after it reported a broken stream.
struct FeedResult {
    std::vector<Delivered> frames;
    bool broken = false;
};

FeedResult feed(const Bytes& stream, const std::vector<std::size_t>& cuts) {
    Kestrel::CMessageResolver resolver;
    FeedResult r;
    std::size_t from = 0;
    std::vector<std::size_t> ends = cuts;
    ends.push_back(stream.size());
    for (std::size_t to : ends) {
        // Each receive arrives at a different offset of a larger buffer, as a window.
        Bytes window(7, 0xCC);
        window.insert(window.end(), stream.begin() + static_cast<std::ptrdiff_t>(from),
                      stream.begin() + static_cast<std::ptrdiff_t>(to));
        const bool ok =
            resolver.on_receive(window, 7, static_cast<std::int32_t>(to - from),
                                [&](Const<LentBuffer> b) { r.frames.push_back(capture(b)); });
        from = to;
        if (!ok) {
            r.broken = true;
            break;
        }
    }
    return r;
}

void expect_frames(const FeedResult& r, const std::vector<Bytes>& expected) {
    ASSERT_FALSE(r.broken);
    ASSERT_EQ(r.frames.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(r.frames[i].frame, expected[i]) << "frame " << i;
        EXPECT_TRUE(r.frames[i].zeros_after) << "frame " << i;
    }
}

// A long frame, then a short one: the short one's lent buffer must not show the tail of
// the long one.
const Bytes kLong = make_frame(100, 3);  // 102 bytes
const Bytes kShort = make_frame(5, 40);  // 7 bytes
const Bytes kTwoFrames = concat({kLong, kShort});

TEST(NetReassembly, EverySplitOfATwoFrameStream) {
    for (std::size_t a = 0; a <= kTwoFrames.size(); ++a) {
        for (std::size_t b = a; b <= kTwoFrames.size(); ++b) {
            SCOPED_TRACE(::testing::Message() << "cuts at " << a << " and " << b);
            expect_frames(feed(kTwoFrames, {a, b}), {kLong, kShort});
            if (HasFailure())
                return;
        }
    }
}

TEST(NetReassembly, NamedSplits) {
    const Bytes third = make_frame(20, 90);
    const Bytes stream = concat({kLong, kShort, third});
    struct Case {
        const char* name;
        std::vector<std::size_t> cuts;
    };
    const std::vector<Case> cases = {
        {"all in one receive", {}},
        {"60 + 42, then the rest", {60, 102}},
        {"60, then 42 with the first 10 bytes of the next frame", {60, 112}},
        {"header split one byte each", {1, 2}},
        {"second header split across receives", {103}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_frames(feed(stream, c.cuts), {kLong, kShort, third});
    }
    std::vector<std::size_t> every_byte;
    for (std::size_t i = 1; i < stream.size(); ++i)
        every_byte.push_back(i);
    SCOPED_TRACE("one byte per receive");
    expect_frames(feed(stream, every_byte), {kLong, kShort, third});
}

TEST(NetReassembly, BodyLengths) {
    struct Case {
        const char* name;
        Bytes header;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"0: a frame of only the header", {0x00, 0x00}, true},
        {"1", {0x01, 0x00}, true},
        {"1022: the largest frame", {0xFE, 0x03}, true},
        {"1023", {0xFF, 0x03}, false},
        {"-1", {0xFF, 0xFF}, false},
        {"-32768", {0x00, 0x80}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int body =
            static_cast<std::int16_t>(static_cast<std::uint16_t>(c.header[0] | (c.header[1] << 8)));
        Bytes frame = c.header;
        if (c.valid)
            frame = make_frame(body, 7);
        // The frame is followed by a good one that must not be delivered after a break.
        const FeedResult r = feed(concat({frame, kShort}), {});
        if (c.valid) {
            expect_frames(r, {frame, kShort});
        } else {
            EXPECT_TRUE(r.broken);
            EXPECT_TRUE(r.frames.empty());
        }
    }
}

TEST(NetReassembly, RefusesAWindowOutsideItsBuffer) {
    Kestrel::CMessageResolver resolver;
    Bytes buffer(16, 0);
    int calls = 0;
    auto count = [&](Const<LentBuffer>) { ++calls; };
    EXPECT_FALSE(resolver.on_receive(buffer, 10, 7, count));
    EXPECT_FALSE(resolver.on_receive(buffer, -1, 2, count));
    EXPECT_FALSE(resolver.on_receive(buffer, 0, -2, count));
    EXPECT_EQ(calls, 0);
}

// --- the connection ----------------------------------------------------------------------

class RecordingPeer final : public Kestrel::IPeer {
  public:
    void on_message(Const<LentBuffer> buffer) override { frames.push_back(capture(buffer)); }
    void on_removed() override { ++removed; }
    void send(const CPacket&) override {}
    void disconnect() override {}
    void process_user_operation(CPacket&) override {}

    std::vector<Delivered> frames;
    int removed = 0;
};

class NetConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::journal().clear();
        Kestrel::CPacketBufferManager::initialize(512);
        conn.token->set_peer(peer);
        conn.token->begin_receive();
    }

    std::size_t console_count(std::string_view text) const {
        return engine::journal().count(engine::JournalKind::console, text);
    }

    // A packet as the game builds it: id then one int32.
    static Kestrel::PooledPacket packet(std::int16_t id, std::int32_t value) {
        Kestrel::PooledPacket p = CPacket::create(id);
        p->push(value);
        return p;
    }
    static Bytes wire_frame(std::int16_t id, std::int32_t value) {
        return net_test::frame(id, value);
    }

    FakeConnection conn;
    std::shared_ptr<RecordingPeer> peer = std::make_shared<RecordingPeer>();
};

TEST_F(NetConnectionTest, FramesOfOneReceiveReachThePeerInOrder) {
    ASSERT_TRUE(conn.socket->receive_pending);
    conn.socket->deliver(concat({kLong, kShort, Bytes(kLong.begin(), kLong.begin() + 10)}));
    ASSERT_EQ(peer->frames.size(), 2u);
    EXPECT_EQ(peer->frames[0].frame, kLong);
    EXPECT_EQ(peer->frames[1].frame, kShort);
    EXPECT_TRUE(peer->frames[1].zeros_after);
    ASSERT_TRUE(conn.socket->receive_pending)
        << "the next receive starts after the frames are handed over";
    conn.socket->deliver(Bytes(kLong.begin() + 10, kLong.end()));
    ASSERT_EQ(peer->frames.size(), 3u);
    EXPECT_EQ(peer->frames[2].frame, kLong);
    EXPECT_EQ(peer->removed, 0);
}

TEST_F(NetConnectionTest, ReceivesThatFinishAtOnceAreHandledInALoop) {
    conn.socket->immediate_receives = {Bytes(kShort.begin(), kShort.begin() + 3),
                                       Bytes(kShort.begin() + 3, kShort.end()), kShort};
    conn.socket->deliver(kShort);
    EXPECT_EQ(peer->frames.size(), 3u);
    EXPECT_TRUE(conn.socket->receive_pending);
}

TEST_F(NetConnectionTest, ABrokenLengthEndsTheConnectionOnce) {
    // A good frame, a header announcing 1023 bytes, then a good frame in the same receive.
    conn.socket->deliver(concat({kShort, Bytes{0xFF, 0x03}, kShort}));
    EXPECT_EQ(peer->frames.size(), 1u) << "the rest of the receive is discarded";
    EXPECT_EQ(peer->removed, 1);
    EXPECT_FALSE(conn.socket->receive_pending) << "receiving stops";
    EXPECT_EQ(conn.socket->closes, 1) << "the socket is closed on removal";
    EXPECT_THROW(conn.token->send(*packet(1, 2)), Kestrel::ConnectionClosed);
}

TEST_F(NetConnectionTest, EndOfStreamClearsTheQueueAndRefusesLaterSends) {
    conn.token->send(*packet(1, 1));
    conn.token->send(*packet(2, 2));
    EXPECT_EQ(conn.token->sending_queue_count(), 2u);
    conn.socket->end_receive();
    EXPECT_EQ(peer->removed, 1);
    EXPECT_EQ(conn.token->sending_queue_count(), 0u);
    EXPECT_EQ(conn.socket->closes, 1);
    // The first frame was still being sent: its bytes stay readable until the send
    // completes (the fake reads them again there).
    conn.socket->complete_send();
    EXPECT_EQ(console_count("Sending queue count is less than zero!"), 1u);
    EXPECT_THROW(conn.token->send(*packet(3, 3)), Kestrel::ConnectionClosed);
    conn.token->on_removed();
    EXPECT_EQ(peer->removed, 1) << "on_removed runs once per connection";
}

TEST_F(NetConnectionTest, ReceiveErrorTakesTheRemovalPath) {
    conn.socket->end_receive(std::make_error_code(std::errc::connection_reset));
    EXPECT_EQ(peer->removed, 1);
    EXPECT_EQ(conn.socket->receives_started, 1);
}

TEST_F(NetConnectionTest, ACompletionOfTheWrongKindIsRefused) {
    try {
        conn.token->receive_completed({Kestrel::IoOperation::send, 1, {}});
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "The last operation completed on the socket was not a receive.");
    }
}

TEST_F(NetConnectionTest, ThreeSendsLeaveInCallOrderOneAtATime) {
    auto a = packet(10, 1), b = packet(11, 2), c = packet(12, 3);
    conn.token->send(*a);
    conn.token->send(*b);
    conn.token->send(*c);
    ASSERT_EQ(conn.socket->sends.size(), 1u) << "one send in flight";
    conn.socket->complete_send();
    ASSERT_EQ(conn.socket->sends.size(), 2u);
    conn.socket->complete_send();
    ASSERT_EQ(conn.socket->sends.size(), 3u);
    conn.socket->complete_send();
    EXPECT_EQ(conn.socket->wire, concat({wire_frame(10, 1), wire_frame(11, 2), wire_frame(12, 3)}));
    EXPECT_EQ(conn.token->sending_queue_count(), 0u);
    // The caller kept its packet as it was: the header was written on the private copy.
    EXPECT_EQ(a->position(), 8);
    EXPECT_EQ(a->buffer()[0], 0);
}

TEST_F(NetConnectionTest, APartialSendIsFinishedBeforeTheNextFrame) {
    auto a = CPacket::create(20);
    for (int i = 0; i < 4; ++i)
        a->push(std::int32_t{0x11111111 * (i + 1)});  // 20-byte frame
    auto b = packet(21, 9);
    conn.token->send(*a);
    conn.token->send(*b);
    const std::uint8_t* first_start = conn.socket->sends[0].data;
    conn.socket->complete_send(7);
    EXPECT_EQ(console_count("Need to send more! transferred 7,  packet size 20"), 1u);
    ASSERT_EQ(conn.socket->sends.size(), 2u);
    EXPECT_EQ(conn.socket->sends[1].data, first_start + 7) << "the window moves past what was sent";
    EXPECT_EQ(conn.socket->sends[1].bytes.size(), 13u);
    conn.socket->complete_send(13);
    conn.socket->complete_send();
    a->record_size();
    EXPECT_EQ(conn.socket->wire,
              concat({Bytes(a->buffer().begin(), a->buffer().begin() + 20), wire_frame(21, 9)}));
}

TEST_F(NetConnectionTest, SendsThatFinishAtOnceDrainTheQueue) {
    conn.socket->immediate_send_bytes = 3;  // every send moves 3 bytes at once
    conn.token->send(*packet(30, 1));
    conn.token->send(*packet(31, 2));
    EXPECT_EQ(conn.socket->wire, concat({wire_frame(30, 1), wire_frame(31, 2)}));
    EXPECT_EQ(conn.token->sending_queue_count(), 0u);
    EXPECT_FALSE(conn.socket->send_pending);
}

TEST_F(NetConnectionTest, AFailedSendClosesTheConnection) {
    conn.token->send(*packet(1, 1));
    conn.token->send(*packet(2, 2));
    conn.socket->complete_send(0, std::make_error_code(std::errc::broken_pipe));
    EXPECT_EQ(conn.socket->closes, 1) << "a half-open connection cannot stall the queue";
    EXPECT_EQ(conn.socket->sends.size(), 1u) << "nothing more is sent";
    EXPECT_THROW(conn.token->send(*packet(3, 3)), Kestrel::ConnectionClosed);
    conn.socket->end_receive();  // the close ends the receive
    EXPECT_EQ(peer->removed, 1);
    EXPECT_EQ(console_count("Sending queue count is less than zero!"), 0u);
}

TEST_F(NetConnectionTest, AnErrorStartingASendReachesTheCaller) {
    conn.socket->throw_on_send = true;
    EXPECT_THROW(conn.token->send(*packet(1, 1)), std::system_error);
    EXPECT_EQ(conn.token->sending_queue_count(), 1u) << "the copy stays queued";
    EXPECT_EQ(conn.socket->closes, 1);
    EXPECT_THROW(conn.token->send(*packet(2, 2)), Kestrel::ConnectionClosed);
}

TEST_F(NetConnectionTest, DisconnectShutsDownClosesOnceAndTheEndedReceiveRemoves) {
    conn.token->disconnect();
    conn.token->disconnect();
    EXPECT_EQ(conn.socket->shutdowns, 1);
    EXPECT_EQ(conn.socket->closes, 1);
    EXPECT_EQ(peer->removed, 0) << "the removal comes from the ended receive";
    conn.socket->end_receive(std::make_error_code(std::errc::operation_canceled));
    EXPECT_EQ(peer->removed, 1);
}

TEST_F(NetConnectionTest, FramesWithoutAPeerAreDropped) {
    FakeConnection lonely;
    lonely.token->begin_receive();
    lonely.socket->deliver(kShort);
    EXPECT_TRUE(lonely.socket->receive_pending);
    lonely.socket->end_receive();
    EXPECT_TRUE(lonely.token->removed());
}

TEST_F(NetConnectionTest, APeerGoneBeforeTheCompletionIsNotTouched) {
    peer.reset();  // the owner is destroyed while a receive is outstanding
    conn.socket->deliver(kShort);
    conn.socket->end_receive();
    EXPECT_TRUE(conn.token->removed());
}

}  // namespace
