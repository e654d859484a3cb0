// Pure rules of the battle session: kill rewards, the resume penalty and bounded reading of
// message bodies.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "battle/battle_session_pause.hpp"
#include "battle/dispatcher_reader.hpp"
#include "battle/dispatcher_rewards.hpp"

namespace {

using battle::MonsterReward;
using battle::RewardItem;
using namespace battle;
using enum world::ItemType;

// One expected row of the reward table. Items are compared in order, so their sequence here
// matters, and -1 in trophy or tip means that the level has none.
struct RewardRow {
    int level;
    std::vector<std::pair<world::ItemType, int>> items;
    int extra_exp;
    int trophy;
    int tip;
};

TEST(KillRewards, EveryLevelOfTheTable) {
    const std::vector<RewardRow> rows = {
        {1, {{RAWMEAT, 1}, {GOBLIN, 1}}, 0, -1, 5},
        {2, {{RAWMEAT, 2}, {ORC, 1}}, 0, -1, -1},
        {3, {{RAWMEAT, 3}, {OGRE, 1}}, 0, -1, -1},
        {4, {{RAWMEAT, 4}, {DIAMOND, 6}, {AMETHYST, 1}}, 30, 16, -1},
        {5, {{RAWMEAT, 5}, {AMETHYST, 35}}, 60, 18, -1},
        {6, {{RAWMEAT, 6}, {GOLD, 40}}, 0, 17, -1},
        {7, {{RAWMEAT, 2}, {GOBLIN, 1}}, 10, -1, 5},
        {8, {{RAWMEAT, 3}, {ORC, 1}}, 20, -1, -1},
        {9, {{RAWMEAT, 4}, {OGRE, 1}}, 60, -1, -1},
        {10, {{RAWMEAT, 5}, {DIAMOND, 2}}, 100, -1, -1},
        {11, {{RAWMEAT, 6}, {DIAMOND, 6}, {AMETHYST, 1}}, 300, -1, -1},
        {12, {{RAWMEAT, 2}, {GOBLIN, 1}}, 20, -1, 5},
        {13, {{RAWMEAT, 3}, {ORC, 1}}, 60, -1, -1},
        {14, {{RAWMEAT, 4}, {OGRE, 1}}, 130, -1, -1},
        {15, {{AMETHYST, 35}}, 800, -1, -1},
        // Outside the table: nothing at all.
        {0, {}, 0, -1, -1},
        {16, {}, 0, -1, -1},
        {-1, {}, 0, -1, -1},
        {std::numeric_limits<int>::max(), {}, 0, -1, -1},
        {std::numeric_limits<int>::min(), {}, 0, -1, -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.level);
        // The level goes in unfiltered, so the lookup has to answer 0, 16 and both int limits with
        // an empty reward instead of indexing by them.
        const MonsterReward& got = battle::monster_reward(r.level);
        // The rewards are copied into pairs so that one comparison covers number, order and
        // counts: level 4 must give RAWMEAT 4, DIAMOND 6, AMETHYST 1 in just that order.
        std::vector<std::pair<world::ItemType, int>> items;
        for (const RewardItem& i : got.item_list())
            items.emplace_back(i.type, i.count);
        EXPECT_EQ(items, r.items);
        EXPECT_EQ(got.extra_exp, r.extra_exp);
        EXPECT_EQ(got.trophy, r.trophy);
        EXPECT_EQ(got.tip, r.tip);
    }
}

// The result stays between 0 and the int32 maximum: level 16 gives 80, while -7 gives 0 and not
// -35.
TEST(KillRewards, ExperienceIsFiveTimesTheLevelWithoutOverflow) {
    EXPECT_EQ(battle::kill_experience(1), 5);
    EXPECT_EQ(battle::kill_experience(5), 25);
    EXPECT_EQ(battle::kill_experience(16), 80);
    // Hostile levels: no overflow, and no experience taken away.
    EXPECT_EQ(battle::kill_experience(std::numeric_limits<std::int32_t>::max()),
              std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(battle::kill_experience(0), 0);
    EXPECT_EQ(battle::kill_experience(-7), 0);
    EXPECT_EQ(battle::kill_experience(std::numeric_limits<std::int32_t>::min()), 0);
}

constexpr std::int64_t kSec = battle::kTicksPerSecond;

// Seconds are rounded down, and the losses rise by one at 4, 8, 12, 16 and 20 s, starting from one
// loss at 0 s. One tick short of 20 s is therefore 19 s and 5 losses. From 40 s on the battle
// ends, and seconds and losses are both 0.
TEST(ResumePenalty, ByElapsedTime) {
    using Kind = battle::ResumePenalty::Kind;
    struct Case {
        std::int64_t elapsed;
        Kind kind;
        int seconds;
        int hp_losses;
    };
    const std::vector<Case> cases = {
        {0, Kind::penalty, 0, 1},
        {kSec / 2, Kind::penalty, 0, 1},
        {4 * kSec - 1, Kind::penalty, 3, 1},
        {4 * kSec, Kind::penalty, 4, 2},
        {8 * kSec - 1, Kind::penalty, 7, 2},
        {8 * kSec, Kind::penalty, 8, 3},
        {12 * kSec, Kind::penalty, 12, 4},
        {16 * kSec, Kind::penalty, 16, 5},
        {20 * kSec - 1, Kind::penalty, 19, 5},
        {20 * kSec, Kind::penalty, 20, 6},
        {40 * kSec - 1, Kind::penalty, 39, 6},
        {40 * kSec, Kind::end_battle, 0, 0},
        {3600 * kSec, Kind::end_battle, 0, 0},
    };
    // Only the difference of the two readings may count. With a start this large, a calculation
    // that lost single ticks would turn 4 * kSec - 1 into 4 s.
    const std::int64_t start = 638'000'000'000'000'000;  // a plausible wall-clock reading
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsed);
        const auto p = battle::resume_penalty(start, start + c.elapsed);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.seconds, c.seconds);
        EXPECT_EQ(p.hp_losses(), c.hp_losses);
    }
}

