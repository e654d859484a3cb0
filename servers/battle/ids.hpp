/*
 * Names the battle protocol's message numbers as 16-bit constants, to be used wherever the server
 * writes or compares an id. The numbers are the wire format itself: changing one here without the
 * client makes the two sides disagree, and the compiler can't notice. They are inline, so every
 * source file that includes them shares one definition.
 */
#pragma once
// Message ids of the battle protocol as the stand-in server knows them. Kept separate from
// the client's enumeration so that a wrong id on one side shows up against the other.

#include <cstdint>

namespace battle_server::msg {

// The one id outside the 41xx block that holds the rest.
inline constexpr std::int16_t PROGRAM_VER = 18;
inline constexpr std::int16_t VERSION = 4102;
inline constexpr std::int16_t CREATE_ROOM = 4103;
// The block has gaps (4104, 4105 and 4107 here, 4127 to 4133 and 4142 further down), so an id
// can't be worked out by counting from its neighbour.
inline constexpr std::int16_t ROOM_LIST = 4106;
inline constexpr std::int16_t ROOM_EXIT = 4108;
inline constexpr std::int16_t ROOM_CONNECT = 4109;
inline constexpr std::int16_t ROOM_CONNECT_OK = 4110;
inline constexpr std::int16_t ROOM_CONNECT_FAILED = 4111;
inline constexpr std::int16_t ROOM_CONNECT_OTHER = 4112;
inline constexpr std::int16_t ROOM_EXIT_OTHER = 4113;
inline constexpr std::int16_t MOVING_USER = 4114;
inline constexpr std::int16_t MOVING_USER_ARRAY = 4115;
inline constexpr std::int16_t ID_CHANGE = 4116;
inline constexpr std::int16_t STATE_CHANGE = 4117;
inline constexpr std::int16_t HEART_SEND = 4118;
inline constexpr std::int16_t ATTACKSTART = 4119;
inline constexpr std::int16_t SETHP = 4120;
inline constexpr std::int16_t SETHP_SKILL = 4121;
inline constexpr std::int16_t SETHP_ARRAY = 4122;
inline constexpr std::int16_t SETHP_ME = 4123;
// 0x101C, the id that fuzz/battle_dispatch.cpp spells out as the bytes 1C 10; the two must change
// together.
inline constexpr std::int16_t USERINFO = 4124;
inline constexpr std::int16_t ANIMSEND = 4125;
inline constexpr std::int16_t OBJECT_DIE = 4126;
inline constexpr std::int16_t CHAT_MSG = 4134;
inline constexpr std::int16_t RESPAWN = 4135;
inline constexpr std::int16_t HPUP = 4136;
inline constexpr std::int16_t GAMETIME = 4137;
inline constexpr std::int16_t CREATEOBJ = 4138;
inline constexpr std::int16_t ITEM_EQUIP = 4139;
inline constexpr std::int16_t ITEM_EQUIP_ALL = 4140;
inline constexpr std::int16_t USERID = 4141;
inline constexpr std::int16_t USEROBJ_OUT = 4143;
inline constexpr std::int16_t RANK_LIST = 4144;
inline constexpr std::int16_t RANK_ME = 4145;
inline constexpr std::int16_t LEVEL_UP = 4146;
inline constexpr std::int16_t EXIT_GAME = 4147;
inline constexpr std::int16_t SELF_HPDOWN = 4148;
inline constexpr std::int16_t SERVER_MSG = 4149;
inline constexpr std::int16_t RESETTIME = 4150;
inline constexpr std::int16_t TEAM_SEND = 4151;

}  // namespace battle_server::msg
