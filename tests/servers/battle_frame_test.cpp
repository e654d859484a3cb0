// The stand-in server's own codec: exact bytes out, bounded reads in, stream reassembly.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "servers/battle/frame.hpp"

namespace bs = battle_server;
using Bytes = std::vector<std::uint8_t>;

// A frame is a two-byte length, a two-byte id and the fields, low byte first. The length counts
// the id and the fields but not itself: the version request has 2 + 2 = 4, and the move has 2 + 4
// + 4 + 4 = 14, written as 0x0E.
TEST(BattleFrame, WritesLittleEndianFieldsAndLength) {
    struct Case {
        const char* what;
        Bytes frame;
        Bytes expected;
    };
    const Case cases[] = {
        {"version request",
         bs::FrameWriter(18).i16(4102).finish(),
         {0x04, 0x00, 0x12, 0x00, 0x06, 0x10}},
        {"move",
         bs::FrameWriter(4114).i32(7).f32(1.5f).f32(-2.0f).finish(),
         {0x0E, 0x00, 0x12, 0x10, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00,
          0xC0}},
        {"byte is one byte",
         bs::FrameWriter(4125).i32(-1).u8(2).finish(),
         {0x07, 0x00, 0x1D, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}},
        {"string count in bytes",
         bs::FrameWriter(4134).str("\xC3\xA9").finish(),
         {0x06, 0x00, 0x26, 0x10, 0x02, 0x00, 0xC3, 0xA9}},
        {"empty string",
         bs::FrameWriter(4134).str("").finish(),
         {0x04, 0x00, 0x26, 0x10, 0x00, 0x00}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.frame, c.expected) << c.what;
}

TEST(BattleFrame, RefusesFramesPastTheLimit) {
    bs::FrameWriter w(4134);
    w.str(std::string(1018, 'a'));  // 2 + 2 + 2 + 1018 = 1024: exactly full
    EXPECT_FALSE(w.overflow());
    EXPECT_EQ(w.finish().size(), 1024u);

    bs::FrameWriter over(4134);
    // One byte more makes 1025. The writer then reports overflow and finish() returns an empty
    // frame, not a shortened one.
    over.str(std::string(1019, 'a'));
    EXPECT_TRUE(over.overflow());
    EXPECT_TRUE(over.finish().empty());

    bs::FrameWriter byte_past(1);
    // The limit holds for single bytes too: 4 bytes of length and id plus 1020 make 1024, which
    // fits, and the next byte does not.
    for (int i = 0; i < 1020; ++i)
        byte_past.u8(1);
    EXPECT_FALSE(byte_past.overflow());
    byte_past.u8(1);
    EXPECT_TRUE(byte_past.overflow());
}

TEST(BattleFrame, ReaderStaysInsideTheBody) {
    // A string whose count runs past the body, and one whose count is negative.
    const Bytes past = {0x05, 0x00, 'a', 'b'};
    // The count says 5 but only two bytes follow, so the read returns nothing and the reader is
    // marked as failed.
    bs::FrameReader r1(past);
    EXPECT_FALSE(r1.str());
    EXPECT_TRUE(r1.failed());
    EXPECT_FALSE(r1.u8()) << "a failed reader stays failed";

    // The count is a signed 16-bit number, so FF FF is -1 and not 65535.
    const Bytes negative = {0xFF, 0xFF, 'a'};
    bs::FrameReader r2(negative);
    EXPECT_FALSE(r2.str());

    const Bytes three = {1, 2, 3};
    bs::FrameReader r3(three);
    EXPECT_FALSE(r3.i32());

    // The fields use 4 + 4 + 2 + 1 = 11 bytes, the whole body, so nothing remains after the
    // string.
    const Bytes ok = {0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x3F, 0x01, 0x00, 'z'};
    bs::FrameReader r4(ok);
    EXPECT_EQ(r4.i32(), 7);
    EXPECT_EQ(r4.f32(), 1.5f);
    EXPECT_EQ(r4.str(), std::string("z"));
    EXPECT_EQ(r4.remaining(), 0u);
}

TEST(BattleFrame, ReassemblesSplitAndJoinedFrames) {
    Bytes stream;
    for (int i = 0; i < 3; ++i) {
        // Each frame is 16 bytes long, so the stream has 48. Chunks of 5 do not line up with that:
        // the fourth holds the last byte of the first frame and four of the second.
        auto f = bs::FrameWriter(4114).i32(i).f32(1).f32(2).finish();
        stream.insert(stream.end(), f.begin(), f.end());
    }
    // Fed one byte at a time and all at once, the same three bodies come out.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{5}, stream.size()}) {
        bs::StreamAssembler a;
        std::vector<Bytes> bodies;
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            // The last chunk may be shorter; with 5 it is 3 bytes, as 48 = 9 * 5 + 3.
            std::size_t n = std::min(chunk, stream.size() - at);
            a.feed(std::span(stream.data() + at, n), bodies);
        }
        ASSERT_EQ(bodies.size(), 3u) << "chunk " << chunk;
        EXPECT_FALSE(a.broken());
        // A body comes without its length but still with its id, so the id has to be read before
        // the fields.
        bs::FrameReader r(bodies[2]);
        EXPECT_EQ(r.i16(), 4114);
        EXPECT_EQ(r.i32(), 2);
    }
}