// After 9 s the thresholds at 0, 4 and 8 s are passed, so indexes 0 to 2 report a loss and index
// 3, which stands for 12 s, does not.
TEST(ResumePenalty, ThresholdsApplyInOrder) {
    const auto p = battle::resume_penalty(0, 9 * kSec);
    EXPECT_TRUE(p.hp_loss_at(0));
    EXPECT_TRUE(p.hp_loss_at(1));
    EXPECT_TRUE(p.hp_loss_at(2));
    EXPECT_FALSE(p.hp_loss_at(3));
}

TEST(ResumePenalty, ClockEdges) {
    using Kind = battle::ResumePenalty::Kind;
    // A resume without a pause measures from tick 0: a long absence.
    EXPECT_EQ(battle::resume_penalty(0, 638'000'000'000'000'000).kind, Kind::end_battle);
    // The clock moved back during the pause: nothing happens.
    EXPECT_EQ(battle::resume_penalty(100 * kSec, 99 * kSec).kind, Kind::none);
    EXPECT_EQ(battle::resume_penalty(100 * kSec, 99 * kSec).hp_losses(), 0);
    // Extreme readings neither overflow nor wrap into a short absence.
    constexpr auto lo = std::numeric_limits<std::int64_t>::min();
    constexpr auto hi = std::numeric_limits<std::int64_t>::max();
    // These differences do not fit into 64 bits. Wrapped, hi - lo would be -1 and look like a
    // clock moved back, and lo - hi would be 1 and look like an absence of one tick.
    EXPECT_EQ(battle::resume_penalty(lo, hi).kind, Kind::end_battle);
    EXPECT_EQ(battle::resume_penalty(hi, lo).kind, Kind::none);
    // Equal readings are an absence of zero ticks, which still costs the first loss; only a
    // negative difference gives none.
    EXPECT_EQ(battle::resume_penalty(hi, hi).kind, Kind::penalty);
}

// A received packet as the connection hands it over: the frame, then zeros.
Kestrel::CPacket received(std::int16_t id, const std::vector<std::uint8_t>& fields,
                          int body_length = -1) {
    // Four bytes come before the fields: the body length, then the id, each with its low byte
    // first.
    std::vector<std::uint8_t> frame(4 + fields.size());
    // The length counts the two id bytes but not itself, so one int32 field gives 2 + 4 = 6. A
    // body_length of 0 or more is written as given, even if it contradicts the fields, which is
    // how the malformed headers are made.
    const int len = body_length >= 0 ? body_length : static_cast<int>(2 + fields.size());
    frame[0] = static_cast<std::uint8_t>(len & 0xFF);
    frame[1] = static_cast<std::uint8_t>((len >> 8) & 0xFF);
    frame[2] = static_cast<std::uint8_t>(id & 0xFF);
    frame[3] = static_cast<std::uint8_t>((id >> 8) & 0xFF);
    std::memcpy(frame.data() + 4, fields.data(), fields.size());
    return Kestrel::CPacket(frame, {});
}

std::vector<std::uint8_t> le32(std::int32_t v) {
    // Shifting the unsigned value keeps the sign out of it: 7 becomes 7, 0, 0, 0 and -1 becomes
    // four bytes of 0xFF.
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
            static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
}

TEST(BodyReader, ReadsStopAtTheEndOfTheBody) {
    auto msg = received(4114, le32(7));  // SN only; x and z missing
    battle::BodyReader r(msg);
    ASSERT_TRUE(r.has_id());
    EXPECT_EQ(r.pop_protocol_id(), 4114);
    EXPECT_EQ(r.remaining(), 4);
    EXPECT_EQ(r.pop_int32(), 7);
    EXPECT_EQ(r.remaining(), 0);
    // The zeros behind the body are no data.
    EXPECT_THROW(r.pop_float(), Kestrel::PacketError);
}

// The body is three bytes, two of id and one of data. A bound that is off by one in either
// direction breaks one of the two reads.
TEST(BodyReader, ByteAtTheLastPlaceOfTheBodyIsRead) {
    auto msg = received(18, {1});
    battle::BodyReader r(msg);
    r.pop_protocol_id();
    EXPECT_EQ(r.pop_byte(), 1);
    EXPECT_THROW(r.pop_byte(), Kestrel::PacketError);
}

// The first two bytes are the string's length, low byte first, so {10, 0} announces ten
// characters.
TEST(BodyReader, StringReachingPastTheBodyFails) {
    // Count 10 but only 3 bytes of text in the body.
    auto msg = received(4134, {10, 0, 'a', 'b', 'c'});
    battle::BodyReader r(msg);
    r.pop_protocol_id();
    EXPECT_THROW(r.pop_string(), Kestrel::PacketError);
}

// An id needs a body of at least 2 bytes. As signed 16-bit numbers 0xFFFF and 0x8000 are -1 and
// -32768, and they count as no body, while 5000 is merely too long and keeps its id.
TEST(BodyReader, ShortAndMalformedLengthHeaders) {
    struct Case {
        int body_length;
        bool has_id;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{0xFFFF, false},
                         Case{0x8000, false}, Case{5000, true}}) {
        SCOPED_TRACE(c.body_length);
        auto msg = received(4113, le32(1), c.body_length);
        battle::BodyReader r(msg);
        EXPECT_EQ(r.has_id(), c.has_id);
    }
    // A length beyond the buffer is limited to the buffer.
    auto msg = received(4113, le32(1), 5000);
    battle::BodyReader r(msg);
    r.pop_protocol_id();
    // The 4 bytes taken off are the length header and the id that was just popped.
    EXPECT_EQ(r.remaining(), Kestrel::kPacketBufferSize - 4);
}

TEST(BodyReader, NonFiniteFloatsFail) {
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()}) {
        std::uint32_t bits;
        // Copying the bytes keeps the exact bit pattern, which le32 then puts on the wire;
        // converting the value to an integer would not.
        std::memcpy(&bits, &bad, 4);
        auto msg = received(4137, le32(static_cast<std::int32_t>(bits)));
        battle::BodyReader r(msg);
        r.pop_protocol_id();
        EXPECT_THROW(r.pop_float(), Kestrel::PacketError);
    }
}

TEST(BodyReader, CountsAreBoundedByTheBody) {
    std::vector<std::uint8_t> fields = le32(1'000'000);
    for (int i = 0; i < 3 * 12; ++i)
        fields.push_back(0);  // three rows of 12 bytes
    fields.push_back(0);      // and a stray byte
    auto msg = received(4115, fields);
    battle::BodyReader r(msg);
    r.pop_protocol_id();
    const std::int32_t n = r.pop_int32();
    // Behind the count lie 3 * 12 + 1 = 37 bytes, enough for three whole rows, so the claimed
    // million shrinks to 3 and the stray byte adds no fourth.
    EXPECT_EQ(r.bounded_count(n, 12), 3);
    EXPECT_EQ(r.bounded_count(2, 12), 2);
    EXPECT_EQ(r.bounded_count(0, 12), 0);
    // A negative count becomes 0, so the result can serve directly as a loop limit or a size.
    EXPECT_EQ(r.bounded_count(-5, 12), 0);
    EXPECT_EQ(r.bounded_count(std::numeric_limits<std::int32_t>::min(), 12), 0);
}

}  // namespace
