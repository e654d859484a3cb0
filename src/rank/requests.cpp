/*
 * Builds each request by taking a pooled packet for its protocol id and pushing the fields in wire
 * order, so the order of the pushes is the message layout. The finished packet is returned unsent.
 * fit_name bounds the one text field, the name in the match report.
 */
#include "rank/requests.hpp"

namespace rank {

using GameServer::PROTOCOL;

std::string fit_name(std::string_view name, std::size_t max_bytes) {
    std::string fitted = Kestrel::sanitize_utf8(name);
    if (fitted.size() <= max_bytes)
        return fitted;
    // The text is longer than the limit here, so fitted[cut] exists. With a limit of 4 and "abc"
    // followed by a two-byte character, index 4 holds a continuation byte, cut drops to 3 and
    // "abc" remains.
    std::size_t cut = max_bytes;
    // Back to the first byte of the character that would be split.
    while (cut > 0 && (static_cast<unsigned char>(fitted[cut]) & 0xC0) == 0x80)
        --cut;
    fitted.resize(cut);
    return fitted;
}

Kestrel::PooledPacket first_sn_request() {
    Kestrel::PooledPacket p = Kestrel::CPacket::create(GameServer::id(PROTOCOL::FIRST_SN_REQ));
    p->push(std::int32_t{0});
    return p;
}

Kestrel::PooledPacket save_user_request(const SaveValues& values) {
    Kestrel::PooledPacket p = Kestrel::CPacket::create(GameServer::id(PROTOCOL::SAVE_USER_REQ));
    for (const std::int32_t v : values)
        p->push(v);
    return p;
}

Kestrel::PooledPacket load_user_request(std::int32_t code) {
    Kestrel::PooledPacket p = Kestrel::CPacket::create(GameServer::id(PROTOCOL::LOAD_USER_REQ));
    p->push(code);
    return p;
}

Kestrel::PooledPacket end_game_request(const MatchReport& report) {
    Kestrel::PooledPacket p = Kestrel::CPacket::create(GameServer::id(PROTOCOL::END_GAME_REQ));
    p->push(report.sn);
    p->push(fit_name(report.name));
    p->push(report.rating);
    p->push(report.kills);
    p->push(report.level);
    p->push(report.gold);
    p->push(report.iron);
    return p;
}

Kestrel::PooledPacket sn_request(PROTOCOL id, std::int32_t sn) {
    Kestrel::PooledPacket p = Kestrel::CPacket::create(GameServer::id(id));
    p->push(sn);
    return p;
}

}  // namespace rank
