#include "servers/rank/hostile.hpp"

#include <limits>
#include <map>

#include "servers/wire/frame.hpp"

namespace rank_server {

using server_wire::FrameWriter;

namespace {

constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

FrameWriter writer(PROTOCOL id) {
    return FrameWriter(static_cast<std::int16_t>(id));
}

FrameWriter& row(FrameWriter& w, const char* name, std::int32_t rating) {
    return w.str(name).i32(rating).i32(3).i32(2).i32(7);
}

// A load reply with one value of an otherwise plausible character replaced.
Frame load_with(std::int32_t Character::*member, std::int32_t value) {
    LoadedSave save{4242, Character{12, 500, 30, 1, 3, 4, 4, 4, 4, 5, 5, 5, 5}};
    if (member != nullptr)
        save.character.*member = value;
    return load_reply(save);
}

// A list reply: the own row's flag and index, and `count` announced with `rows` rows present.
Frame list_with(PROTOCOL id, std::uint8_t has_me, std::int32_t index, std::int32_t count,
                int rows) {
    auto w = writer(id);
    w.u8(has_me);
    if (has_me == 1)
        row(w.i32(index), "me", 40);
    w.i32(count);
    for (int i = 0; i < rows; ++i)
        row(w, "other", 90 - i);
    return w.finish();
}

std::map<PROTOCOL, std::vector<Frame>> build_replies() {
    std::map<PROTOCOL, std::vector<Frame>> m;
    m[PROTOCOL::FIRST_SN_REQ] = {
        writer(PROTOCOL::FIRST_SN_REQ).i16(7).finish(),  // truncated int
        sn_reply(-7),
        sn_reply(0),
    };
    m[PROTOCOL::SAVE_USER_REQ] = {
        writer(PROTOCOL::SAVE_USER_REQ).i16(7).u8(0).finish(),  // truncated int
    };
    m[PROTOCOL::LOAD_USER_REQ] = {
        load_with(&Character::lv, -5),
        load_with(&Character::skin_index, 20),
        load_with(&Character::pstr, 62),
        load_with(&Character::wluk, 23),
        load_with(&Character::trophy_point, 2),
        load_with(&Character::iron, -1),
        // ok, then seven of the fourteen ints
        writer(PROTOCOL::LOAD_USER_REQ)
            .i32(1)
            .i32(4242)
            .i32(12)
            .i32(500)
            .i32(30)
            .i32(1)
            .i32(3)
            .finish(),
    };
    const auto lists = [](PROTOCOL id) {
        auto truncated_name = writer(id);
        truncated_name.u8(1).i32(3).i16(40).u8('m').u8('e');  // name count past the end
        return std::vector<Frame>{
            list_with(id, 2, 0, 2, 2),  // no own row: the count follows the flag
            list_with(id, 0, 0, -1, 0),      list_with(id, 0, 0, 1000, 2),
            list_with(id, 1, kIntMax, 0, 0), list_with(id, 0, 0, kIntMax, 1),
            truncated_name.finish(),
        };
    };
    m[PROTOCOL::RANK_LIST_REQ] = lists(PROTOCOL::RANK_LIST_REQ);
    m[PROTOCOL::RANK_NEAR_LIST_REQ] = lists(PROTOCOL::RANK_NEAR_LIST_REQ);
    m[PROTOCOL::REWARD_REQ] = {
        writer(PROTOCOL::REWARD_REQ).u8(2).i32(5).i32(700).i32(200).finish(),
        writer(PROTOCOL::REWARD_REQ).u8(1).i32(5).i32(700).finish(),  // gold missing
        reward_reply(Reward{5, -700, 200}),
        reward_reply(Reward{5, 700, -200}),
    };
    m[PROTOCOL::MY_RANK_REQ] = {
        my_rank_reply(kIntMax),
        writer(PROTOCOL::MY_RANK_REQ).i16(3).finish(),  // truncated int
    };
    m[PROTOCOL::COUPON_REQ] = {
        writer(PROTOCOL::COUPON_REQ).finish(),  // the byte missing
    };
    return m;
}

}  // namespace

const std::vector<Frame>& hostile_replies(PROTOCOL id) {
    static const auto replies = build_replies();
    static const std::vector<Frame> none;
    auto it = replies.find(id);
    return it == replies.end() ? none : it->second;
}

const std::vector<Frame>& hostile_unsolicited() {
    static const std::vector<Frame> frames = [] {
        RankList list;
        list.own = Standing{2, RankRow{"me", 40, 3, 2, 7}};
        list.rows = {RankRow{"first", 90, 9, 3, 20}};
        return std::vector<Frame>{
            sn_reply(4242),
            code_reply(123456),
            load_with(nullptr, 0),
            list_reply(PROTOCOL::RANK_LIST_REQ, list),
            reward_reply(Reward{1, 1000, 300}),
            my_rank_reply(2),
            list_reply(PROTOCOL::RANK_NEAR_LIST_REQ, list),
            coupon_reply(true),
            writer(PROTOCOL::END_GAME_REQ).i32(1).finish(),
            writer(PROTOCOL::PING_REQ).finish(),
            writer(PROTOCOL::END).finish(),
            FrameWriter(-1).i32(1).finish(),
            FrameWriter(4102).u8(1).finish(),
        };
    }();
    return frames;
}

Frame broken_length_frame() {
    Frame f(2 + 1023, 0);
    f[0] = 0xFF;  // 1023, little-endian
    f[1] = 0x03;
    return f;
}

}  // namespace rank_server
