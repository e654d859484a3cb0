#pragma once
// The rank server's replies, read from one received frame and checked whole before anything
// is applied.
//
// A received packet holds the whole 1024-byte buffer: the frame (int16 body length, body)
// and zeros after it. The reader stops at the end of the body its header gives, so the zeros
// are never taken for fields; a byte field needs one byte. A reply whose fields run past the
// body, or whose values lie outside what the game can hold, parses as failed: the session
// then applies nothing of it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "rank/protocol.hpp"

namespace rank {

// Reads the fields of one body in order. After the first read past the end every read
// fails and failed() stays true.
class ReplyReader {
  public:
    explicit ReplyReader(std::span<const std::uint8_t> body) : body_(body) {}

    std::optional<std::int16_t> i16();
    std::optional<std::uint8_t> u8();
    std::optional<std::int32_t> i32();
    // Malformed UTF-8 becomes U+FFFD.
    std::optional<std::string> str();

    bool failed() const { return failed_; }
    std::size_t remaining() const { return failed_ ? 0 : body_.size() - pos_; }

  private:
    bool take(std::size_t bytes);

    std::span<const std::uint8_t> body_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// Value ranges a reply must keep to.
inline constexpr std::int32_t kMaxLevel = 99;
inline constexpr std::int32_t kTrophyMask = 0xFFFFD;  // bit 0 and bits 2 to 19
inline constexpr std::int32_t kMinSkin = -1;
inline constexpr std::int32_t kMaxSkin = 14;
inline constexpr std::int32_t kMaxBoughtPoints = 61;
inline constexpr std::int32_t kMaxStrengthening = 22;

struct RankRow {
    std::string name;
    std::int32_t rating = 0;
    std::int32_t kills = 0;
    std::int32_t playcount = 0;
    std::int32_t level = 0;
    bool operator==(const RankRow&) const = default;
};

struct OwnRow {
    std::int32_t index = 0;  // 0-based
    RankRow row;
    bool operator==(const OwnRow&) const = default;
};

// The character of a device-code load, in wire order.
struct LoadedCharacter {
    std::int32_t sn = 0;
    std::int32_t lv = 0;
    std::int32_t iron = 0;
    std::int32_t gold = 0;
    std::int32_t trophy_point = 0;
    std::int32_t skin_index = 0;
    std::int32_t pstr = 0;
    std::int32_t phea = 0;
    std::int32_t pman = 0;
    std::int32_t pluk = 0;
    std::int32_t wstr = 0;
    std::int32_t whea = 0;
    std::int32_t wman = 0;
    std::int32_t wluk = 0;
    bool operator==(const LoadedCharacter&) const = default;
};

struct WeeklyReward {
    std::int32_t rank = 0;
    std::int32_t exp = 0;
    std::int32_t gold = 0;
    bool operator==(const WeeklyReward&) const = default;
};

struct SnReply {
    std::int32_t sn = 0;
};
struct CodeReply {
    std::int32_t code = 0;
};
// ok = 0: no character.
struct LoadReply {
    std::optional<LoadedCharacter> character;
};
// RANK_LIST_REQ (4) or RANK_NEAR_LIST_REQ (8).
struct ListReply {
    GameServer::PROTOCOL id = GameServer::PROTOCOL::RANK_LIST_REQ;
    std::optional<OwnRow> own;
    std::vector<RankRow> rows;
};
// ok other than 1: no reward.
struct RewardReply {
    std::optional<WeeklyReward> reward;
};
struct MyRankReply {
    std::int32_t index = 0;
};
struct BanReply {};
struct CouponReply {
    bool ok = false;
};

using Reply = std::variant<SnReply, CodeReply, LoadReply, ListReply, RewardReply, MyRankReply,
                           BanReply, CouponReply>;

struct ParsedReply {
    // The frame's id; -1 when the body cannot hold one.
    std::int16_t id = -1;
    // Empty when the id is none the client handles or the reply failed.
    std::optional<Reply> reply;
    // The id is one the client handles, but the reply was short or out of range.
    bool failed = false;
};

// Parses the reply in `buffer`, which starts with the frame's length header (bytes after the
// body are ignored). The rows of a list stop at the count it gives or where the body ends,
// whichever comes first; a negative count gives no rows.
ParsedReply parse_reply(std::span<const std::uint8_t> buffer);

}  // namespace rank
