/*
 * Turns each client request into one pooled packet and passes it to the connection manager.
 * Builders with a fixed set of fields go through build_and_send(), while the two that write a
 * variable number of values call send_built() directly; both ways meet in send_built(), which
 * handles a missing manager and a packet error. The order and the integer types of the arguments
 * decide the layout on the wire, so changing either changes the message.
 */
#include "protocol/packet_sender.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/log.hpp"
#include "net/network_manager.hpp"
#include "net/packet.hpp"
#include "protocol/protocol.hpp"
#include "protocol/word_filter.hpp"

namespace protocol {

using IronmereGameServer::PROTOCOL;

namespace {

// Takes a packet, lets `fill` push the fields and hands the packet to the manager. A field
// that does not fit abandons the packet (it returns to the pool unsent).
template <class Fill>
void send_built(PROTOCOL id, Fill&& fill) {
    // Looked up anew for each message, because the manager may have been replaced or destroyed
    // since the last one.
    Kestrel::CNetworkManager* manager = CPacketSender::network_manager().get();
    if (manager == nullptr)
        return;
    try {
        Kestrel::PooledPacket packet = Kestrel::CPacket::create(IronmereGameServer::id(id));
        fill(*packet);
        // A throw from fill() skips this line, so a half-filled packet is never sent. The move
        // gives the packet to the manager.
        manager->send(std::move(packet));
    } catch (const Kestrel::PacketError& e) {
        // The error ends here: callers get no result and cannot tell that the message was dropped.
        engine::log_error(
            fmt::format("message {} not sent: {}", IronmereGameServer::id(id), e.what()));
    }
}

template <class... Fields>
void build_and_send(PROTOCOL id, const Fields&... fields) {
    // The comma fold pushes the fields from left to right, each with its own type. With no fields
    // it expands to nothing, and the packet carries no body fields.
    send_built(id, [&](Kestrel::CPacket& packet) { (packet.push(fields), ...); });
}

// The last byte at which a UTF-8 character starts, at or before `at`.
std::size_t character_start(std::string_view text, std::size_t at) {
    // UTF-8 continuation bytes have the form 10xxxxxx, and the loop steps back over them. For the
    // bytes 61 C3 A9 and `at` = 2, A9 masks to 0x80, so the result is 1 and the two-byte character
    // is dropped whole. `at` must be a valid index into `text`.
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

}  // namespace

// One handle for the whole process, kept by the connection managers themselves: each writes
// itself there when it wakes and when it rebuilds its client service.
engine::Ref<Kestrel::CNetworkManager>& CPacketSender::network_manager() {
    return Kestrel::CNetworkManager::packet_builders_target();
}

bool CPacketSender::isNetManager() {
    return static_cast<bool>(network_manager());
}

void CPacketSender::DisConnect() {
    if (Kestrel::CNetworkManager* manager = network_manager().get())
        manager->Disconnect();
}

std::string CPacketSender::CheckList(std::string_view msg) {
    return apply_replacements(msg, word_filter_table());
}

std::string CPacketSender::FitText(std::string_view text, std::size_t max_bytes) {
    // Filtering and UTF-8 repair can both change the length, so they come before the size is
    // measured.
    std::string fitted = Kestrel::sanitize_utf8(CheckList(text));
    if (fitted.size() > max_bytes) {
        // The byte at max_bytes is the first that does not fit, and it exists because the text is
        // longer than that. If it starts a character, the cut falls exactly there; otherwise the
        // split character goes too.
        std::size_t cut = character_start(fitted, max_bytes);
        engine::log_info(
            fmt::format("text of {} bytes cut to {} bytes to fit one message", fitted.size(), cut));
        fitted.resize(cut);
    }
    return fitted;
}

void CPacketSender::PROGRAM_VER_REQ_SEND() {
    // VERSION serves here as a field value, not as the message's id: the body is the int16 4102.
    build_and_send(PROTOCOL::PROGRAM_VER_REQ, IronmereGameServer::id(PROTOCOL::VERSION));
}

void CPacketSender::CREATE_ROOM_REQ_SEND(std::string_view _msg, std::int32_t maxUser) {
    // send_built() checks for a manager too, but the text argument would be filtered before that
    // check; returning here avoids the work and a log line about a cut for a message that is not
    // sent.
    if (!isNetManager())
        return;
    // The 4 is the size of maxUser, which leaves 1024 - 6 - 4 = 1014 bytes for the text. A field
    // added to this message must be added to that number as well.
    build_and_send(PROTOCOL::CREATE_ROOM_REQ, FitText(_msg, TextRoom(4)), maxUser);
}

void CPacketSender::ROOM_LIST_REQ_SEND() {
    build_and_send(PROTOCOL::ROOM_LIST_REQ);
}

void CPacketSender::ROOM_EXIT_REQ_SEND() {
    build_and_send(PROTOCOL::ROOM_EXIT_REQ);
}

void CPacketSender::ROOM_CONNECT_REQ_SEND(std::int32_t _roomNum) {
    build_and_send(PROTOCOL::ROOM_CONNECT_REQ, _roomNum);
}

void CPacketSender::CHAT_MSG_REQ_SEND(std::string_view _msg) {
    if (!isNetManager())
        return;
    build_and_send(PROTOCOL::CHAT_MSG_REQ, FitText(_msg, TextRoom(0)));
}

void CPacketSender::MOVING_USER_REQ_SEND(std::int32_t SN, engine::Vector3 pos) {
    build_and_send(PROTOCOL::MOVING_USER_REQ, SN, pos.x, pos.z);
}

void CPacketSender::RESPAWN_REQ_SEND(std::int32_t SN, engine::Vector3 pos) {
    build_and_send(PROTOCOL::RESPAWN_REQ, SN, pos.x, pos.z);
}

void CPacketSender::ID_CHANGE_REQ_SEND(std::string_view name, std::int32_t level) {
    if (!isNetManager())
        return;
    build_and_send(PROTOCOL::ID_CHANGE_REQ, FitText(name, TextRoom(4)), level);
}

void CPacketSender::LEVEL_UP_REQ_SEND(std::int32_t level) {
    build_and_send(PROTOCOL::LEVEL_UP_REQ, level);
}

void CPacketSender::HEART_SEND_REQ_SEND(std::int32_t SN) {
    build_and_send(PROTOCOL::HEART_SEND_REQ, SN);
}

void CPacketSender::ATTACKSTART_REQ_SEND(std::int32_t SN) {
    build_and_send(PROTOCOL::ATTACKSTART_REQ, SN);
}

void CPacketSender::SETHP_REQ_SEND(std::int32_t Sn) {
    build_and_send(PROTOCOL::SETHP_REQ, Sn);
}

void CPacketSender::SETHP_SKILL_REQ_SEND(std::int32_t Sn) {
    build_and_send(PROTOCOL::SETHP_SKILL_REQ, Sn);
}

void CPacketSender::SETHP_ARRAY_REQ_SEND(std::int32_t Sn) {
    // Shares its id with the list overload below but writes the bare SN, with no count in front.
    build_and_send(PROTOCOL::SETHP_ARRAY_REQ, Sn);
}

void CPacketSender::SETHP_ARRAY_REQ_SEND(std::span<const std::int32_t> Sns) {
    // After the length, the id and the count.
    constexpr std::size_t kMaxSns = (static_cast<std::size_t>(Kestrel::kPacketBufferSize) - 8) / 4;
    // With a 1024-byte buffer the limit is (1024 - 8) / 4 = 254, so a list of 300 keeps its first
    // 254. The min() also keeps first() within a shorter span; an empty one sends a count of 0.
    const std::span<const std::int32_t> fitting = Sns.first(std::min(Sns.size(), kMaxSns));
    send_built(PROTOCOL::SETHP_ARRAY_REQ, [&](Kestrel::CPacket& packet) {
        // The count comes from the shortened list, not from `Sns`, so it matches the values that
        // follow.
        packet.push(static_cast<std::int32_t>(fitting.size()));
        for (std::int32_t sn : fitting)
            packet.push(sn);
    });
}

void CPacketSender::SETHP_ME_REQ_SEND(std::int32_t AttSN) {
    build_and_send(PROTOCOL::SETHP_ME_REQ, AttSN);
}

void CPacketSender::SELF_HPDOWN_REQ_SEND(std::int32_t Sn) {
    build_and_send(PROTOCOL::SELF_HPDOWN_REQ, Sn);
}

void CPacketSender::ANIMSEND_REQ_SEND(std::uint8_t Index) {
    build_and_send(PROTOCOL::ANIMSEND_REQ, Index);
}

void CPacketSender::USERINFO_REQ_SEND(std::int32_t SN) {
    build_and_send(PROTOCOL::USERINFO_REQ, SN);
}

void CPacketSender::HPUP_REQ_REQ_SEND(std::int32_t num) {
    build_and_send(PROTOCOL::HPUP_REQ, num);
}

void CPacketSender::GAMETIME_REQ_SEND() {
    build_and_send(PROTOCOL::GAMETIME_REQ);
}

void CPacketSender::STATE_CHANGE_REQ_SEND(std::span<const std::int32_t> state) {
    // An array that overflows the packet is abandoned whole by the catch in send_built(), not
    // shortened like the list in SETHP_ARRAY_REQ_SEND.
    send_built(PROTOCOL::STATE_CHANGE_REQ, [&](Kestrel::CPacket& packet) {
        for (std::int32_t v : state)
            packet.push(v);
    });
}

void CPacketSender::CREATEOBJ_REQ_SEND(std::int32_t Index) {
    build_and_send(PROTOCOL::CREATEOBJ_REQ, Index);
}

void CPacketSender::TEAM_SEND_REQ_SEND(std::int32_t Index) {
    build_and_send(PROTOCOL::TEAM_SEND_REQ, Index);
}

void CPacketSender::ITEM_EQUIP_REQ(std::uint8_t Type, std::uint8_t Sn) {
    build_and_send(PROTOCOL::ITEM_EQUIP_REQ, Type, Sn);
}

void CPacketSender::EXIT_GAME_REQ_SEND() {
    build_and_send(PROTOCOL::EXIT_GAME_REQ);
}

void CPacketSender::REG_REQ_SEND(std::string_view, std::int32_t, std::int32_t, std::int32_t) {}

}  // namespace protocol
