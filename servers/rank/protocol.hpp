#pragma once
// The rank protocol as the stand-in rank server speaks it: message ids, the decoded form of
// every request, and the encoders of every reply. Kept apart from the client's code so that a
// wrong field on one side shows up against the other.
//
// Requests (client to server), after the int16 id; int = int32 little-endian:
//   0 FIRST_SN_REQ        int 0
//   1 SAVE_USER_REQ       int SN, LV, Iron, Gold, TrophyPoint, SkinIndex, PSTR, PHEA, PMAN, PLUK,
//                         int 1, WSTR, WHEA, WMAN, WLUK
//   2 LOAD_USER_REQ       int device code
//   3 END_GAME_REQ        int SN, string name, int rating, kills, level, gold, iron
//   4, 5, 7, 8, 10        int SN
// Replies (server to client):
//   0  int SN                 1  int device code
//   2  int ok; ok != 0: int SN, LV, Iron, Gold, TrophyPoint, SkinIndex, PSTR, PHEA, PMAN, PLUK,
//      WSTR, WHEA, WMAN, WLUK
//   4, 8  byte hasMe; hasMe = 1: int myIndex, row; then int n and n rows
//         (row: string name, int rating, kills, playcount, level)
//   5  byte ok; ok = 1: int rank, exp, gold
//   7  int myIndex (0-based, -1 when not ranked)
//   9  no fields              10  byte ok

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rank_server {

using Frame = std::vector<std::uint8_t>;

enum class PROTOCOL : std::int16_t {
    FIRST_SN_REQ = 0,
    SAVE_USER_REQ = 1,
    LOAD_USER_REQ = 2,
    END_GAME_REQ = 3,
    RANK_LIST_REQ = 4,
    REWARD_REQ = 5,
    PING_REQ = 6,
    MY_RANK_REQ = 7,
    RANK_NEAR_LIST_REQ = 8,
    SN_USER_BAN = 9,
    COUPON_REQ = 10,
    END = 11,
};

// The enumerator's name, or "UNKNOWN" for an id outside the protocol.
std::string_view protocol_name(std::int16_t id);

// The character a device-code save carries, in wire order (the SN travels beside it).
struct Character {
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
    bool operator==(const Character&) const = default;
};

struct CharacterField {
    const char* key;  // the stored key the client reads the value from
    std::int32_t Character::*member;
};

// Every value of a character in wire order. A save request carries a constant 1 between the
// first `kSaveValuesBeforeConstant` of them and the rest.
inline constexpr std::array<CharacterField, 13> kCharacterFields = {{
    {"LV", &Character::lv},
    {"Iron", &Character::iron},
    {"Gold", &Character::gold},
    {"TrophyPoint", &Character::trophy_point},
    {"SkinIndex", &Character::skin_index},
    {"PSTR", &Character::pstr},
    {"PHEA", &Character::phea},
    {"PMAN", &Character::pman},
    {"PLUK", &Character::pluk},
    {"WSTR", &Character::wstr},
    {"WHEA", &Character::whea},
    {"WMAN", &Character::wman},
    {"WLUK", &Character::wluk},
}};
inline constexpr std::size_t kSaveValuesBeforeConstant = 9;
inline constexpr std::int32_t kSaveConstant = 1;

struct FirstSnRequest {
    std::int32_t zero = 0;
};
struct SaveUserRequest {
    std::int32_t sn = 0;
    Character character;
};
struct LoadUserRequest {
    std::int32_t code = 0;
};
// END_GAME_REQ: one finished match.
struct MatchReport {
    std::int32_t sn = 0;
    std::string name;
    std::int32_t rating = 0;
    std::int32_t kills = 0;
    std::int32_t level = 0;
    std::int32_t gold = 0;
    std::int32_t iron = 0;
};
// The requests that carry nothing but the SN: 4, 5, 7, 8 and 10.
struct SnRequest {
    PROTOCOL id = PROTOCOL::RANK_LIST_REQ;
    std::int32_t sn = 0;
};
// PING_REQ: part of the protocol but unused; whatever it carries is taken and not answered.
struct PingRequest {
    std::size_t bytes = 0;
};

using Request = std::variant<FirstSnRequest, SaveUserRequest, LoadUserRequest, MatchReport,
                             SnRequest, PingRequest>;

// One decoded body: the request, or why it is malformed (then `request` is empty).
struct Decoded {
    std::optional<Request> request;
    std::string error;
};

// Decodes one body (int16 id and fields). The fields must fill the body exactly: a short
// body, a string count outside the body, extra bytes, a wrong constant or an id that is no
// request are malformed.
Decoded decode_request(std::span<const std::uint8_t> body);

PROTOCOL request_id(const Request& request);
// The SN a request acts for (0 for those that carry none).
std::int32_t request_sn(const Request& request);

// One line naming the request and its fields, e.g. `7 MY_RANK_REQ sn=12`; a string field is
// quoted with its control characters, quotes and backslashes escaped.
std::string record_line(const Request& request);

// One row of a ranking list.
struct RankRow {
    std::string name;
    std::int64_t rating = 0;
    std::int64_t kills = 0;
    std::int64_t games = 0;
    std::int64_t level = 0;
    bool operator==(const RankRow&) const = default;
};

struct Standing {
    std::int64_t index = 0;  // 0-based place in the week's ranking
    RankRow row;
    bool operator==(const Standing&) const = default;
};

// A top or near list: the asking player's own row when ranked, then the rows in the order
// they are to be sent.
struct RankList {
    std::optional<Standing> own;
    std::vector<RankRow> rows;
};

struct Reward {
    std::int32_t rank = 0;  // 1-based
    std::int32_t exp = 0;
    std::int32_t gold = 0;
    bool operator==(const Reward&) const = default;
};

struct LoadedSave {
    std::int32_t sn = 0;
    Character character;
    bool operator==(const LoadedSave&) const = default;
};

// Names in list rows are cut to this many bytes (at a character boundary), so that a long
// name cannot crowd the other rows out of the frame.
inline constexpr std::size_t kMaxRowNameBytes = 48;

// Numbers from the database in the int32 fields of a reply, saturated at the int32 range.
std::int32_t saturate_i32(std::int64_t value);

// Reply encoders: each returns one whole frame (length, id, fields) of at most 1024 bytes.
Frame sn_reply(std::int32_t sn);
Frame code_reply(std::int32_t code);
Frame load_reply(const std::optional<LoadedSave>& save);
// RANK_LIST_REQ or RANK_NEAR_LIST_REQ. Rows that do not fit the frame are left off the end
// and the row count says how many were sent.
Frame list_reply(PROTOCOL id, const RankList& list);
Frame reward_reply(const std::optional<Reward>& reward);
Frame my_rank_reply(std::int64_t index);
Frame ban_reply();
Frame coupon_reply(bool ok);

}  // namespace rank_server
