/*
 * Turns request bodies into typed values and reply values into frames, keeping no state between
 * calls. decode_request reads the id, picks a case and pulls the fields through one FrameReader,
 * then checks once, after the switch, that they filled the body exactly. request_id and request_sn
 * map a decoded value back to its id and account, and record_line builds on the former. The reply
 * encoders write in the order the client reads, and both directions take character values from
 * kCharacterFields, so its order is the wire order.
 */
#include "servers/rank/protocol.hpp"

#include <fmt/format.h>

#include <limits>

#include "servers/wire/frame.hpp"

namespace rank_server {

using server_wire::FrameReader;
using server_wire::FrameWriter;

namespace {

// Indexed by message id, so the order must follow the enumerators of PROTOCOL; a name out of place
// would mislabel log and record lines.
constexpr std::array<std::string_view, 12> kNames = {
    "FIRST_SN_REQ",       "SAVE_USER_REQ", "LOAD_USER_REQ", "END_GAME_REQ",
    "RANK_LIST_REQ",      "REWARD_REQ",    "PING_REQ",      "MY_RANK_REQ",
    "RANK_NEAR_LIST_REQ", "SN_USER_BAN",   "COUPON_REQ",    "END",
};

constexpr std::int16_t id_of(PROTOCOL p) {
    return static_cast<std::int16_t>(p);
}

// Reads the int fields of a character in wire order; the save request's constant is read
// between them when `constant` is given.
bool read_character(FrameReader& r, Character& c, std::optional<std::int32_t>* constant) {
    for (std::size_t i = 0; i < kCharacterFields.size(); ++i) {
        // With 9 values before the constant, it is read after PLUK (index 8) and before WSTR
        // (index 9).
        if (constant != nullptr && i == kSaveValuesBeforeConstant)
            *constant = r.i32();
        auto v = r.i32();
        // Stopping here returns false, which makes the caller skip its check of the constant and
        // report the short body instead.
        if (!v)
            return false;
        c.*kCharacterFields[i].member = *v;
    }
    return !r.failed();
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        // Plain char may be signed: without the cast a UTF-8 byte such as 0xC3 would be negative,
        // pass the test for control characters and be escaped.
        const auto u = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (u < 0x20 || u == 0x7F) {
            // A newline becomes \x0a, which keeps a record on one line whatever the name holds.
            out += fmt::format("\\x{:02x}", u);
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

Decoded malformed(std::string why) {
    return Decoded{std::nullopt, std::move(why)};
}

// Bytes a row takes on the wire once its name is cut.
std::size_t row_bytes(const RankRow& row) {
    // Two bytes of string length, the cut name and four int32 fields: a 5-byte name gives 2 + 5 +
    // 16 = 23, and the longest row is 66. It must stay in step with write_row, because list_reply
    // budgets the frame with it.
    return 2 + server_wire::utf8_prefix(row.name, kMaxRowNameBytes).size() + 4 * 4;
}

void write_row(FrameWriter& w, const RankRow& row) {
    w.str(server_wire::utf8_prefix(row.name, kMaxRowNameBytes))
        .i32(saturate_i32(row.rating))
        .i32(saturate_i32(row.kills))
        .i32(saturate_i32(row.games))
        .i32(saturate_i32(row.level));
}

}  // namespace

std::string_view protocol_name(std::int16_t id) {
    // Ids 0 to 11 have a name, so 11 gives "END", while -1 and 12 give "UNKNOWN".
    if (id < 0 || static_cast<std::size_t>(id) >= kNames.size())
        return "UNKNOWN";
    return kNames[static_cast<std::size_t>(id)];
}

Decoded decode_request(std::span<const std::uint8_t> body) {
    FrameReader r(body);
    const auto id = r.i16();
    if (!id)
        return malformed("a body without its id");
    const auto name = protocol_name(*id);
    Request request;
    // The enum has a fixed underlying type, so casting an arbitrary int16 is well defined and an
    // unknown id lands in the default case.
    switch (static_cast<PROTOCOL>(*id)) {
        case PROTOCOL::FIRST_SN_REQ:
            // The 0 put in place of a missing field, here and in the cases below, does not reach
            // the caller: the failed() check after the switch rejects the body.
            request = FirstSnRequest{r.i32().value_or(0)};
            break;
        case PROTOCOL::SAVE_USER_REQ: {
            SaveUserRequest save;
            save.sn = r.i32().value_or(0);
            std::optional<std::int32_t> constant;
            // The constant is judged only once the whole character was read. The comparison is
            // between an optional and a value, so an empty optional would count as different.
            if (read_character(r, save.character, &constant) && constant != kSaveConstant) {
                return malformed(fmt::format("{}: the constant field is {}, not {}", name,
                                             constant.value_or(0), kSaveConstant));
            }
            request = save;
            break;
        }
        case PROTOCOL::LOAD_USER_REQ:
            request = LoadUserRequest{r.i32().value_or(0)};
            break;
        case PROTOCOL::END_GAME_REQ: {
            MatchReport report;
            report.sn = r.i32().value_or(0);
            report.name = r.str().value_or(std::string());
            report.rating = r.i32().value_or(0);
            report.kills = r.i32().value_or(0);
            report.level = r.i32().value_or(0);
            report.gold = r.i32().value_or(0);
            report.iron = r.i32().value_or(0);
            request = std::move(report);
            break;
        }
        case PROTOCOL::RANK_LIST_REQ:
        case PROTOCOL::REWARD_REQ:
        case PROTOCOL::MY_RANK_REQ:
        case PROTOCOL::RANK_NEAR_LIST_REQ:
        case PROTOCOL::COUPON_REQ:
            request = SnRequest{static_cast<PROTOCOL>(*id), r.i32().value_or(0)};
            break;
        case PROTOCOL::PING_REQ:
            // Returns early because the payload is counted but not read; the check for leftover
            // bytes below would otherwise refuse a ping that carries some.
            return Decoded{PingRequest{r.remaining()}, {}};
        // SN_USER_BAN and END end up here as well as ids outside the enum: they have names but are
        // not requests.
        default:
            return malformed(fmt::format("id {} ({}) is no request", *id, name));
    }
    // Tested before the leftover check, so a body that ends inside a field is reported as too
    // short.
    if (r.failed())
        return malformed(
            fmt::format("{}: a field runs past the end of its {}-byte body", name, body.size()));
    // A RANK_LIST_REQ body of 10 bytes has 2 for the id and 4 for the SN, so it is refused with 4
    // bytes left.
    if (r.remaining() != 0)
        return malformed(fmt::format("{}: {} bytes after the last field", name, r.remaining()));
    return Decoded{std::move(request), {}};
}

// SnRequest stands for five ids and therefore carries its own. The visitor has one overload per
// alternative, so adding a type to Request fails to compile until it is handled here.
PROTOCOL request_id(const Request& request) {
    struct Visitor {
        PROTOCOL operator()(const FirstSnRequest&) const { return PROTOCOL::FIRST_SN_REQ; }
        PROTOCOL operator()(const SaveUserRequest&) const { return PROTOCOL::SAVE_USER_REQ; }
        PROTOCOL operator()(const LoadUserRequest&) const { return PROTOCOL::LOAD_USER_REQ; }
        PROTOCOL operator()(const MatchReport&) const { return PROTOCOL::END_GAME_REQ; }
        PROTOCOL operator()(const SnRequest& r) const { return r.id; }
        PROTOCOL operator()(const PingRequest&) const { return PROTOCOL::PING_REQ; }
    };
    return std::visit(Visitor{}, request);
}

std::int32_t request_sn(const Request& request) {
    struct Visitor {
        std::int32_t operator()(const SaveUserRequest& r) const { return r.sn; }
        std::int32_t operator()(const MatchReport& r) const { return r.sn; }
        std::int32_t operator()(const SnRequest& r) const { return r.sn; }
        std::int32_t operator()(const FirstSnRequest&) const { return 0; }
        // The device code is not an SN; the account is known only after the save has been looked
        // up.
        std::int32_t operator()(const LoadUserRequest&) const { return 0; }
        std::int32_t operator()(const PingRequest&) const { return 0; }
    };
    return std::visit(Visitor{}, request);
}

std::string record_line(const Request& request) {
    const auto id = id_of(request_id(request));
    std::string line = fmt::format("{} {}", id, protocol_name(id));
    struct Visitor {
        std::string& out;
        void operator()(const FirstSnRequest& r) const { out += fmt::format(" zero={}", r.zero); }
        void operator()(const SaveUserRequest& r) const {
            out += fmt::format(" sn={}", r.sn);
            for (const auto& f : kCharacterFields)
                out += fmt::format(" {}={}", f.key, r.character.*f.member);
        }
        void operator()(const LoadUserRequest& r) const { out += fmt::format(" code={}", r.code); }
        void operator()(const MatchReport& r) const {
            out += fmt::format(" sn={} name={} rating={} kills={} level={} gold={} iron={}", r.sn,
                               quoted(r.name), r.rating, r.kills, r.level, r.gold, r.iron);
        }
        void operator()(const SnRequest& r) const { out += fmt::format(" sn={}", r.sn); }
        void operator()(const PingRequest& r) const { out += fmt::format(" bytes={}", r.bytes); }
    };
    std::visit(Visitor{line}, request);
    return line;
}

// Clamps while still in 64 bits and narrows last, so 3000000000 becomes 2147483647 instead of
// wrapping to a negative number.
std::int32_t saturate_i32(std::int64_t value) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value < lo ? lo : value > hi ? hi : value);
}

Frame sn_reply(std::int32_t sn) {
    return FrameWriter(id_of(PROTOCOL::FIRST_SN_REQ)).i32(sn).finish();
}

Frame code_reply(std::int32_t code) {
    return FrameWriter(id_of(PROTOCOL::SAVE_USER_REQ)).i32(code).finish();
}

Frame load_reply(const std::optional<LoadedSave>& save) {
    FrameWriter w(id_of(PROTOCOL::LOAD_USER_REQ));
    // With no save the flag is the whole reply; no SN or character follows it.
    if (!save)
        return w.i32(0).finish();
    w.i32(1).i32(save->sn);
    // Unlike the save request, the reply has no constant between PLUK and WSTR.
    for (const auto& f : kCharacterFields)
        w.i32(save->character.*f.member);
    return w.finish();
}

// The row count precedes the rows on the wire, so the number that fits is worked out before any
// listed row is written. The player's own row goes first and takes its space from the same frame.
Frame list_reply(PROTOCOL id, const RankList& list) {
    FrameWriter w(id_of(id));
    const bool has_me = list.own.has_value();
    w.u8(has_me ? 1 : 0);
    if (has_me) {
        w.i32(saturate_i32(list.own->index));
        write_row(w, list.own->row);
    }
    // Room left after the row count.
    std::size_t room = w.room() >= 4 ? w.room() - 4 : 0;
    std::size_t n = 0;
    // Stops at the first row that does not fit, even if a later one is shorter, so the rows sent
    // are an unbroken start of the list. With 100 bytes of room and rows of 40, two fit and n is
    // 2.
    while (n < list.rows.size() && row_bytes(list.rows[n]) <= room) {
        room -= row_bytes(list.rows[n]);
        ++n;
    }
    w.i32(static_cast<std::int32_t>(n));
    for (std::size_t i = 0; i < n; ++i)
        write_row(w, list.rows[i]);
    return w.finish();
}

Frame reward_reply(const std::optional<Reward>& reward) {
    FrameWriter w(id_of(PROTOCOL::REWARD_REQ));
    if (!reward)
        return w.u8(0).finish();
    return w.u8(1).i32(reward->rank).i32(reward->exp).i32(reward->gold).finish();
}

// The -1 of an unranked player passes through saturation unchanged.
Frame my_rank_reply(std::int64_t index) {
    return FrameWriter(id_of(PROTOCOL::MY_RANK_REQ)).i32(saturate_i32(index)).finish();
}

Frame ban_reply() {
    return FrameWriter(id_of(PROTOCOL::SN_USER_BAN)).finish();
}

Frame coupon_reply(bool ok) {
    return FrameWriter(id_of(PROTOCOL::COUPON_REQ)).u8(ok ? 1 : 0).finish();
}

}  // namespace rank_server
