// Packets, their wire encodings and the pool.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/packet.hpp"

using Kestrel::CPacket;
using Kestrel::CPacketBufferManager;
using Kestrel::PacketError;
using Kestrel::PooledPacket;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The fields may only be pushed with their exact wire types.
template <class T>
concept Pushable = requires(CPacket& p, T v) {
    // False when no push overload takes T unambiguously, so a forbidden type is tested without
    // breaking the build.
    p.push(v);
};
static_assert(Pushable<std::uint8_t> && Pushable<std::int16_t> && Pushable<std::int32_t> &&
              Pushable<float>);
static_assert(Pushable<const char*> && Pushable<std::string> && Pushable<std::string_view>);
// These types would convert silently and change the bytes on the wire, for example a double sent
// as a 4-byte float, so the call must not compile.
static_assert(!Pushable<double> && !Pushable<bool> && !Pushable<char> && !Pushable<long> &&
              !Pushable<std::int64_t>);
static_assert(!Pushable<std::uint16_t> && !Pushable<std::uint32_t> && !Pushable<std::int8_t>);

Bytes frame_of(const CPacket& p) {
    // Takes the bytes up to the cursor, not up to the size in the header, so it fits packets being
    // written whose cursor is at their end.
    return Bytes(p.buffer().begin(), p.buffer().begin() + p.position());
}

// A received packet over `bytes` (the rest of its 1024 bytes zero).
CPacket received(const Bytes& bytes) {
    // The second argument is the owner, left empty because these tests have no connection.
    return CPacket(bytes, {});
}

// Moves the cursor of a packet without writing anything.
void seek(CPacket& p, std::int32_t position) {
    // An overwrite with no bytes leaves the contents and sets only the cursor. Positions 0 to 1024
    // are accepted, 1024 being the end of the buffer; others throw.
    p.overwrite({}, position);
}

class NetPacketTest : public ::testing::Test {
  protected:
    // Starts each test with exactly 512 packets in the pool, whatever the test before it left
    // there.
    void SetUp() override { CPacketBufferManager::initialize(512); }
};

struct GoldenFrame {
    const char* name;
    std::int16_t protocol;
    // Pushes the fields after the id; the loop creates the packet and writes the size.
    std::function<void(CPacket&)> fill;
    Bytes frame;  // after record_size
};

