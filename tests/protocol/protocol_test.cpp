// The battle protocol's ids: all 52 with their wire values, and which ones the client's
// dispatcher acts on.

#include <gtest/gtest.h>

#include <set>

#include "protocol/protocol.hpp"

using IronmereGameServer::PROTOCOL;

// Holds the enum against numbers written out by hand, so that inserting or reordering an id cannot
// silently shift the ones after it and break the agreement with the server.
TEST(BattleProtocol, EveryIdHasItsWireValue) {
    struct Row {
        PROTOCOL id;
        std::int16_t value;
        // Whether the client acts on the id when it receives it, which is separate from whether it
        // sends it: CHAT_MSG_REQ is both built by the packet sender and handled here.
        bool handled;
    };
    // The values run without a gap from 4102 to 4152, which makes 51, and PROGRAM_VER_REQ stands
    // apart at 18. A new id needs a row here and a new total below.
    const Row rows[] = {
        {PROTOCOL::PROGRAM_VER_REQ, 18, true},
        {PROTOCOL::VERSION, 4102, false},
        {PROTOCOL::CREATE_ROOM_REQ, 4103, false},
        {PROTOCOL::CREATE_ROOM_OK, 4104, false},
        {PROTOCOL::CREATE_ROOM_FAILED, 4105, false},
        {PROTOCOL::ROOM_LIST_REQ, 4106, false},
        {PROTOCOL::ROOM_LIST_ACK, 4107, false},
        {PROTOCOL::ROOM_EXIT_REQ, 4108, false},
        {PROTOCOL::ROOM_CONNECT_REQ, 4109, false},
        {PROTOCOL::ROOM_CONNECT_OK, 4110, true},
        {PROTOCOL::ROOM_CONNECT_FAILED, 4111, true},
        {PROTOCOL::ROOM_CONNECT_OTHER, 4112, true},
        {PROTOCOL::ROOM_EXIT_OTHER, 4113, true},
        {PROTOCOL::MOVING_USER_REQ, 4114, true},
        {PROTOCOL::MOVING_USER_ARRAY_REQ, 4115, true},
        {PROTOCOL::ID_CHANGE_REQ, 4116, false},
        {PROTOCOL::STATE_CHANGE_REQ, 4117, false},
        {PROTOCOL::HEART_SEND_REQ, 4118, false},
        {PROTOCOL::ATTACKSTART_REQ, 4119, true},
        {PROTOCOL::SETHP_REQ, 4120, true},
        {PROTOCOL::SETHP_SKILL_REQ, 4121, false},
        {PROTOCOL::SETHP_ARRAY_REQ, 4122, true},
        {PROTOCOL::SETHP_ME_REQ, 4123, false},
        {PROTOCOL::USERINFO_REQ, 4124, true},
        {PROTOCOL::ANIMSEND_REQ, 4125, true},
        {PROTOCOL::OBJECT_DIE_REQ, 4126, true},
        {PROTOCOL::LOGIN_REQUEST, 4127, false},
        {PROTOCOL::LOGIN_REPLY, 4128, false},
        {PROTOCOL::FAILD, 4129, false},
        {PROTOCOL::OK, 4130, false},
        {PROTOCOL::MOVE, 4131, false},
        {PROTOCOL::ATTACK, 4132, false},
        {PROTOCOL::USER_CONNECT, 4133, false},
        {PROTOCOL::CHAT_MSG_REQ, 4134, true},
        {PROTOCOL::RESPAWN_REQ, 4135, false},
        {PROTOCOL::HPUP_REQ, 4136, true},
        {PROTOCOL::GAMETIME_REQ, 4137, true},
        {PROTOCOL::CREATEOBJ_REQ, 4138, false},
        {PROTOCOL::ITEM_EQUIP_REQ, 4139, true},
        {PROTOCOL::ITEM_EQUIP_ALL_REQ, 4140, true},
        {PROTOCOL::USERID_REQ, 4141, true},
        {PROTOCOL::USERCHAT_REQ, 4142, false},
        {PROTOCOL::USEROBJ_OUT_REQ, 4143, true},
        {PROTOCOL::RANK_LIST_REQ, 4144, true},
        {PROTOCOL::RANK_ME_REQ, 4145, true},
        {PROTOCOL::LEVEL_UP_REQ, 4146, false},
        {PROTOCOL::EXIT_GAME_REQ, 4147, false},
        {PROTOCOL::SELF_HPDOWN_REQ, 4148, false},
        {PROTOCOL::SERVER_MSG_REQ, 4149, true},
        {PROTOCOL::RESETTIME_REQ, 4150, true},
        {PROTOCOL::TEAM_SEND_REQ, 4151, false},
        {PROTOCOL::END, 4152, false},
    };
    // A set drops duplicates, so its size also shows that no two rows share a value.
    std::set<std::int16_t> values;
    for (const auto& r : rows) {
        EXPECT_EQ(IronmereGameServer::id(r.id), r.value);
        // The query takes the raw number and not the enum, so it can also be asked about values
        // that have no enumerator.
        EXPECT_EQ(IronmereGameServer::client_handles(r.value), r.handled) << r.value;
        values.insert(r.value);
    }
    EXPECT_EQ(values.size(), 52u);
    // The frames carry an id in two bytes, so a wider enum could hold values that do not survive
    // the trip.
    static_assert(sizeof(PROTOCOL) == 2, "stored in an int16");
    // Numbers outside the protocol must be refused: the neighbours of 18, those just outside 4102
    // to 4152, then zero, a negative value and the largest int16.
    for (std::int16_t other : {0, 17, 19, 4101, 4153, -1, 32767})
        EXPECT_FALSE(IronmereGameServer::client_handles(other)) << other;
}
