// The rank protocol on the client's codec, byte for byte: every request as it goes on the
// wire and every reply as the session's reader takes it, against hand-written frames; and
// the reader's checks on short, out-of-range and oversized replies.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "net/packet.hpp"
#include "rank/replies.hpp"
#include "rank/requests.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using GameServer::PROTOCOL;

class RankFrames : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!Kestrel::CPacketBufferManager::initialized())
            Kestrel::CPacketBufferManager::initialize(16);
    }
};

// The frame a pooled packet carries once its length is recorded.
Bytes wire(Kestrel::PooledPacket p) {
    p->record_size();
    return Bytes(p->buffer().begin(), p->buffer().begin() + p->position());
}

// A received buffer: the frame, then zeros up to 1024 bytes.
Kestrel::PacketBuffer received(const Bytes& frame) {
    Kestrel::PacketBuffer b{};
    std::copy(frame.begin(), frame.end(), b.begin());
    return b;
}

rank::ParsedReply parse(const Bytes& frame) {
    const Kestrel::PacketBuffer b = received(frame);
    return rank::parse_reply(b);
}

// Little-endian helpers for the longer hand-written frames.
void i32(Bytes& b, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k)
        b.push_back(static_cast<std::uint8_t>(u >> (8 * k)));
}
// Prepends the body length.
Bytes framed(Bytes body) {
    const auto n = static_cast<std::uint16_t>(body.size());
    body.insert(body.begin(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)});
    return body;
}

