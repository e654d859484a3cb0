#pragma once
// Message ids of the battle/room server. A request and its reply share one id; most names
// end in _REQ whichever way the message travels.

#include <cstdint>

namespace IronmereGameServer {

enum class PROTOCOL : std::int16_t {
    PROGRAM_VER_REQ = 18,
    VERSION = 4102,
    CREATE_ROOM_REQ = 4103,
    CREATE_ROOM_OK = 4104,
    CREATE_ROOM_FAILED = 4105,
    ROOM_LIST_REQ = 4106,
    ROOM_LIST_ACK = 4107,
    ROOM_EXIT_REQ = 4108,
    ROOM_CONNECT_REQ = 4109,
    ROOM_CONNECT_OK = 4110,
    ROOM_CONNECT_FAILED = 4111,
    ROOM_CONNECT_OTHER = 4112,
    ROOM_EXIT_OTHER = 4113,
    MOVING_USER_REQ = 4114,
    MOVING_USER_ARRAY_REQ = 4115,
    ID_CHANGE_REQ = 4116,
    STATE_CHANGE_REQ = 4117,
    HEART_SEND_REQ = 4118,
    ATTACKSTART_REQ = 4119,
    SETHP_REQ = 4120,
    SETHP_SKILL_REQ = 4121,
    SETHP_ARRAY_REQ = 4122,
    SETHP_ME_REQ = 4123,
    USERINFO_REQ = 4124,
    ANIMSEND_REQ = 4125,
    OBJECT_DIE_REQ = 4126,
    LOGIN_REQUEST = 4127,
    LOGIN_REPLY = 4128,
    FAILD = 4129,
    OK = 4130,
    MOVE = 4131,
    ATTACK = 4132,
    USER_CONNECT = 4133,
    CHAT_MSG_REQ = 4134,
    RESPAWN_REQ = 4135,
    HPUP_REQ = 4136,
    GAMETIME_REQ = 4137,
    CREATEOBJ_REQ = 4138,
    ITEM_EQUIP_REQ = 4139,
    ITEM_EQUIP_ALL_REQ = 4140,
    USERID_REQ = 4141,
    USERCHAT_REQ = 4142,
    USEROBJ_OUT_REQ = 4143,
    RANK_LIST_REQ = 4144,
    RANK_ME_REQ = 4145,
    LEVEL_UP_REQ = 4146,
    EXIT_GAME_REQ = 4147,
    SELF_HPDOWN_REQ = 4148,
    SERVER_MSG_REQ = 4149,
    RESETTIME_REQ = 4150,
    TEAM_SEND_REQ = 4151,
    END = 4152,
};

// The id as it travels on the wire.
constexpr std::int16_t id(PROTOCOL p) {
    return static_cast<std::int16_t>(p);
}

// Whether the client's dispatcher acts on a message the server sends under this id; every
// other id from the server is ignored without reading its fields.
constexpr bool client_handles(std::int16_t wire_id) {
    switch (static_cast<PROTOCOL>(wire_id)) {
        case PROTOCOL::PROGRAM_VER_REQ:
        case PROTOCOL::ROOM_CONNECT_OK:
        case PROTOCOL::ROOM_CONNECT_FAILED:
        case PROTOCOL::ROOM_CONNECT_OTHER:
        case PROTOCOL::ROOM_EXIT_OTHER:
        case PROTOCOL::MOVING_USER_REQ:
        case PROTOCOL::MOVING_USER_ARRAY_REQ:
        case PROTOCOL::ATTACKSTART_REQ:
        case PROTOCOL::SETHP_REQ:
        case PROTOCOL::SETHP_ARRAY_REQ:
        case PROTOCOL::USERINFO_REQ:
        case PROTOCOL::ANIMSEND_REQ:
        case PROTOCOL::OBJECT_DIE_REQ:
        case PROTOCOL::CHAT_MSG_REQ:
        case PROTOCOL::HPUP_REQ:
        case PROTOCOL::GAMETIME_REQ:
        case PROTOCOL::ITEM_EQUIP_REQ:
        case PROTOCOL::ITEM_EQUIP_ALL_REQ:
        case PROTOCOL::USERID_REQ:
        case PROTOCOL::USEROBJ_OUT_REQ:
        case PROTOCOL::RANK_LIST_REQ:
        case PROTOCOL::RANK_ME_REQ:
        case PROTOCOL::SERVER_MSG_REQ:
        case PROTOCOL::RESETTIME_REQ:
            return true;
        default:
            return false;
    }
}

}  // namespace IronmereGameServer

namespace protocol {

// The smallest row of each message the server sends with a count of rows: a count is never
// taken for more rows than the rest of the body can hold.
inline constexpr std::int32_t kMoveRowBytes = 12;  // MOVING_USER_ARRAY_REQ: SN, x, z
inline constexpr std::int32_t kHpRowBytes = 8;     // SETHP_ARRAY_REQ: SN, hit points
// RANK_LIST_REQ: name (its count alone), points, x, z
inline constexpr std::int32_t kRankRowBytes = 14;

}  // namespace protocol
