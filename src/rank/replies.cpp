#include "rank/replies.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "net/packet.hpp"

namespace rank {

using GameServer::PROTOCOL;

bool ReplyReader::take(std::size_t bytes) {
    if (failed_ || body_.size() - pos_ < bytes) {
        failed_ = true;
        return false;
    }
    return true;
}

std::optional<std::int16_t> ReplyReader::i16() {
    if (!take(2))
        return std::nullopt;
    const auto v = static_cast<std::uint16_t>(body_[pos_] | (body_[pos_ + 1] << 8));
    pos_ += 2;
    return static_cast<std::int16_t>(v);
}

std::optional<std::uint8_t> ReplyReader::u8() {
    if (!take(1))
        return std::nullopt;
    return body_[pos_++];
}

std::optional<std::int32_t> ReplyReader::i32() {
    if (!take(4))
        return std::nullopt;
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(body_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return static_cast<std::int32_t>(v);
}

std::optional<std::string> ReplyReader::str() {
    const auto count = i16();
    if (!count || *count < 0 || !take(static_cast<std::size_t>(*count))) {
        failed_ = true;
        return std::nullopt;
    }
    const auto* start = reinterpret_cast<const char*>(body_.data() + pos_);
    pos_ += static_cast<std::size_t>(*count);
    return Kestrel::sanitize_utf8(std::string_view(start, static_cast<std::size_t>(*count)));
}

namespace {

bool within(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    return v >= lo && v <= hi;
}

// A rank index from the server: shown as index + 1, which must fit an int.
bool shown_index_fits(std::int32_t index) {
    return index < std::numeric_limits<std::int32_t>::max();
}

std::optional<RankRow> read_row(ReplyReader& in) {
    auto name = in.str();
    auto rating = in.i32();
    auto kills = in.i32();
    auto playcount = in.i32();
    auto level = in.i32();
    if (in.failed())
        return std::nullopt;
    return RankRow{std::move(*name), *rating, *kills, *playcount, *level};
}

std::optional<Reply> parse_load(ReplyReader& in) {
    const auto ok = in.i32();
    if (!ok)
        return std::nullopt;
    if (*ok == 0)
        return LoadReply{};
    std::array<std::int32_t, 14> v{};
    for (std::int32_t& field : v) {
        const auto x = in.i32();
        if (!x)
            return std::nullopt;
        field = *x;
    }
    const LoadedCharacter c{v[0], v[1], v[2], v[3],  v[4],  v[5],  v[6],
                            v[7], v[8], v[9], v[10], v[11], v[12], v[13]};
    // Bought points are values 6 to 9, strengthening levels 10 to 13.
    const auto bought = v.begin() + 6;
    const auto strengthened = v.begin() + 10;
    const bool bought_ok = std::all_of(
        bought, strengthened, [](std::int32_t p) { return within(p, 0, kMaxBoughtPoints); });
    const bool strengthened_ok = std::all_of(
        strengthened, v.end(), [](std::int32_t w) { return within(w, 0, kMaxStrengthening); });
    const bool valid = c.sn > 0 && within(c.lv, 0, kMaxLevel) && c.iron >= 0 && c.gold >= 0 &&
                       (c.trophy_point & ~kTrophyMask) == 0 &&
                       within(c.skin_index, kMinSkin, kMaxSkin) && bought_ok && strengthened_ok;
    if (!valid)
        return std::nullopt;
    return LoadReply{c};
}

std::optional<Reply> parse_list(PROTOCOL id, ReplyReader& in) {
    ListReply out;
    out.id = id;
    const auto has_me = in.u8();
    if (!has_me)
        return std::nullopt;
    if (*has_me == 1) {
        const auto index = in.i32();
        auto row = read_row(in);
        if (!index || !row || !shown_index_fits(*index))
            return std::nullopt;
        out.own = OwnRow{*index, std::move(*row)};
    }
    const auto n = in.i32();
    if (!n)
        return std::nullopt;
    // A count beyond what the body holds stops where the body ends.
    for (std::int32_t i = 0; i < *n && in.remaining() > 0; ++i) {
        auto row = read_row(in);
        if (!row)
            return std::nullopt;
        out.rows.push_back(std::move(*row));
    }
    return out;
}

std::optional<Reply> parse_reward(ReplyReader& in) {
    const auto ok = in.u8();
    if (!ok)
        return std::nullopt;
    if (*ok != 1)
        return RewardReply{};
    const auto rank = in.i32();
    const auto exp = in.i32();
    const auto gold = in.i32();
    if (in.failed() || *exp < 0 || *gold < 0)
        return std::nullopt;
    return RewardReply{WeeklyReward{*rank, *exp, *gold}};
}

std::optional<Reply> parse_body(PROTOCOL id, ReplyReader& in) {
    switch (id) {
        case PROTOCOL::FIRST_SN_REQ: {
            const auto sn = in.i32();
            if (!sn || *sn <= 0)
                return std::nullopt;
            return SnReply{*sn};
        }
        case PROTOCOL::SAVE_USER_REQ: {
            const auto code = in.i32();
            if (!code)
                return std::nullopt;
            return CodeReply{*code};
        }
        case PROTOCOL::LOAD_USER_REQ:
            return parse_load(in);
        case PROTOCOL::RANK_LIST_REQ:
        case PROTOCOL::RANK_NEAR_LIST_REQ:
            return parse_list(id, in);
        case PROTOCOL::REWARD_REQ:
            return parse_reward(in);
        case PROTOCOL::MY_RANK_REQ: {
            const auto index = in.i32();
            if (!index || !shown_index_fits(*index))
                return std::nullopt;
            return MyRankReply{*index};
        }
        case PROTOCOL::SN_USER_BAN:
            return BanReply{};
        case PROTOCOL::COUPON_REQ: {
            const auto ok = in.u8();
            if (!ok)
                return std::nullopt;
            return CouponReply{*ok != 0};
        }
        default:
            return std::nullopt;
    }
}

bool handled(std::int16_t id) {
    switch (static_cast<PROTOCOL>(id)) {
        case PROTOCOL::FIRST_SN_REQ:
        case PROTOCOL::SAVE_USER_REQ:
        case PROTOCOL::LOAD_USER_REQ:
        case PROTOCOL::RANK_LIST_REQ:
        case PROTOCOL::REWARD_REQ:
        case PROTOCOL::MY_RANK_REQ:
        case PROTOCOL::RANK_NEAR_LIST_REQ:
        case PROTOCOL::SN_USER_BAN:
        case PROTOCOL::COUPON_REQ:
            return true;
        default:
            return false;
    }
}

}  // namespace

ParsedReply parse_reply(std::span<const std::uint8_t> buffer) {
    ParsedReply out;
    if (buffer.size() < 2)
        return out;
    const auto length =
        static_cast<std::int16_t>(static_cast<std::uint16_t>(buffer[0] | (buffer[1] << 8)));
    if (length < 2 || static_cast<std::size_t>(length) > buffer.size() - 2 ||
        length > Kestrel::kMaxBodyLength)
        return out;
    ReplyReader in(buffer.subspan(2, static_cast<std::size_t>(length)));
    out.id = *in.i16();
    if (!handled(out.id))
        return out;
    out.reply = parse_body(static_cast<PROTOCOL>(out.id), in);
    out.failed = !out.reply.has_value();
    return out;
}

}  // namespace rank