TEST_F(NetPacketTest, GoldenFrames) {
    const std::vector<GoldenFrame> cases = {
        {"version request",
         18,
         [](CPacket& p) { p.push(std::int16_t{4102}); },
         {0x04, 0x00, 0x12, 0x00, 0x06, 0x10}},
        {"move: int32 and two floats",
         4114,
         [](CPacket& p) {
             // The size 0x0E is 14: 2 bytes of id and three fields of 4. It leaves out its own 2
             // bytes, so the frame is 16 long. Numbers are little-endian, so 1.5f, 0x3FC00000,
             // goes out as 00 00 C0 3F.
             p.push(std::int32_t{7});
             p.push(1.5f);
             p.push(-2.0f);
         },
         {0x0E, 0x00, 0x12, 0x10, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00,
          0xC0}},
        {"byte then int32: the scratch zero is overwritten",
         1,
         [](CPacket& p) {
             // The byte goes to offset 4 with a zero at 5, but the cursor moves to 5 only. The
             // int32 then starts on that zero, giving 05 01 00 00 00 and a size of 2 + 1 + 4 = 7.
             p.push(std::uint8_t{5});
             p.push(std::int32_t{1});
         },
         {0x07, 0x00, 0x01, 0x00, 0x05, 0x01, 0x00, 0x00, 0x00}},
        {"frame ending with a byte ends right after it",
         1,
         [](CPacket& p) { p.push(std::uint8_t{0xAB}); },
         {0x03, 0x00, 0x01, 0x00, 0xAB}},
        {"push_int16 equals push(int16)",
         2,
         [](CPacket& p) { p.push_int16(std::int16_t{0x1234}); },
         {0x04, 0x00, 0x02, 0x00, 0x34, 0x12}},
        {"negative numbers in two's complement",
         -2,
         [](CPacket& p) {
             p.push(std::int16_t{-2});
             p.push(std::int32_t{-1});
         },
         {0x08, 0x00, 0xFE, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"string abc",
         3,
         [](CPacket& p) { p.push("abc"); },
         {0x07, 0x00, 0x03, 0x00, 0x03, 0x00, 0x61, 0x62, 0x63}},
        {"string counts bytes, not characters",
         3,
         [](CPacket& p) { p.push(std::string("\xC3\xA9")); },
         {0x06, 0x00, 0x03, 0x00, 0x02, 0x00, 0xC3, 0xA9}},
        {"empty string",
         3,
         [](CPacket& p) { p.push(std::string_view{}); },
         {0x04, 0x00, 0x03, 0x00, 0x00, 0x00}},
        {"invalid UTF-8 goes out as U+FFFD",
         3,
         [](CPacket& p) { p.push("a\xFF"); },
         {0x08, 0x00, 0x03, 0x00, 0x04, 0x00, 0x61, 0xEF, 0xBF, 0xBD}},
        {"protocol id only", 0x0102, [](CPacket&) {}, {0x02, 0x00, 0x02, 0x01}},
    };
    for (const GoldenFrame& c : cases) {
        SCOPED_TRACE(c.name);
        PooledPacket p = CPacket::create(c.protocol);
        // A new packet starts at 4, after 2 bytes kept for the size and the 2 bytes of the id.
        EXPECT_EQ(p->position(), 4);
        EXPECT_EQ(p->protocol_id(), c.protocol);
        c.fill(*p);
        // The size is written into bytes 0 and 1, behind the cursor. If that moved the cursor,
        // frame_of would cut the frame at the wrong place.
        const std::int32_t cursor = p->position();
        p->record_size();
        EXPECT_EQ(p->position(), cursor) << "record_size leaves the cursor";
        EXPECT_EQ(frame_of(*p), c.frame);
        CPacket::destroy(std::move(p));
    }
}

TEST_F(NetPacketTest, ByteScratchZeroLiesPastTheFrame) {
    CPacket p;
    // The 0xEE filler makes each written byte visible: offsets 4 and 5 change, 6 does not.
    p.overwrite(Bytes(8, 0xEE), 4);
    p.push(std::uint8_t{9});
    EXPECT_EQ(p.position(), 5);
    EXPECT_EQ(p.buffer()[4], 9);
    EXPECT_EQ(p.buffer()[5], 0) << "the staged high byte";
    EXPECT_EQ(p.buffer()[6], 0xEE) << "nothing beyond the staged pair";
}

struct PopCase {
    const char* name;
    Bytes bytes;  // received frame (the rest of the 1024 bytes is zero)
    std::function<void(CPacket&)> check;
};

TEST_F(NetPacketTest, Pops) {
    const std::vector<PopCase> cases = {
        {"cursor starts on the protocol id",
         {0x06, 0x00, 0x12, 0x10, 0x2A, 0x00},
         [](CPacket& p) {
             // The constructor does not parse the id: the cursor waits in front of it and
             // protocol_id() stays 0 even after the pop, so a reader must use the value
             // pop_protocol_id returns.
             EXPECT_EQ(p.position(), 2);
             EXPECT_EQ(p.protocol_id(), 0) << "a received packet keeps id 0";
             EXPECT_EQ(p.pop_protocol_id(), 4114);
             EXPECT_EQ(p.position(), 4);
             EXPECT_EQ(p.pop_int16(), 42);
         }},
        {"every field kind in push order",
         {0x12, 0x00, 0x01, 0x00, 0xFB, 0xFF, 0x07, 0x07, 0x00, 0x00,
          0x00, 0x00, 0x00, 0xC0, 0x3F, 0x03, 0x00, 0x61, 0x62, 0x63},
         [](CPacket& p) {
             EXPECT_EQ(p.pop_protocol_id(), 1);
             EXPECT_EQ(p.pop_byte(), 0xFB);
             EXPECT_EQ(p.position(), 5);
             // Follows from the one-byte step: after FB at offset 4 the next two bytes are FF 07,
             // read as 0x07FF. Had the byte pop moved by two, this would give 0x0707.
             EXPECT_EQ(p.pop_int16(), 0x07FF);
             EXPECT_EQ(p.pop_int32(), 7);
             EXPECT_FLOAT_EQ(p.pop_float(), 1.5f);
             EXPECT_EQ(p.pop_string(), "abc");
             // The fields add up from 4: 1 for the byte, 2, 4 and 4 for the numbers, then 2 + 3
             // for the string.
             EXPECT_EQ(p.position(), 20);
         }},
        {"pops past the frame inside the buffer read zeros",
         {0x02, 0x00, 0x05, 0x00},
         [](CPacket& p) {
             // Pops are bounded by the 1024-byte buffer, not by the frame size in the header.
             // Zeros read as 0, 0.0f or an empty string, so a short frame yields default fields
             // instead of an error.
             EXPECT_EQ(p.pop_protocol_id(), 5);
             EXPECT_EQ(p.pop_int32(), 0);
             EXPECT_EQ(p.pop_string(), "");
             EXPECT_EQ(p.pop_byte(), 0);
             EXPECT_EQ(p.pop_float(), 0.0f);
         }},
        {"string of two-byte characters",
         {0x06, 0x00, 0x02, 0x00, 0xC3, 0xA9},
         [](CPacket& p) {
             // The string sits directly after the size here, with no id: the count 2 is at offset
             // 2 and counts bytes, although they form one character.
             seek(p, 2);
             EXPECT_EQ(p.pop_string(), "\xC3\xA9");
         }},
        {"malformed UTF-8 becomes U+FFFD",
         {0x07, 0x00, 0x03, 0x00, 0x61, 0xC3, 0x28},
         [](CPacket& p) {
             // C3 opens a two-byte character, but 28 cannot continue it. Only C3 is replaced, and
             // 28 survives as "(".
             seek(p, 2);
             EXPECT_EQ(p.pop_string(), "a\xEF\xBF\xBD(");
         }},
        {"negative string count fails and keeps the cursor",
         {0x04, 0x00, 0x01, 0x00, 0xFF, 0xFF},
         [](CPacket& p) {
             // FF FF is -1 as a signed 16-bit count. The cursor stays in front of the count, not
             // behind it, so a failed pop leaves the packet as it was.
             seek(p, 4);
             EXPECT_THROW(p.pop_string(), PacketError);
             EXPECT_EQ(p.position(), 4);
         }},
        {"string count reaching past the buffer fails",
         {0x04, 0x00, 0x01, 0x00, 0xFD, 0x03},
         [](CPacket& p) {
             // The count bytes FD 03 are 0x03FD, which is 1021.
             seek(p, 4);  // 4 + 2 + 1021 > 1024
             EXPECT_THROW(p.pop_string(), PacketError);
         }},
        {"string count reaching exactly the end is read",
         {0x04, 0x00, 0x01, 0x00, 0xFA, 0x03},
         [](CPacket& p) {
             // FA 03 is 1018. The cursor may end on 1024 itself, one past the last byte.
             seek(p, 4);  // 4 + 2 + 1018 == 1024
             EXPECT_EQ(p.pop_string().size(), 1018u);
             EXPECT_EQ(p.position(), 1024);
         }},
        {"byte pop needs two bytes of room",
         {},
         [](CPacket& p) {
             // A byte pop checks for two bytes although it moves by one, so the last byte of the
             // buffer cannot be read alone: 1023 + 2 passes 1024, while 1022 + 2 just reaches it.
             seek(p, 1023);
             EXPECT_THROW(p.pop_byte(), PacketError);
             seek(p, 1022);
             EXPECT_NO_THROW(p.pop_byte());
             EXPECT_EQ(p.position(), 1023);
         }},
        {"fixed-width pops at the end of the buffer",
         {},
         [](CPacket& p) {
             seek(p, 1023);
             EXPECT_THROW(p.pop_int16(), PacketError);
             seek(p, 1021);
             EXPECT_THROW(p.pop_int32(), PacketError);
             EXPECT_THROW(p.pop_float(), PacketError);
             // Three bytes remain at 1021, too few for either 4-byte field, and neither failure
             // moves the cursor.
             EXPECT_EQ(p.position(), 1021);
             seek(p, 1020);
             EXPECT_NO_THROW(p.pop_int32());
             seek(p, 1024);
             // At 1024 the string fails on its count, before there is any length to judge.
             EXPECT_THROW(p.pop_string(), PacketError);
             EXPECT_THROW(p.pop_protocol_id(), PacketError);
         }},
    };
    for (const PopCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh packet per case, since the checks move the cursor.
        CPacket p = received(c.bytes);
        c.check(p);
    }
}

TEST_F(NetPacketTest, PushesThatDoNotFitFail) {
    struct Case {
        const char* name;
        std::int32_t cursor;
        // Called after the cursor has been set, so it tests a single push against the space that
        // is left.
        std::function<void(CPacket&)> push;
        bool fits;
        std::int32_t after;  // cursor after a push that fits
    };
    // A push fits when cursor plus width is at most 1024. A byte needs a width of 2 and advances
    // 1; a string needs 2 plus its length, so "abc" fits at 1019 (1019 + 5 = 1024) and fails at
    // 1020. For cases that do not fit, the last number is not read.
    const std::vector<Case> cases = {
        {"byte at 1022", 1022, [](CPacket& p) { p.push(std::uint8_t{1}); }, true, 1023},
        {"byte at 1023 (no room for its scratch byte)", 1023,
         [](CPacket& p) { p.push(std::uint8_t{1}); }, false, 0},
        {"int16 at 1022", 1022, [](CPacket& p) { p.push(std::int16_t{1}); }, true, 1024},
        {"int16 at 1023", 1023, [](CPacket& p) { p.push(std::int16_t{1}); }, false, 0},
        {"int32 at 1020", 1020, [](CPacket& p) { p.push(std::int32_t{1}); }, true, 1024},
        {"int32 at 1021", 1021, [](CPacket& p) { p.push(std::int32_t{1}); }, false, 0},
        {"float at 1021", 1021, [](CPacket& p) { p.push(1.0f); }, false, 0},
        {"string filling the buffer", 1019, [](CPacket& p) { p.push("abc"); }, true, 1024},
        {"string one byte too long", 1020, [](CPacket& p) { p.push("abc"); }, false, 0},
        {"string count without room", 1023, [](CPacket& p) { p.push(""); }, false, 0},
        {"string longer than any packet", 4, [](CPacket& p) { p.push(std::string(70000, 'x')); },
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPacket p;
        seek(p, c.cursor);
        if (c.fits) {
            EXPECT_NO_THROW(c.push(p));
            EXPECT_EQ(p.position(), c.after);
        } else {
            EXPECT_THROW(c.push(p), PacketError);
        }
    }
    // A string whose count fits but whose bytes do not has written its count.
    CPacket p;
    seek(p, 1020);
    EXPECT_THROW(p.push("abc"), PacketError);
    // A failed string push is not rolled back: the count 3 is already in bytes 1020 and 1021. A
    // packet whose push threw should therefore not be sent as if it were unchanged.
    EXPECT_EQ(p.buffer()[1020], 3);
    EXPECT_EQ(p.buffer()[1021], 0);
}

TEST_F(NetPacketTest, CopyToGivesTheWholeBufferAndCursor) {
    PooledPacket src = CPacket::create(77);
    src->push(std::int32_t{0x01020304});
    src->push("hi");
    CPacket dst;
    // Fills the target with other bytes and another cursor, so anything copy_to failed to replace
    // would show in the comparisons.
    dst.overwrite(Bytes(1024, 0x55), 1000);
    src->copy_to(dst);
    EXPECT_EQ(dst.position(), src->position());
    EXPECT_EQ(dst.protocol_id(), 77);
    EXPECT_EQ(dst.buffer(), src->buffer());

    CPacket frame_copy;
    src->copy_frame_to(frame_copy);
    // Only the frame and the id are compared here, not the whole buffer as above; bytes after the
    // frame are not part of what copy_frame_to is checked for.
    EXPECT_EQ(frame_of(frame_copy), frame_of(*src));
    EXPECT_EQ(frame_copy.protocol_id(), 77);

    // One past each limit: 1025 bytes of content, then a cursor of 1025, then a negative one.
    EXPECT_THROW(dst.overwrite(Bytes(1025, 0), 0), PacketError);
    EXPECT_THROW(dst.overwrite({}, 1025), PacketError);
    EXPECT_THROW(dst.overwrite({}, -1), PacketError);
}

TEST_F(NetPacketTest, ReceivedPacketKeepsZerosAfterTheFrame) {
    // Five bytes in, so offsets 5 to 1023 must read zero; the pops past the end of a frame rely on
    // this.
    CPacket p(Bytes{0x03, 0x00, 0x01, 0x00, 0x09}, {});
    EXPECT_EQ(p.buffer()[4], 9);
    for (std::size_t i = 5; i < p.buffer().size(); ++i)
        ASSERT_EQ(p.buffer()[i], 0) << i;
    // Longer input than a packet holds is cut at 1024 bytes.
    CPacket big(Bytes(2000, 1), {});
    EXPECT_EQ(big.buffer()[1023], 1);
}

TEST_F(NetPacketTest, ARecycledReceivedPacketLooksFresh) {
    Bytes long_frame(300, 0xAB);
    // 0x012A is 298, the 300 bytes less the 2 of the size itself, stored low byte first.
    long_frame[0] = 0x2A;  // body 298
    long_frame[1] = 0x01;
    Kestrel::ReceivedPacket first = Kestrel::make_received_packet(long_frame, {});
    // A dispatcher may even write into what it received, far past the frame.
    first->overwrite({}, 900);
    // Writes at 900 to 909: four bytes of int32, a two-byte count and "tail". Clearing only the
    // length of the old frame, 300 bytes, would leave these behind.
    first->push(std::int32_t{-1});
    first->push("tail");
    // Kept to compare addresses only; after the reset it must not be dereferenced.
    const CPacket* raw = first.get();
    first.reset();

    Kestrel::ReceivedPacket second =
        Kestrel::make_received_packet(Bytes{0x02, 0x00, 0x05, 0x00}, {});
    // Without this check the test could pass on a new packet that was never dirty.
    ASSERT_EQ(second.get(), raw) << "the packet given back serves the next frame";
    EXPECT_EQ(second->position(), 2);
    EXPECT_EQ(second->protocol_id(), 0);
    EXPECT_EQ(second->pop_protocol_id(), 5);
    // Starts right after the 4-byte frame, so it covers both the old 0xAB bytes and the later
    // writes near 900.
    for (std::size_t i = 4; i < second->buffer().size(); ++i)
        ASSERT_EQ(second->buffer()[i], 0) << "byte " << i << " after the frame";
}

TEST_F(NetPacketTest, PoolGrowsByItsCapacityAndRecyclesLastInFirstOut) {
    EXPECT_EQ(CPacketBufferManager::count(), 512u);
    EXPECT_EQ(CPacketBufferManager::pool_capacity(), 512);
    std::vector<PooledPacket> out;
    // The handles are kept in a vector, because one that goes out of scope gives its packet back
    // and the pool would never run empty.
    for (int i = 0; i < 512; ++i)
        out.push_back(CPacket::create(1));
    EXPECT_EQ(CPacketBufferManager::count(), 0u);
    out.push_back(CPacket::create(1));
    EXPECT_EQ(CPacketBufferManager::count(), 511u)
        << "an empty pool fills with 512 and hands one out";
    for (PooledPacket& p : out)
        CPacket::destroy(std::move(p));
    // 513 packets come back on top of the 511 left, which makes 1024.
    EXPECT_EQ(CPacketBufferManager::count(), 1024u) << "the pool never shrinks";

    // A recycled packet starts over at cursor 4 with its new id.
    PooledPacket a = CPacket::create(5);
    a->push("some earlier content");
    const CPacket* first = &*a;
    CPacket::destroy(std::move(a));
    PooledPacket b = CPacket::create(9);
    // The same address shows that the packet returned last is handed out first, and that the
    // checks below look at a used packet.
    EXPECT_EQ(&*b, first);
    EXPECT_EQ(b->position(), 4);
    EXPECT_EQ(b->protocol_id(), 9);
    // The id 9 is stored low byte first at offsets 2 and 3, replacing the earlier 5.
    EXPECT_EQ(b->buffer()[2], 9);
    EXPECT_EQ(b->buffer()[3], 0);
}

TEST_F(NetPacketTest, HandleCannotBeUsedOrReturnedTwice) {
    const std::size_t full = CPacketBufferManager::count();
    PooledPacket p = CPacket::create(3);
    EXPECT_EQ(CPacketBufferManager::count(), full - 1);
    // Moving passes on the duty to return the packet and leaves the source empty, so two handles
    // never return the same one.
    PooledPacket moved = std::move(p);
    EXPECT_FALSE(p);  // NOLINT(bugprone-use-after-move): the point of the test
    // Using an empty handle throws std::logic_error rather than reaching through a null pointer.
    EXPECT_THROW(p->push(std::int32_t{1}), std::logic_error);
    CPacket::destroy(std::move(moved));
    // Destroying a handle that is already empty does nothing. A second return would put one packet
    // in the pool twice, and two callers could then write to the same buffer.
    CPacket::destroy(std::move(moved));
    CPacket::destroy(std::move(p));
    EXPECT_EQ(CPacketBufferManager::count(), full) << "returned exactly once";

    {
        PooledPacket abandoned = CPacket::create(4);
        abandoned->push(std::int32_t{1});
    }
    EXPECT_EQ(CPacketBufferManager::count(), full) << "an abandoned packet goes back, not lost";

    PooledPacket discarded = CPacket::create(4);
    // After this the handle has nothing to give back, so the pool stays one short for the rest of
    // the test.
    discarded.discard();
    EXPECT_EQ(CPacketBufferManager::count(), full - 1)
        << "a discarded packet is freed, not returned";

    PooledPacket target = CPacket::create(6);
    target = CPacket::create(7);  // the packet assigned over goes back
    // The discard cost one. The packet with id 6 takes the second, the one with id 7 a third, and
    // the assignment returns the first of these two, which leaves two missing.
    EXPECT_EQ(CPacketBufferManager::count(), full - 2);
}

TEST_F(NetPacketTest, PacketsStillOutReturnToAReinitialisedPool) {
    PooledPacket out = CPacket::create(1);
    CPacketBufferManager::initialize(512);
    // Reinitialising builds a full pool without waiting for packets still in use.
    EXPECT_EQ(CPacketBufferManager::count(), 512u);
    CPacket::destroy(std::move(out));
    // The late packet is added to the new pool, so the count can pass the initial 512; a handle
    // stays valid across initialize.
    EXPECT_EQ(CPacketBufferManager::count(), 513u);
}

TEST(NetPacketPoolTest, CreateBeforeInitialiseFails) {
    // Each test runs in a process of its own under CTest; run alone, the pool is fresh.
    if (CPacketBufferManager::initialized())
        GTEST_SKIP() << "pool already initialised in this process";
    // The id is not at fault here: without a pool there is nothing to take a packet from, and
    // create throws instead of setting one up itself.
    EXPECT_THROW(CPacket::create(1), std::logic_error);
}

TEST(NetUtf8Test, SanitizeReplacesEachBrokenSequence) {
    struct Case {
        std::string in, out;
    };
    // A broken sequence gives one U+FFFD (EF BF BD) as a whole, not one per byte: ED A0 80 is
    // three bytes in and one replacement out. The byte that ends a cut-off sequence is kept, as
    // the z shows.
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\xC0\xAF", "\xEF\xBF\xBD"},          // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD"},      // surrogate
        {"\xE2\x82", "\xEF\xBF\xBD"},          // cut short at the end
        {"\xE2\x82z", "\xEF\xBF\xBDz"},        // cut short before ASCII
        {"\xF5\x80\x80\x80", "\xEF\xBF\xBD"},  // beyond U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kestrel::sanitize_utf8(c.in), c.out) << c.in;
        // Ties the two functions together: text counts as valid exactly when sanitizing leaves it
        // unchanged.
        EXPECT_EQ(Kestrel::is_valid_utf8(c.in), c.in == c.out) << c.in;
    }
}

}  // namespace
