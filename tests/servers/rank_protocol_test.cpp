// The rank server's message forms: every reply byte for byte against hand-written frames,
// every request decoded from hand-written bodies, and the bodies it must refuse.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "rank_fixture.hpp"
#include "servers/rank/protocol.hpp"

namespace rs = rank_server;
using rank_tests::Bytes;
using rs::PROTOCOL;

namespace {

constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();

// The values stand in wire order, which the load reply below repeats: level, iron, gold, trophy
// points, skin index, then two groups of four.
const rs::Character kCharacter{12, 500, 30, 5, 3, 1, 2, 3, 4, 5, 6, 7, 8};

}  // namespace

TEST(RankProtocol, EveryReplyHasItsExactBytes) {
    rs::RankList list;
    // The fields after the name are rating, kills, games and level, so this row goes out as 40, 3,
    // 2, 7 behind the index 3.
    list.own = rs::Standing{3, rs::RankRow{"me", 40, 3, 2, 7}};
    list.rows = {rs::RankRow{"ab", 90, 9, 3, 20}};
    struct Case {
        const char* what;
        Bytes frame;
        Bytes expected;
    };
    // Every frame starts with a little-endian int16 length that does not count itself, then the
    // int16 id. The code 123456 is 0x0001E240 and goes out as 40 E2 01 00. The load reply's 0x3E
    // is 62: id 2, flag 4, SN 4 and thirteen ints, 52. The top list's 0x33 is 51: id 2, flag 1,
    // index 4, own row 20, count 4 and one row 20, a row being 2 + 2 bytes of name and 16 of ints.
    // Without an own row the index is left out too.
    const Case cases[] = {
        {"serial number", rs::sn_reply(5), {0x06, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00}},
        {"device code", rs::code_reply(123456), {0x06, 0x00, 0x01, 0x00, 0x40, 0xE2, 0x01, 0x00}},
        {"load of an unknown code",
         rs::load_reply(std::nullopt),
         {0x06, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"load: ok, the SN and thirteen values, no constant",
         rs::load_reply(rs::LoadedSave{7, kCharacter}),
         {0x3E, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x0C,
          0x00, 0x00, 0x00, 0xF4, 0x01, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00, 0x05, 0x00,
          0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
          0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,
          0x06, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00}},
        {"top list with the own row and one row",
         rs::list_reply(PROTOCOL::RANK_LIST_REQ, list),
         {0x33, 0x00, 0x04, 0x00, 0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x6D, 0x65, 0x28,
          0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00,
          0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x61, 0x62, 0x5A, 0x00, 0x00, 0x00, 0x09,
          0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00}},
        {"near list of a player not ranked, no rows",
         rs::list_reply(PROTOCOL::RANK_NEAR_LIST_REQ, rs::RankList{}),
         {0x07, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"no reward: the byte 0 alone",
         rs::reward_reply(std::nullopt),
         {0x03, 0x00, 0x05, 0x00, 0x00}},
        {"reward: rank 5, exp 700, gold 200",
         rs::reward_reply(rs::Reward{5, 700, 200}),
         {0x0F, 0x00, 0x05, 0x00, 0x01, 0x05, 0x00, 0x00, 0x00, 0xBC, 0x02, 0x00, 0x00, 0xC8, 0x00,
          0x00, 0x00}},
        {"own index of a player not ranked",
         rs::my_rank_reply(-1),
         {0x06, 0x00, 0x07, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"ban: the id alone", rs::ban_reply(), {0x02, 0x00, 0x09, 0x00}},
        {"coupon granted", rs::coupon_reply(true), {0x03, 0x00, 0x0A, 0x00, 0x01}},
        {"coupon refused", rs::coupon_reply(false), {0x03, 0x00, 0x0A, 0x00, 0x00}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.frame, c.expected) << c.what;
}

TEST(RankProtocol, DecodesEveryRequestFieldByField) {
    struct Case {
        Bytes body;
        std::string line;
    };
    // Bodies start at the id, without the frame's length. The constant 1 that follows PLUK in the
    // save request is checked but not printed. In the second END_GAME_REQ the quote, newline and
    // backslash of the name are escaped while the two bytes of é pass unchanged, and 00 00 00 80
    // reads as the lowest int32. SNs of 0 and -1 decode like others, so this layer checks form,
    // not whether an account can exist. PING_REQ keeps only the size of its payload.
    const Case cases[] = {
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "0 FIRST_SN_REQ zero=0"},
        {{0x01, 0x00, 0x05, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0xF4, 0x01, 0x00,
          0x00, 0x1E, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
          0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04,
          0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x06, 0x00,
          0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00},
         "1 SAVE_USER_REQ sn=5 LV=12 Iron=500 Gold=30 TrophyPoint=5 SkinIndex=3 PSTR=1 PHEA=2 "
         "PMAN=3 PLUK=4 WSTR=5 WHEA=6 WMAN=7 WLUK=8"},
        {{0x02, 0x00, 0x40, 0xE2, 0x01, 0x00}, "2 LOAD_USER_REQ code=123456"},
        {{0x03, 0x00, 0x05, 0x00, 0x00, 0x00, 0x03, 0x00, 0x42, 0x6F, 0x62,
          0x78, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00,
          0x00, 0x0A, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00},
         "3 END_GAME_REQ sn=5 name=\"Bob\" rating=120 kills=3 level=4 gold=10 iron=20"},
        {{0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 'a',  '"',  '\n', 0xC3,
          0xA9, '\\', 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80},
         "3 END_GAME_REQ sn=1 name=\"a\\\"\\x0a\xC3\xA9\\\\\" rating=0 kills=-1 level=1 gold=0 "
         "iron=-2147483648"},
        {{0x04, 0x00, 0x05, 0x00, 0x00, 0x00}, "4 RANK_LIST_REQ sn=5"},
        {{0x05, 0x00, 0x05, 0x00, 0x00, 0x00}, "5 REWARD_REQ sn=5"},
        {{0x07, 0x00, 0x00, 0x00, 0x00, 0x00}, "7 MY_RANK_REQ sn=0"},
        {{0x08, 0x00, 0x05, 0x00, 0x00, 0x00}, "8 RANK_NEAR_LIST_REQ sn=5"},
        {{0x0A, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, "10 COUPON_REQ sn=-1"},
        {{0x06, 0x00, 0x01, 0x02}, "6 PING_REQ bytes=2"},
    };
    for (const auto& c : cases) {
        auto d = rs::decode_request(c.body);
        // An ASSERT is needed because the next line dereferences the request, and it prints the
        // decoder's own error when there is none.
        ASSERT_TRUE(d.request) << c.line << ": " << d.error;
        EXPECT_EQ(rs::record_line(*d.request), c.line);
    }
}

TEST(RankProtocol, RefusesMalformedBodies) {
    struct Case {
        const char* what;
        Bytes body;
    };
    // A body must be used up exactly: one byte missing or one left over is enough to refuse it.
    // The name count FF FF is -1 as an int16, and the count 0x10 asks for 16 bytes where two
    // follow. Ids 9 and 11 lie inside the protocol's range but are not requests, so a plain range
    // check on the id would not do.
    const Case cases[] = {
        {"one byte, no whole id", {0x07}},
        {"FIRST_SN_REQ with half its int", {0x00, 0x00, 0x00, 0x00}},
        {"MY_RANK_REQ with no SN", {0x07, 0x00}},
        {"MY_RANK_REQ with a byte too many", {0x07, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}},
        {"LOAD_USER_REQ with an int16 code", {0x02, 0x00, 0x01, 0x00}},
        {"END_GAME_REQ with a negative name count",
         {0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
        {"END_GAME_REQ whose name runs past the body",
         {0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x10, 0x00, 'a', 'b'}},
        {"END_GAME_REQ without its last int",
         {0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
          0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}},
        {"the ban is no request", {0x09, 0x00}},
        {"the end marker is no request", {0x0B, 0x00}},
        {"an id past the protocol", {0x0C, 0x00, 0x01, 0x00, 0x00, 0x00}},
        {"a negative id", {0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        auto d = rs::decode_request(c.body);
        EXPECT_FALSE(d.request) << c.what;
        // Each refusal must also bring a text that says why.
        EXPECT_FALSE(d.error.empty()) << c.what;
    }
}

TEST(RankProtocol, SaveRequestNeedsItsConstantAndAllFifteenInts) {
    // Builds a save body from consecutive ints: position 0 is the SN, position 10 the constant,
    // and the rest hold 100 plus their position, so a field read from the wrong place shows a
    // wrong number.
    auto save = [](std::int32_t constant, int ints) {
        auto w = rank_tests::request(PROTOCOL::SAVE_USER_REQ);
        for (int i = 0; i < ints; ++i)
            w.i32(i == 10 ? constant : 100 + i);
        return rank_tests::body_of(w.finish());
    };
    // Fifteen ints are the SN, thirteen character values and the constant.
    auto ok = rs::decode_request(save(1, 15));
    ASSERT_TRUE(ok.request);
    const auto& req = std::get<rs::SaveUserRequest>(*ok.request);
    EXPECT_EQ(req.sn, 100);
    EXPECT_EQ(req.character.pluk, 109) << "the ninth value comes before the constant";
    // Position 10 is skipped: pluk comes from position 9 and wstr from 11, so a decoder that took
    // the constant for a value would give 1 here.
    EXPECT_EQ(req.character.wstr, 111) << "the tenth value comes after it";
    EXPECT_EQ(req.character.wluk, 114);

    // The size is right in this case, so only the constant's value can cause the refusal; the next
    // two keep the constant and change the size.
    EXPECT_FALSE(rs::decode_request(save(0, 15)).request) << "a constant of 0";
    EXPECT_FALSE(rs::decode_request(save(1, 14)).request) << "an int short";
    EXPECT_FALSE(rs::decode_request(save(1, 16)).request) << "an int too many";
}

TEST(RankProtocol, ListRowsAreCutToWhatTheFrameHolds) {
    // 48-byte names after the cut: each row takes 2 + 48 + 16 = 66 bytes.
    rs::RankList list;
    // The own row's name is cut like any other; 900 bytes uncut would leave hardly any room for
    // rows.
    list.own = rs::Standing{0, rs::RankRow{std::string(900, 'x'), 1, 1, 1, 1}};
    // The rating doubles as the row's number, which lets the loop below check that the first rows
    // were kept, in order.
    for (int i = 0; i < 40; ++i)
        list.rows.push_back(
            rs::RankRow{std::string(60, static_cast<char>('a' + i % 26)), i, 0, 0, 1});
    for (auto id : {PROTOCOL::RANK_LIST_REQ, PROTOCOL::RANK_NEAR_LIST_REQ}) {
        const Bytes frame = rs::list_reply(id, list);
        // The limit of 1024 is the largest body, 1022, plus the two bytes of the length.
        ASSERT_LE(frame.size(), 1024u);
        const auto parsed = rank_tests::parse_list(rank_tests::body_of(frame));
        // parse_list fails on a missing row as well as on leftover bytes, so a count taken before
        // the cut would be caught here.
        ASSERT_TRUE(parsed) << "the count matches the rows present";
        ASSERT_TRUE(parsed->own);
        EXPECT_EQ(parsed->own->row.name, std::string(48, 'x'));
        // id 2, flag 1, index 4, own row 66, count 4: 77 bytes, then 66 per row.
        const std::size_t fit = (1022 - 77) / 66;
        // With an own row 945 bytes are left, and 945 / 66 gives 14 rows.
        ASSERT_EQ(parsed->rows.size(), fit) << "as many rows as fit, no more";
        // The frame is 2 + 77 + 14 * 66 = 1003 bytes, so a fifteenth row would bring it to 1069.
        EXPECT_GT(frame.size() + 66, 1024u) << "one more row would not fit";
        for (std::size_t i = 0; i < fit; ++i)
            EXPECT_EQ(parsed->rows[i].rating, static_cast<std::int64_t>(i)) << "rows kept in order";
    }

    // Without an own row 1015 bytes follow the count: 35 rows of 29 bytes (11-byte names)
    // fill the frame to its last byte.
    rs::RankList exact;
    exact.rows.assign(40, rs::RankRow{std::string(11, 'e'), 1, 2, 3, 4});
    const Bytes full = rs::list_reply(PROTOCOL::RANK_LIST_REQ, exact);
    // Length 2, id 2, flag 1, count 4 and 35 * 29 = 1015 make 1024, so a row that ends exactly at
    // the limit must still be sent.
    EXPECT_EQ(full.size(), 1024u);
    const auto parsed = rank_tests::parse_list(rank_tests::body_of(full));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->rows.size(), 35u);
}

TEST(RankProtocol, NamesAreCutAtACharacterBoundary) {
    struct Case {
        std::string name;
        std::string sent;
    };
    const std::string e_acute = "\xC3\xA9";
    std::string thirty_e, twenty_four_e;
    for (int i = 0; i < 30; ++i)
        thirty_e += e_acute;
    for (int i = 0; i < 24; ++i)
        twenty_four_e += e_acute;
    // The limit is 48 bytes, not characters, and a name of exactly 48 stays whole. In the last
    // case the letter a takes byte 1, so the 24th é would take bytes 48 and 49; it is dropped
    // whole, leaving 1 + 46 = 47 bytes.
    const Case cases[] = {
        {"short", "short"},
        {std::string(48, 'n'), std::string(48, 'n')},
        {thirty_e, twenty_four_e},                            // 60 bytes: cut to 48
        {"a" + thirty_e, "a" + twenty_four_e.substr(0, 46)},  // the 48th byte would split an é
    };
    for (const auto& c : cases) {
        rs::RankList list;
        list.rows = {rs::RankRow{c.name, 1, 2, 3, 4}};
        const auto parsed = rank_tests::parse_list(
            rank_tests::body_of(rs::list_reply(PROTOCOL::RANK_LIST_REQ, list)));
        ASSERT_TRUE(parsed);
        ASSERT_EQ(parsed->rows.size(), 1u);
        EXPECT_EQ(parsed->rows[0].name, c.sent) << c.name.size() << " bytes";
    }
}

TEST(RankProtocol, DatabaseNumbersSaturateAtTheInt32Range) {
    rs::RankList list;
    // The low 32 bits of 2^33 and of 2^40 in either sign are all zero, so a plain narrowing would
    // send 0 for each. The limits expected below can therefore come only from clamping.
    list.own = rs::Standing{std::int64_t{1} << 33, rs::RankRow{"big", std::int64_t{1} << 40,
                                                               -(std::int64_t{1} << 40), 0, 1}};
    const auto parsed =
        rank_tests::parse_list(rank_tests::body_of(rs::list_reply(PROTOCOL::RANK_LIST_REQ, list)));
    ASSERT_TRUE(parsed && parsed->own);
    EXPECT_EQ(parsed->own->index, kIntMax);
    EXPECT_EQ(parsed->own->row.rating, kIntMax);
    EXPECT_EQ(parsed->own->row.kills, kIntMin);
    // The own-index reply clamps in the same way: the highest int32, 0x7FFFFFFF, is FF FF FF 7F in
    // wire order.
    EXPECT_EQ(rs::my_rank_reply(std::int64_t{1} << 33),
              (Bytes{0x06, 0x00, 0x07, 0x00, 0xFF, 0xFF, 0xFF, 0x7F}));
}
