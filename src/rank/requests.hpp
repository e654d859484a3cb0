#pragma once
// The rank server's requests as pooled packets, field by field (rank/protocol.hpp).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/packet.hpp"
#include "rank/protocol.hpp"

namespace rank {

// The 15 ints of SAVE_USER_REQ: SN, LV, Iron, Gold, TrophyPoint, SkinIndex, PSTR,
// PHEA, PMAN, PLUK, the constant 1, WSTR, WHEA, WMAN, WLUK.
using SaveValues = std::array<std::int32_t, 15>;
inline constexpr std::int32_t kSaveConstant = 1;

struct MatchReport {
    std::int32_t sn = 0;
    std::string name;
    std::int32_t rating = 0;
    std::int32_t kills = 0;
    std::int32_t level = 0;
    std::int32_t gold = 0;
    std::int32_t iron = 0;
};

// Room for the name in END_GAME_REQ: one frame less the length, id, string count and the
// six ints.
inline constexpr std::size_t kReportNameRoom =
    static_cast<std::size_t>(Kestrel::kPacketBufferSize) - 2 - 2 - 2 - 6 * 4;

// The name as it goes on the wire: malformed UTF-8 replaced, then cut at a character
// boundary to at most `max_bytes` bytes.
std::string fit_name(std::string_view name, std::size_t max_bytes = kReportNameRoom);

Kestrel::PooledPacket first_sn_request();
Kestrel::PooledPacket save_user_request(const SaveValues& values);
Kestrel::PooledPacket load_user_request(std::int32_t code);
Kestrel::PooledPacket end_game_request(const MatchReport& report);
// RANK_LIST_REQ, REWARD_REQ, MY_RANK_REQ, RANK_NEAR_LIST_REQ or COUPON_REQ.
Kestrel::PooledPacket sn_request(GameServer::PROTOCOL id, std::int32_t sn);

}  // namespace rank
