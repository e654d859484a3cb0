#pragma once
// The builders of battle-server messages, one per message the client sends. Each takes a
// pooled packet with the message's id, appends the fields in wire order and hands the
// packet to the connection manager in `network_manager`. Builders that carry text a player
// typed pass it through the word filter first.
//
// With no live manager a builder sends nothing and takes nothing from the pool. The manager
// is held by a weak handle, so a destroyed manager reads as none. Main thread only.
//
// Text that does not fit one packet after filtering is cut at a character boundary so that
// the frame fits; the cut is logged. Nothing else about the arguments is checked: SNs,
// teams, kinds and levels go out as given.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/ref.hpp"
#include "engine/types.hpp"

namespace Kestrel {
class CNetworkManager;
}

namespace protocol {

class CPacketSender {
  public:
    CPacketSender() = delete;

    // The manager every builder sends through; each manager writes itself here when it
    // wakes and when it rebuilds its client service.
    static engine::Ref<Kestrel::CNetworkManager>& network_manager();
    // True when a manager is set and has not been destroyed.
    static bool isNetManager();
    // Closes the manager's connection, when there is a manager.
    static void DisConnect();

    // The word filter: `msg` with the whole replacement table applied in order.
    static std::string CheckList(std::string_view msg);

    static void PROGRAM_VER_REQ_SEND();
    static void CREATE_ROOM_REQ_SEND(std::string_view _msg, std::int32_t maxUser);
    static void ROOM_LIST_REQ_SEND();
    static void ROOM_EXIT_REQ_SEND();
    static void ROOM_CONNECT_REQ_SEND(std::int32_t _roomNum);
    static void CHAT_MSG_REQ_SEND(std::string_view _msg);
    // Positions contribute x and z only; the height is never sent.
    static void MOVING_USER_REQ_SEND(std::int32_t SN, engine::Vector3 pos);
    static void RESPAWN_REQ_SEND(std::int32_t SN, engine::Vector3 pos);
    static void ID_CHANGE_REQ_SEND(std::string_view name, std::int32_t level);
    static void LEVEL_UP_REQ_SEND(std::int32_t level);
    static void HEART_SEND_REQ_SEND(std::int32_t SN);
    // -1 means no target.
    static void ATTACKSTART_REQ_SEND(std::int32_t SN);
    static void SETHP_REQ_SEND(std::int32_t Sn);
    static void SETHP_SKILL_REQ_SEND(std::int32_t Sn);
    static void SETHP_ARRAY_REQ_SEND(std::int32_t Sn);
    // The area strike: an int32 count, then that many int32 SNs. SNs beyond what one packet
    // holds are left out, and the count says how many follow.
    static void SETHP_ARRAY_REQ_SEND(std::span<const std::int32_t> Sns);
    static void SETHP_ME_REQ_SEND(std::int32_t AttSN);
    static void SELF_HPDOWN_REQ_SEND(std::int32_t Sn);
    static void ANIMSEND_REQ_SEND(std::uint8_t Index);
    static void USERINFO_REQ_SEND(std::int32_t SN);
    // A step of +1 (recover) or -1 (lose), never a hit-point value.
    static void HPUP_REQ_REQ_SEND(std::int32_t num);
    static void GAMETIME_REQ_SEND();
    // Every element as int32, first to last, with no count in front. An array too long for
    // one packet is not sent (logged).
    static void STATE_CHANGE_REQ_SEND(std::span<const std::int32_t> state);
    static void CREATEOBJ_REQ_SEND(std::int32_t Index);
    static void TEAM_SEND_REQ_SEND(std::int32_t Index);
    // Slot 0 weapon, 1 coat, 2 armour, 3 helmet, 4 skin; item 0 for an emptied slot.
    static void ITEM_EQUIP_REQ(std::uint8_t Type, std::uint8_t Sn);
    static void EXIT_GAME_REQ_SEND();
    // Does nothing and sends nothing.
    static void REG_REQ_SEND(std::string_view Name, std::int32_t High, std::int32_t Mid,
                             std::int32_t Low);

    // Player text as it goes on the wire: filtered, malformed UTF-8 replaced, and cut at a
    // character boundary to at most `max_bytes` bytes.
    static std::string FitText(std::string_view text, std::size_t max_bytes);
    // Room left for a string's bytes in a message with `other_field_bytes` bytes of other
    // fields: 1024 - 2 (length) - 2 (id) - 2 (string count) - other fields.
    static constexpr std::size_t TextRoom(std::size_t other_field_bytes) {
        return 1024 - 6 - other_field_bytes;
    }
};

}  // namespace protocol
