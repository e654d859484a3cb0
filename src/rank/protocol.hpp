#pragma once
// The rank server's message ids. A request and its reply carry the same id; the server alone
// sends SN_USER_BAN, and END is an end marker that never travels.
//
// Frame: int16 body length, int16 id, then the fields; int = int32 little-endian, byte = one
// unsigned byte, string = int16 byte count and that many UTF-8 bytes.
//
// Requests (client to server):
//   0 FIRST_SN_REQ        int 0
//   1 SAVE_USER_REQ       int SN, LV, Iron, Gold, TrophyPoint, SkinIndex, PSTR, PHEA, PMAN,
//                         PLUK, int 1, WSTR, WHEA, WMAN, WLUK
//   2 LOAD_USER_REQ       int device code
//   3 END_GAME_REQ        int SN, string name, int rating, kills, level, gold, iron
//   4, 5, 7, 8, 10        int SN
// Replies (server to client):
//   0 int SN     1 int device code
//   2 int ok; ok != 0: int SN, LV, Iron, Gold, TrophyPoint, SkinIndex, PSTR, PHEA, PMAN, PLUK,
//     WSTR, WHEA, WMAN, WLUK
//   4, 8 byte hasMe; hasMe = 1: int myIndex, row; then int n and n rows
//        (row: string name, int rating, kills, playcount, level)
//   5 byte ok; ok = 1: int rank, exp, gold
//   7 int myIndex (0-based)     9 no fields     10 byte ok

#include <cstdint>

namespace GameServer {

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

constexpr std::int16_t id(PROTOCOL p) {
    return static_cast<std::int16_t>(p);
}

}  // namespace GameServer