TEST_F(RankFrames, EveryRequestByteForByte) {
    struct Case {
        const char* what;
        Bytes got;
        Bytes expected;
    };
    rank::MatchReport report;
    report.sn = 9;
    report.name = "Ab";
    report.rating = 120;
    report.kills = 3;
    report.level = 5;
    report.gold = 6;
    report.iron = 7;
    const std::vector<Case> cases = {
        {"FIRST_SN_REQ", wire(rank::first_sn_request()), {0x06, 0x00, 0x00, 0x00, 0, 0, 0, 0}},
        {"LOAD_USER_REQ",
         wire(rank::load_user_request(123456)),
         {0x06, 0x00, 0x02, 0x00, 0x40, 0xE2, 0x01, 0x00}},
        {"RANK_LIST_REQ",
         wire(rank::sn_request(PROTOCOL::RANK_LIST_REQ, 7)),
         {0x06, 0x00, 0x04, 0x00, 0x07, 0x00, 0x00, 0x00}},
        {"REWARD_REQ",
         wire(rank::sn_request(PROTOCOL::REWARD_REQ, 0x01020304)),
         {0x06, 0x00, 0x05, 0x00, 0x04, 0x03, 0x02, 0x01}},
        {"MY_RANK_REQ",
         wire(rank::sn_request(PROTOCOL::MY_RANK_REQ, 0)),
         {0x06, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"RANK_NEAR_LIST_REQ",
         wire(rank::sn_request(PROTOCOL::RANK_NEAR_LIST_REQ, 300)),
         {0x06, 0x00, 0x08, 0x00, 0x2C, 0x01, 0x00, 0x00}},
        {"COUPON_REQ",
         wire(rank::sn_request(PROTOCOL::COUPON_REQ, 7)),
         {0x06, 0x00, 0x0A, 0x00, 0x07, 0x00, 0x00, 0x00}},
        {"END_GAME_REQ",
         wire(rank::end_game_request(report)),
         {0x1E, 0x00, 0x03, 0x00, 0x09, 0x00, 0x00, 0x00, 0x02, 0x00, 'A',
          'b',  0x78, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x05, 0x00,
          0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;

    // SAVE_USER_REQ: SN, 9 values, the constant 1, 4 values; 15 ints.
    const rank::SaveValues values{11, 12, 300, 40, 5, 6, 7, 8, 9, 10, 1, 22, 21, 20, 19};
    Bytes save = {0x3E, 0x00, 0x01, 0x00};
    for (const std::int32_t v : values)
        i32(save, v);
    EXPECT_EQ(wire(rank::save_user_request(values)), save);
}

TEST_F(RankFrames, TheReportedNameIsCutAtACharacterBoundarySoTheReportFitsOneFrame) {
    // 2-byte characters: an odd room would split one.
    std::string name;
    for (int i = 0; i < 600; ++i)
        name += "\xC3\xA9";
    EXPECT_EQ(rank::fit_name(name, 5), "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(rank::fit_name("abc", 5), "abc");
    // Malformed bytes become U+FFFD before the cut.
    EXPECT_EQ(rank::fit_name("a\xFF", 10), "a\xEF\xBF\xBD");

    rank::MatchReport report;
    report.sn = 1;
    report.rating = 1;
    report.name = name;
    const Bytes frame = wire(rank::end_game_request(report));
    EXPECT_LE(frame.size(), 1024u);
    const std::size_t count = frame[8] | (frame[9] << 8);
    EXPECT_EQ(count, rank::kReportNameRoom);  // 497 whole characters
    EXPECT_EQ(frame.size(), 1024u);
    report.name = "a" + name;  // now the room would end inside a character
    const Bytes odd = wire(rank::end_game_request(report));
    EXPECT_EQ(static_cast<std::size_t>(odd[8] | (odd[9] << 8)), rank::kReportNameRoom - 1);
}

TEST_F(RankFrames, EveryReplyByteForByte) {
    // 0: SN 5.
    auto p = parse({0x06, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00});
    ASSERT_TRUE(p.reply);
    EXPECT_EQ(std::get<rank::SnReply>(*p.reply).sn, 5);
    // 1: device code 123456.
    p = parse({0x06, 0x00, 0x01, 0x00, 0x40, 0xE2, 0x01, 0x00});
    ASSERT_TRUE(p.reply);
    EXPECT_EQ(std::get<rank::CodeReply>(*p.reply).code, 123456);
    // 2: ok 0, and ok 1 with the 14 ints.
    p = parse({0x06, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00});
    ASSERT_TRUE(p.reply);
    EXPECT_FALSE(std::get<rank::LoadReply>(*p.reply).character);
    Bytes load = {0x02, 0x00};
    for (const std::int32_t v : {7, 1, 12, 300, 40, 5, 3, 6, 7, 8, 9, 10, 11, 12, 13})
        i32(load, v);
    p = parse(framed(load));
    ASSERT_TRUE(p.reply);
    const auto& c = *std::get<rank::LoadReply>(*p.reply).character;
    EXPECT_EQ(c, (rank::LoadedCharacter{1, 12, 300, 40, 5, 3, 6, 7, 8, 9, 10, 11, 12, 13}))
        << "ok 7 counts as success; the fields follow in wire order";
    // 4: hasMe 1 with the own row, then one row.
    const Bytes top = {0x21, 0x00, 0x04, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00,  // hasMe, myIndex 2
                       0x02, 0x00, 'M',  'e',                                 // name
                       0x0A, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,        // rating, kills
                       0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,        // games, level
                       0x00, 0x00, 0x00, 0x00};                               // n = 0
    p = parse(top);
    ASSERT_TRUE(p.reply);
    const auto& list = std::get<rank::ListReply>(*p.reply);
    EXPECT_EQ(list.id, PROTOCOL::RANK_LIST_REQ);
    ASSERT_TRUE(list.own);
    EXPECT_EQ(*list.own, (rank::OwnRow{2, {"Me", 10, 1, 2, 3}}));
    EXPECT_TRUE(list.rows.empty());
    // 8: hasMe 0, two rows.
    Bytes near = {0x08, 0x00, 0x00};
    i32(near, 2);
    for (const char* name : {"A", "B"}) {
        near.insert(near.end(), {0x01, 0x00, static_cast<std::uint8_t>(name[0])});
        for (const std::int32_t v : {100, 4, 2, 9})
            i32(near, v);
    }
    p = parse(framed(near));
    ASSERT_TRUE(p.reply);
    const auto& n = std::get<rank::ListReply>(*p.reply);
    EXPECT_EQ(n.id, PROTOCOL::RANK_NEAR_LIST_REQ);
    EXPECT_FALSE(n.own);
    EXPECT_EQ(n.rows, (std::vector<rank::RankRow>{{"A", 100, 4, 2, 9}, {"B", 100, 4, 2, 9}}));
    // 5: ok 1 with rank 5, exp 700, gold 200; ok 0.
    p = parse({0x0F, 0x00, 0x05, 0x00, 0x01, 0x05, 0x00, 0x00, 0x00, 0xBC, 0x02, 0x00, 0x00, 0xC8,
               0x00, 0x00, 0x00});
    ASSERT_TRUE(p.reply);
    EXPECT_EQ(*std::get<rank::RewardReply>(*p.reply).reward, (rank::WeeklyReward{5, 700, 200}));
    p = parse({0x03, 0x00, 0x05, 0x00, 0x00});
    ASSERT_TRUE(p.reply);
    EXPECT_FALSE(std::get<rank::RewardReply>(*p.reply).reward);
    // 7: myIndex 4; 9: no fields; 10: ok 3 (any non-zero) and ok 0.
    p = parse({0x06, 0x00, 0x07, 0x00, 0x04, 0x00, 0x00, 0x00});
    ASSERT_TRUE(p.reply);
    EXPECT_EQ(std::get<rank::MyRankReply>(*p.reply).index, 4);
    p = parse({0x02, 0x00, 0x09, 0x00});
    ASSERT_TRUE(p.reply);
    EXPECT_TRUE(std::holds_alternative<rank::BanReply>(*p.reply));
    p = parse({0x03, 0x00, 0x0A, 0x00, 0x03});
    ASSERT_TRUE(p.reply);
    EXPECT_TRUE(std::get<rank::CouponReply>(*p.reply).ok);
    p = parse({0x03, 0x00, 0x0A, 0x00, 0x00});
    ASSERT_TRUE(p.reply);
    EXPECT_FALSE(std::get<rank::CouponReply>(*p.reply).ok);
    // 3, 6, 11 and unknown ids: nothing to apply, and not a failure.
    for (const std::uint8_t id : {3, 6, 11, 42}) {
        p = parse({0x02, 0x00, id, 0x00});
        EXPECT_FALSE(p.reply) << int(id);
        EXPECT_FALSE(p.failed) << int(id);
    }
}

// A load reply with one value changed (index into the 14 ints).
Bytes load_with(std::size_t index, std::int32_t value) {
    std::array<std::int32_t, 14> v{7, 12, 300, 40, 5, 3, 6, 7, 8, 9, 10, 11, 12, 13};
    v[index] = value;
    Bytes b = {0x02, 0x00, 0x01, 0x00, 0x00, 0x00};
    for (const std::int32_t x : v)
        i32(b, x);
    return framed(b);
}

TEST_F(RankFrames, ShortOrOutOfRangeRepliesFail) {
    struct Case {
        const char* what;
        Bytes frame;
    };
    Bytes own_at_max = {0x04, 0x00, 0x01};
    i32(own_at_max, INT_MAX);
    own_at_max.insert(own_at_max.end(), {0x00, 0x00});
    for (int k = 0; k < 4; ++k)
        i32(own_at_max, 1);
    i32(own_at_max, 0);
    Bytes cut_row = {0x08, 0x00, 0x00};
    i32(cut_row, 1);
    cut_row.insert(cut_row.end(), {0x05, 0x00, 'a', 'b'});  // the name reaches past the end
    const std::vector<Case> cases = {
        {"SN field cut", {0x04, 0x00, 0x00, 0x00, 0x05, 0x00}},
        {"SN 0", {0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"SN negative", {0x06, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"load cut after ok", {0x06, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00}},
        {"load SN 0", load_with(0, 0)},
        {"load LV -5", load_with(1, -5)},
        {"load LV 100", load_with(1, 100)},
        {"load silver negative", load_with(2, -1)},
        {"load gold negative", load_with(3, -1)},
        {"load trophy bit 1", load_with(4, 2)},
        {"load trophy bit 20", load_with(4, 1 << 20)},
        {"load trophy negative", load_with(4, -1)},
        {"load skin 20", load_with(5, 20)},
        {"load skin -2", load_with(5, -2)},
        {"load points 62", load_with(6, 62)},
        {"load points -1", load_with(9, -1)},
        {"load strengthening 23", load_with(10, 23)},
        {"load strengthening -1", load_with(13, -1)},
        {"reward cut", {0x07, 0x00, 0x05, 0x00, 0x01, 0x05, 0x00, 0x00, 0x00}},
        {"reward exp negative",
         {0x0F, 0x00, 0x05, 0x00, 0x01, 0x05, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
          0x00, 0x00}},
        {"reward gold negative",
         {0x0F, 0x00, 0x05, 0x00, 0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF,
          0xFF, 0xFF}},
        {"my rank INT_MAX", {0x06, 0x00, 0x07, 0x00, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"my rank cut", {0x05, 0x00, 0x07, 0x00, 0x01, 0x00, 0x00}},
        {"list without hasMe", {0x02, 0x00, 0x04, 0x00}},
        {"list without n", {0x03, 0x00, 0x04, 0x00, 0x00}},
        {"own row at INT_MAX", framed(own_at_max)},
        {"row cut inside", framed(cut_row)},
        {"coupon without ok", {0x02, 0x00, 0x0A, 0x00}},
    };
    for (const Case& c : cases) {
        const rank::ParsedReply p = parse(c.frame);
        EXPECT_TRUE(p.failed) << c.what;
        EXPECT_FALSE(p.reply) << c.what;
    }
}

TEST_F(RankFrames, FlagsCountsAndLengthsAtTheirEdges) {
    // ok = 2 on a reward is a refusal; hasMe = 2 is no own row.
    auto p = parse({0x0F, 0x00, 0x05, 0x00, 0x02, 0x05, 0x00, 0x00, 0x00, 0xBC, 0x02, 0x00, 0x00,
                    0xC8, 0x00, 0x00, 0x00});
    ASSERT_TRUE(p.reply);
    EXPECT_FALSE(std::get<rank::RewardReply>(*p.reply).reward);
    p = parse({0x07, 0x00, 0x04, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00});
    ASSERT_TRUE(p.reply);
    EXPECT_FALSE(std::get<rank::ListReply>(*p.reply).own);

    // A negative count shows no rows; one beyond the frame stops where the frame ends.
    Bytes negative = {0x04, 0x00, 0x00};
    i32(negative, -3);
    p = parse(framed(negative));
    ASSERT_TRUE(p.reply);
    EXPECT_TRUE(std::get<rank::ListReply>(*p.reply).rows.empty());
    Bytes large = {0x04, 0x00, 0x00};
    i32(large, 1000000);
    for (int r = 0; r < 3; ++r) {
        large.insert(large.end(), {0x01, 0x00, 'x'});
        for (int k = 0; k < 4; ++k)
            i32(large, r);
    }
    p = parse(framed(large));
    ASSERT_TRUE(p.reply);
    EXPECT_EQ(std::get<rank::ListReply>(*p.reply).rows.size(), 3u);

    // The largest body is read; a length of 1023 or one below 2 is no reply at all; the
    // zeros after a body are never read as fields.
    Bytes biggest = {0x04, 0x00, 0x00};
    i32(biggest, 0);
    biggest.resize(1022, 0);
    p = parse(framed(biggest));
    EXPECT_TRUE(p.reply);
    for (const Bytes& bad :
         {Bytes{0xFF, 0x03, 0x04, 0x00}, Bytes{0x01, 0x00, 0x04}, Bytes{0xFF, 0xFF, 0x04, 0x00}}) {
        p = parse(bad);
        EXPECT_FALSE(p.reply);
        EXPECT_EQ(p.id, -1);
    }
    p = parse({0x03, 0x00, 0x04, 0x00, 0x00});  // n would be zeros after the body
    EXPECT_TRUE(p.failed);

    // Index INT_MAX - 1 still fits once shown as a rank.
    p = parse({0x06, 0x00, 0x07, 0x00, 0xFE, 0xFF, 0xFF, 0x7F});
    ASSERT_TRUE(p.reply);
    EXPECT_EQ(std::get<rank::MyRankReply>(*p.reply).index, INT_MAX - 1);
}

}  // namespace