TEST(BattleFrame, BadLengthsBreakTheStream) {
    struct Case {
        std::uint8_t lo, hi;
    };
    // 0 and 1 leave no room for the id; 1023 and up, and every negative value, are too long.
    const Case cases[] = {{0x00, 0x00}, {0x01, 0x00}, {0xFF, 0x03},
                          {0xFF, 0x7F}, {0xFF, 0xFF}, {0x00, 0x80}};
    for (const auto& c : cases) {
        bs::StreamAssembler a;
        std::vector<Bytes> bodies;
        Bytes bytes = {c.lo, c.hi, 0x12, 0x00, 0x06, 0x10};
        a.feed(bytes, bodies);
        EXPECT_TRUE(a.broken()) << int(c.lo) << "," << int(c.hi);
        EXPECT_TRUE(bodies.empty());
        // A break is final: even a well-formed frame fed afterwards yields no body.
        Bytes good = bs::FrameWriter(18).i16(1).finish();
        a.feed(good, bodies);
        EXPECT_TRUE(bodies.empty()) << "nothing is read after a break";
    }
    // The upper edge still passes: a length of 2 + 2 + 1018 = 1022 gives a frame of exactly 1024
    // bytes.
    bs::StreamAssembler longest;
    std::vector<Bytes> bodies;
    Bytes full = bs::FrameWriter(4134).str(std::string(1018, 'x')).finish();
    longest.feed(full, bodies);
    EXPECT_FALSE(longest.broken());
    EXPECT_EQ(bodies.size(), 1u);
}

TEST(BattleFrame, Utf8PrefixNeverSplitsACharacter) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC";  // a, e-acute (2 bytes), euro sign (3 bytes)
    EXPECT_EQ(bs::utf8_prefix(text, 10), text);
    EXPECT_EQ(bs::utf8_prefix(text, 6), text);
    // The characters end after bytes 1, 3 and 6. Limits of 5 and 4 fall inside the euro sign and
    // go back to 3, and a limit of 2 falls inside the e-acute and goes back to 1.
    EXPECT_EQ(bs::utf8_prefix(text, 5), "a\xC3\xA9");
    EXPECT_EQ(bs::utf8_prefix(text, 4), "a\xC3\xA9");
    EXPECT_EQ(bs::utf8_prefix(text, 2), "a");
    EXPECT_EQ(bs::utf8_prefix(text, 1), "a");
    EXPECT_EQ(bs::utf8_prefix(text, 0), "");
}
