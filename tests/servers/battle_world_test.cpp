// The stand-in server's game, driven without sockets: what each client is sent for what it
// says, and what it is told unasked.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "servers/battle/frame.hpp"
#include "servers/battle/ids.hpp"
#include "servers/battle/world.hpp"

namespace bs = battle_server;
namespace msg = battle_server::msg;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Drives World directly, with no sockets or real time, and checks which frames each client is
// sent. Tests pass message bodies to receive(), move the clock with advance(), and read a client's
// queue through drain(), which decodes the frames into Msg values that only() then filters by id.
// Reading a queue empties it, so many tests drain first to clear the news of joins and moves, and
// then check what the next action adds. join() takes a client through connection, version check
// and entry to the room, which most tests need before anything else.
struct Msg {
    std::int16_t id = 0;
    // The bytes after the four of length and id.
    Bytes fields;
    // Each call starts again at the first field. To read several fields in turn, keep the reader
    // in a variable.
    bs::FrameReader reader() const { return bs::FrameReader(fields); }
};

// finish() puts a two-byte length in front, but World::receive() takes a message without it, as it
// would be after the stream was split. A ROOM_CONNECT frame of 8 bytes becomes a body of 6: the id
// and one integer.
Bytes body(bs::FrameWriter w) {
    Bytes f = w.finish();
    return Bytes(f.begin() + 2, f.end());
}

// Every frame waiting for a client, decoded; checks that each is a well-formed frame.
std::vector<Msg> drain(bs::World& w, bs::ClientId id) {
    std::vector<Msg> out;
    bs::Frame f;
    // next_frame() takes the frame off the queue and returns false when none is left, so a second
    // drain shows only what was queued since the first.
    while (w.next_frame(id, f)) {
        EXPECT_GE(f.size(), 4u);
        EXPECT_LE(f.size(), bs::kMaxFrame);
        // The length is little-endian and does not count its own two bytes: a frame of 36 bytes
        // carries 34.
        auto len = static_cast<std::size_t>(f[0] | (f[1] << 8));
        EXPECT_EQ(len + 2, f.size());
        Msg m;
        m.id = static_cast<std::int16_t>(f[2] | (f[3] << 8));
        m.fields.assign(f.begin() + 4, f.end());
        out.push_back(std::move(m));
    }
    return out;
}

// Keeps the order in which the messages were sent, so back() on the result is the latest of its
// kind.
std::vector<Msg> only(const std::vector<Msg>& all, std::int16_t id) {
    std::vector<Msg> out;
    for (const auto& m : all)
        if (m.id == id)
            out.push_back(m);
    return out;
}

// No monsters, no resources, no countdown; the players start within sight of each other.
bs::WorldConfig quiet_config() {
    bs::WorldConfig c;
    c.monsters = 0;
    c.resources = 0;
    c.countdown_after = -1;
    c.crowd = 5;
    return c;
}

// Starts from the quiet setup but sets `crowd` as well, and its default of 0 replaces the 5 from
// quiet_config(). A test that needs units close together must pass a value.
bs::WorldConfig with_units(int monsters, int resources = 0, float crowd = 0) {
    auto c = quiet_config();
    c.monsters = monsters;
    c.resources = resources;
    c.crowd = crowd;
    return c;
}

// Connects, passes the version check and joins; returns the SN.
std::int32_t join(bs::World& w, bs::ClientId id) {
    w.connect(id);
    w.receive(id, body(bs::FrameWriter(msg::PROGRAM_VER).i16(4102)));
    w.receive(id, body(bs::FrameWriter(msg::ROOM_CONNECT).i32(0)));
    // This throws away whatever else was queued on joining. A test that wants to see those
    // messages has to go through the steps itself.
    auto ok = only(drain(w, id), msg::ROOM_CONNECT_OK);
    EXPECT_EQ(ok.size(), 1u);
    // EXPECT_EQ does not end the function, so without this return the next line would read from an
    // empty vector.
    if (ok.empty())
        return -1;
    return *ok[0].reader().i32();
}

// Sends the move as client `id`. The serial number must be that client's own, since a move in
// another player's name is ignored.
void move_to(bs::World& w, bs::ClientId id, std::int32_t sn, float x, float z) {
    w.receive(id, body(bs::FrameWriter(msg::MOVING_USER).i32(sn).f32(x).f32(z)));
}

}  // namespace

TEST(BattleWorld, VersionVerdicts) {
    struct Case {
        // With -1 the server compares versions itself; another value is sent as the verdict
        // whatever the client says.
        int configured;
        std::int16_t sent;
        std::uint8_t verdict;
    };
    // 4102 gets a 1 by comparison, while 4101 and -4102 get 0. A fixed 7 is passed on unchanged,
    // and a fixed 1 accepts even version 1.
    const Case cases[] = {{-1, 4102, 1}, {-1, 4101, 0}, {-1, -4102, 0},
                          {0, 4102, 0},  {7, 4102, 7},  {1, 1, 1}};
    for (const auto& c : cases) {
        auto cfg = quiet_config();
        cfg.verdict = c.configured;
        bs::World w(cfg);
        w.connect(1);
        w.receive(1, body(bs::FrameWriter(msg::PROGRAM_VER).i16(c.sent)));
        auto got = drain(w, 1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].id, msg::PROGRAM_VER);
        ASSERT_EQ(got[0].fields.size(), 1u) << "the verdict is one byte";
        EXPECT_EQ(got[0].fields[0], c.verdict) << c.configured << " " << c.sent;
    }
}

TEST(BattleWorld, JoinGivesDistinctNonZeroSerialNumbers) {
    bs::World w(quiet_config());
    std::vector<std::int32_t> sns;
    for (bs::ClientId id = 1; id <= 5; ++id)
        sns.push_back(join(w, id));
    // Each number is compared with the ones before it, so every pair is covered once.
    for (std::size_t i = 0; i < sns.size(); ++i) {
        EXPECT_GT(sns[i], 0);
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(sns[i], sns[j]);
    }
}

TEST(BattleWorld, JoinRefusals) {
    struct Case {
        const char* what;
        bool room_full;
        int room_size;
        bool version_first;
        std::int32_t room;
    };
    // Each row has one reason to refuse and is otherwise in order, so a refusal points to that
    // reason.
    const Case cases[] = {
        {"room-full mode", true, 32, true, 0},
        {"room at its size", false, 0, true, 0},
        {"no version check passed", false, 32, false, 0},
        {"a room that does not exist", false, 32, true, 3},
    };
    for (const auto& c : cases) {
        auto cfg = quiet_config();
        cfg.room_full = c.room_full;
        cfg.room_size = c.room_size;
        bs::World w(cfg);
        w.connect(1);
        if (c.version_first)
            w.receive(1, body(bs::FrameWriter(msg::PROGRAM_VER).i16(4102)));
        // Clears the version verdict, so the one message counted below is the answer to the join.
        drain(w, 1);
        w.receive(1, body(bs::FrameWriter(msg::ROOM_CONNECT).i32(c.room)));
        auto got = drain(w, 1);
        ASSERT_EQ(got.size(), 1u) << c.what;
        EXPECT_EQ(got[0].id, msg::ROOM_CONNECT_FAILED) << c.what;
        EXPECT_TRUE(got[0].fields.empty());
    }
    // The size counts players in the room: a second join past a size of one fails.
    auto cfg = quiet_config();
    cfg.room_size = 1;
    bs::World w(cfg);
    join(w, 1);
    w.connect(2);
    w.receive(2, body(bs::FrameWriter(msg::PROGRAM_VER).i16(4102)));
    w.receive(2, body(bs::FrameWriter(msg::ROOM_CONNECT).i32(0)));
    // The verdict on the version is still in this queue, so the refusal is picked out by its id.
    EXPECT_EQ(only(drain(w, 2), msg::ROOM_CONNECT_FAILED).size(), 1u);
}

TEST(BattleWorld, UnitInfoDescribesEveryKind) {
    // Three monsters and two resources; with the player that makes six units to ask about.
    bs::World w(with_units(3, 2));
    auto me = join(w, 1);
    std::vector<std::int32_t> sns = w.units_of(bs::Kind::monster);
    auto res = w.units_of(bs::Kind::resource);
    sns.insert(sns.end(), res.begin(), res.end());
    sns.push_back(me);
    for (auto sn : sns) {
        // The reply is compared with the unit's own state. No time passes between the two, so the
        // position must match exactly.
        const bs::Unit* u = w.unit(sn);
        ASSERT_NE(u, nullptr);
        w.receive(1, body(bs::FrameWriter(msg::USERINFO).i32(sn)));
        auto info = only(drain(w, 1), msg::USERINFO);
        ASSERT_EQ(info.size(), 1u);
        auto r = info[0].reader();
        EXPECT_EQ(r.i32(), sn);
        EXPECT_EQ(r.i32(), static_cast<int>(u->kind));
        // Every read moves the reader on, so both values are fetched in field order before they
        // are compared. A fresh unit is at full health.
        auto hp = r.i32();
        auto max = r.i32();
        EXPECT_GT(*hp, 0);
        EXPECT_EQ(*hp, *max);
        EXPECT_EQ(r.f32(), u->x);
        EXPECT_EQ(r.f32(), u->z);
        EXPECT_EQ(r.i32(), -1);
        EXPECT_EQ(r.i32(), u->level);
        // Nothing may follow the level. This fixes the layout at eight fields, the 32 bytes that
        // the socket test counts.
        EXPECT_EQ(r.remaining(), 0u);
    }
    // Monster levels cover 1 to 3 here; an unknown SN gets no answer at all.
    w.receive(1, body(bs::FrameWriter(msg::USERINFO).i32(999999)));
    // Silence, not an error message, is the answer to an unknown number, so a client must not wait
    // for one.
    EXPECT_TRUE(only(drain(w, 1), msg::USERINFO).empty());
}

TEST(BattleWorld, PlayersSeeEachOther) {
    bs::World w(quiet_config());
    auto a = join(w, 1);
    auto b = join(w, 2);
    // The first player hears of the second joining.
    auto other = only(drain(w, 1), msg::ROOM_CONNECT_OTHER);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].reader().i32(), b);

    // The three moves come before anything is read, so the first move of A is still waiting when
    // its second arrives and takes its place.
    move_to(w, 1, a, 200, 150);
    move_to(w, 2, b, 210, 150);
    move_to(w, 1, a, 205, 151);  // coalesced with the first: only the latest goes out
    auto to_b = drain(w, 2);
    auto single = only(to_b, msg::MOVING_USER);
    ASSERT_EQ(single.size(), 1u);
    auto r = single[0].reader();
    EXPECT_EQ(r.i32(), a);
    EXPECT_EQ(r.f32(), 205.0f);
    EXPECT_EQ(r.f32(), 151.0f);
    // B asks about A and gets the unit, its name and its equipment.
    w.receive(1, body(bs::FrameWriter(msg::ID_CHANGE).str("Ann").i32(3)));
    w.receive(1, body(bs::FrameWriter(msg::ITEM_EQUIP).u8(1).u8(12)));
    // Clears the news of the name and the equipment, so that what follows is purely the answer to
    // the question.
    drain(w, 2);
    w.receive(2, body(bs::FrameWriter(msg::USERINFO).i32(a)));
    auto got = drain(w, 2);
    // The order matters as well as the count: the unit comes first, then its name, then its
    // equipment.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].id, msg::USERINFO);
    EXPECT_EQ(got[1].id, msg::USERID);
    auto id = got[1].reader();
    EXPECT_EQ(id.i32(), a);
    EXPECT_EQ(id.str(), std::string("Ann"));
    // The name is followed by 0, not by the 3 that came with ID_CHANGE.
    EXPECT_EQ(id.i32(), 0);
    EXPECT_EQ(got[2].id, msg::ITEM_EQUIP_ALL);
    // Four bytes of serial number, low byte first, then one item for each of the slots 0 to 4.
    // Item 12 was put in slot 1, so it is the second of the five. The upper two bytes are written
    // as 0, so the number must stay below 65536.
    EXPECT_EQ(got[2].fields, (Bytes{static_cast<std::uint8_t>(a & 0xFF),
                                    static_cast<std::uint8_t>(a >> 8), 0, 0, 0, 12, 0, 0, 0}));
}

TEST(BattleWorld, MovesOfManyUnitsGoOutInBatches) {
    bs::World w(with_units(200, 0, 20));
    join(w, 1);
    w.advance(1.0);  // the view refresh announces every unit in reach
    auto got = drain(w, 1);
    std::size_t rows = 0;
    for (const auto& m : only(got, msg::MOVING_USER_ARRAY)) {
        auto r = m.reader();
        auto n = r.i32();
        ASSERT_TRUE(n);
        EXPECT_GT(*n, 1);
        EXPECT_LE(*n, 84) << "a batch fits one frame";
        // A count of four bytes, then 12 bytes a row: serial number, x and z. A full batch of 84
        // rows is 4 + 1008 = 1012 bytes.
        EXPECT_EQ(m.fields.size(), 4u + 12u * static_cast<std::size_t>(*n));
        rows += static_cast<std::size_t>(*n);
    }
    auto frames = only(got, msg::MOVING_USER_ARRAY).size() + only(got, msg::MOVING_USER).size();
    // A unit may be announced in a batch or by itself, so both forms are added up, and none may be
    // left out or sent twice.
    EXPECT_EQ(rows + only(got, msg::MOVING_USER).size(), 200u);
    // With 84 to a batch, 200 units split into 84, 84 and 32, which is three frames.
    EXPECT_LE(frames, 3u) << "200 moves take a few frames, not 200";
}

TEST(BattleWorld, ChatAndEquipmentReachEveryoneIncludingTheSender) {
    bs::World w(quiet_config());
    auto a = join(w, 1);
    join(w, 2);
    // Both queues still hold news of the joins, which would otherwise mix with the messages
    // checked below.
    drain(w, 1);
    drain(w, 2);
    w.receive(1, body(bs::FrameWriter(msg::CHAT_MSG).str("hi *")));
    w.receive(1, body(bs::FrameWriter(msg::ITEM_EQUIP).u8(0).u8(0)));
    for (bs::ClientId id : {bs::ClientId{1}, bs::ClientId{2}}) {
        auto got = drain(w, id);
        auto chat = only(got, msg::CHAT_MSG);
        ASSERT_EQ(chat.size(), 1u);
        auto r = chat[0].reader();
        EXPECT_EQ(r.i32(), a);
        EXPECT_EQ(r.str(), std::string("hi *"));
        auto eq = only(got, msg::ITEM_EQUIP);
        ASSERT_EQ(eq.size(), 1u);
        auto e = eq[0].reader();
        EXPECT_EQ(e.i32(), a);
        EXPECT_EQ(e.u8(), 0);
        EXPECT_EQ(e.u8(), 0) << "an emptied slot is echoed as item 0";
    }
    // A chat line as long as a client can send still fits the relay, cut at a character.
    std::string longest;
    // Adds a character of three bytes as long as it fits: 339 of them make 1017 bytes, one short
    // of the limit.
    while (longest.size() + 3 <= 1018)
        longest += "\xE2\x82\xAC";
    w.receive(1, body(bs::FrameWriter(msg::CHAT_MSG).str(longest)));
    auto chat = only(drain(w, 2), msg::CHAT_MSG);
    ASSERT_EQ(chat.size(), 1u);
    auto r = chat[0].reader();
    // Skips the sender's number. The relay adds these four bytes to the text, which is why the
    // longest line no longer fits and has to be cut.
    r.i32();
    auto text = r.str();
    ASSERT_TRUE(text);
    // A length divisible by three means that no character was split.
    EXPECT_EQ(text->size() % 3, 0u);
    EXPECT_LT(text->size(), longest.size());
}

TEST(BattleWorld, IgnoresWhatItCannotTrust) {
    bs::World w(quiet_config());
    auto a = join(w, 1);
    auto b = join(w, 2);
    // Gives client 2 a known position, so the last check can tell that the bad moves did not
    // change it.
    move_to(w, 2, b, 300, 200);
    drain(w, 1);
    drain(w, 2);
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        Bytes body;
    };
    // Client 2 sends all of these. `a` belongs to client 1, so the first case tries to move
    // somebody else's unit.
    const Case cases[] = {
        {"a move in another player's name",
         body(bs::FrameWriter(msg::MOVING_USER).i32(a).f32(1).f32(1))},
        {"a non-finite move", body(bs::FrameWriter(msg::MOVING_USER).i32(b).f32(nan).f32(1))},
        {"equipment in slot 5", body(bs::FrameWriter(msg::ITEM_EQUIP).u8(5).u8(1))},
        {"item 39", body(bs::FrameWriter(msg::ITEM_EQUIP).u8(0).u8(39))},
        {"a bonfire of kind 9", body(bs::FrameWriter(msg::CREATEOBJ).i32(9))},
        {"a truncated stat report", body(bs::FrameWriter(msg::STATE_CHANGE).i32(1).i32(2))},
        {"a respawn of a player", body(bs::FrameWriter(msg::RESPAWN).i32(a).f32(1).f32(1))},
        {"an unknown id", body(bs::FrameWriter(4200).i32(1))},
        {"an area hit with a huge count",
         body(bs::FrameWriter(msg::SETHP_ARRAY).i32(2147483647).i32(999999))},
        {"a chat line with a count past the body", Bytes{0x26, 0x10, 0x10, 0x00, 'x'}},
    };
    for (const auto& c : cases) {
        w.receive(2, c.body);
        // Nothing may reach the other player, and the sender gets no error back either.
        EXPECT_TRUE(drain(w, 1).empty()) << c.what;
        EXPECT_TRUE(drain(w, 2).empty()) << c.what;
    }
    // Still at 300: neither the 1 from the first case nor the NaN from the second was stored. The
    // lookup also shows that the unit was not removed.
    EXPECT_EQ(w.unit(b)->x, 300.0f);
}

TEST(BattleWorld, AttacksDeathsAndKillNotices) {
    bs::World w(quiet_config());
    auto a = join(w, 1);
    auto b = join(w, 2);
    move_to(w, 1, a, 200, 200);
    move_to(w, 2, b, 201, 200);
    w.receive(1, body(bs::FrameWriter(msg::ID_CHANGE).str("Ann").i32(1)));
    w.receive(2, body(bs::FrameWriter(msg::ID_CHANGE).str("Bo").i32(1)));
    drain(w, 1);
    drain(w, 2);
    std::int32_t last_hp = w.unit(b)->hp;
    // unit() returns null once the player is dead, which ends the loop. The limit of 100 keeps the
    // test finite if the blows do no damage.
    for (int i = 0; i < 100 && w.unit(b); ++i) {
        // The attacker names just the target. The new health comes from the server, and the
        // victim's queue shows it.
        w.receive(1, body(bs::FrameWriter(msg::SETHP).i32(b)));
        auto got = drain(w, 2);
        auto hp = only(got, msg::SETHP);
        ASSERT_EQ(hp.size(), 1u);
        auto r = hp[0].reader();
        EXPECT_EQ(r.i32(), b);
        auto now = *r.i32();
        EXPECT_LT(now, last_hp);
        last_hp = now;
        // On the killing blow, the death and the notice must arrive together with the health of 0,
        // in the same drain.
        if (now == 0) {
            auto die = only(got, msg::OBJECT_DIE);
            ASSERT_EQ(die.size(), 1u);
            auto d = die[0].reader();
            EXPECT_EQ(d.i32(), b);
            EXPECT_EQ(d.i32(), a) << "the killer comes with the death";
            auto notice = only(got, msg::SERVER_MSG);
            ASSERT_EQ(notice.size(), 1u);
            auto n = notice[0].reader();
            // The killer's name comes before the victim's.
            EXPECT_EQ(n.str(), std::string("Ann"));
            EXPECT_EQ(n.str(), std::string("Bo"));
        }
    }
    EXPECT_EQ(last_hp, 0);
    // A dead player has no unit, so code that looks one up by its old number must be ready for
    // null.
    EXPECT_EQ(w.unit(b), nullptr);
    // player() is looked up by client id, while unit() takes the serial number.
    EXPECT_EQ(w.player(1)->kills, 1);
}

TEST(BattleWorld, SurvivalStepsAndMonsterHits) {
    bs::World w(with_units(1, 0, 1));
    auto a = join(w, 1);
    auto m = w.units_of(bs::Kind::monster).at(0);
    move_to(w, 1, a, w.unit(m)->x + 1, w.unit(m)->z);
    drain(w, 1);
    auto max = w.unit(a)->max_hp;
    // Sent at full health, so the reply must repeat the maximum and not exceed it.
    w.receive(1, body(bs::FrameWriter(msg::HPUP).i32(+1)));
    auto up = only(drain(w, 1), msg::HPUP);
    ASSERT_EQ(up.size(), 1u);
    auto r = up[0].reader();
    EXPECT_EQ(r.i32(), a);
    EXPECT_EQ(r.i32(), max) << "healing stops at the maximum";
    // The same message with a negative sign takes health away.
    w.receive(1, body(bs::FrameWriter(msg::HPUP).i32(-1)));
    auto down = only(drain(w, 1), msg::HPUP);
    ASSERT_EQ(down.size(), 1u);
    auto d = down[0].reader();
    d.i32();
    auto after = *d.i32();
    EXPECT_LT(after, max);

    // Here the client reports that monster `m` has hit it. The answer is an ordinary SETHP with
    // the player's own number and less health than before.
    w.receive(1, body(bs::FrameWriter(msg::SETHP_ME).i32(m)));
    auto hit = only(drain(w, 1), msg::SETHP);
    ASSERT_EQ(hit.size(), 1u);
    auto h = hit[0].reader();
    EXPECT_EQ(h.i32(), a);
    EXPECT_LT(*h.i32(), after);
}

TEST(BattleWorld, BonfireIsAnnouncedAsABuiltUnit) {
    // These two kinds are accepted, while 9 is among the messages that IgnoresWhatItCannotTrust
    // expects to be ignored.
    for (std::int32_t kind : {7, 8}) {
        bs::World w(quiet_config());
        auto a = join(w, 1);
        auto b = join(w, 2);
        move_to(w, 1, a, 200, 200);
        move_to(w, 2, b, 205, 200);
        drain(w, 1);
        drain(w, 2);
        w.receive(1, body(bs::FrameWriter(msg::CREATEOBJ).i32(kind)));
        for (bs::ClientId id : {bs::ClientId{1}, bs::ClientId{2}}) {
            // Neither client has asked about the unit: the builder and the player five units away
            // are both told of it with a USERINFO.
            auto info = only(drain(w, id), msg::USERINFO);
            ASSERT_EQ(info.size(), 1u);
            auto r = info[0].reader();
            r.i32();
            // The fields come in the order that UnitInfoDescribesEveryKind checks. The second is
            // the kind of unit, 3 for something built, and the last, which holds the level of a
            // monster, holds the bonfire's own kind.
            EXPECT_EQ(r.i32(), 3);
            r.i32();
            r.i32();
            r.f32();
            r.f32();
            r.i32();
            EXPECT_EQ(r.i32(), kind);
        }
    }
}

TEST(BattleWorld, LeavingTellsTheOthers) {
    bs::World w(quiet_config());
    auto a = join(w, 1);
    auto b = join(w, 2);
    join(w, 3);
    drain(w, 1);
    // The two clients leave in different ways: client 2 says so, while client 3 just loses its
    // connection. The others get a different message for each.
    w.receive(2, body(bs::FrameWriter(msg::EXIT_GAME)));
    w.disconnect(3);
    auto got = drain(w, 1);
    auto exit = only(got, msg::ROOM_EXIT_OTHER);
    ASSERT_EQ(exit.size(), 1u);
    EXPECT_EQ(exit[0].reader().i32(), b);
    EXPECT_EQ(only(got, msg::USEROBJ_OUT).size(), 1u) << "a dropped connection counts down";
    // Of three connections only the dropped one is gone. Client 2 has left the game but is still
    // connected and still counts.
    EXPECT_EQ(w.client_count(), 2u);
    EXPECT_NE(w.unit(a), nullptr);
}

TEST(BattleWorld, GameTimeRankingAndCountdown) {
    auto cfg = quiet_config();
    cfg.countdown_after = 20;
    cfg.countdown_seconds = 300;
    bs::World w(cfg);
    auto a = join(w, 1);
    join(w, 2);
    w.receive(1, body(bs::FrameWriter(msg::ID_CHANGE).str("Ann").i32(1)));
    // Passes the 20 seconds after which the countdown begins.
    w.advance(30);
    w.advance(340.5);  // the game clock wraps at 360
    // Taken before the time is asked for, so the countdown and ranking messages of both steps are
    // kept for the checks below.
    auto got = drain(w, 1);
    w.receive(1, body(bs::FrameWriter(msg::GAMETIME)));
    auto t = only(drain(w, 1), msg::GAMETIME);
    ASSERT_EQ(t.size(), 1u);
    // 30 + 340.5 = 370.5 seconds; less 360 that is 10.5, sent as the whole number 10.
    EXPECT_EQ(t[0].reader().i32(), 10);

    auto countdown = only(got, msg::RESETTIME);
    // One announcement for both steps together: the countdown is not announced again as time goes
    // on.
    ASSERT_EQ(countdown.size(), 1u);
    EXPECT_EQ(countdown[0].reader().i32(), 300);
    auto list = only(got, msg::RANK_LIST);
    ASSERT_FALSE(list.empty());
    // Rankings may have been sent more than once, so the latest is the one checked.
    auto r = list.back().reader();
    EXPECT_EQ(r.i32(), 2);
    auto me = only(got, msg::RANK_ME);
    ASSERT_FALSE(me.empty());
    auto m = me.back().reader();
    EXPECT_GE(*m.i16(), 1);
    EXPECT_EQ(m.i16(), 2);
    EXPECT_EQ(m.i32(), 0);
    EXPECT_EQ(m.remaining(), 0u);
    (void)a;
    // A late joiner learns how much of the countdown is left.
    w.connect(3);
    // The steps are written out because join() would drain the queue and lose the RESETTIME.
    w.receive(3, body(bs::FrameWriter(msg::PROGRAM_VER).i16(4102)));
    w.receive(3, body(bs::FrameWriter(msg::ROOM_CONNECT).i32(0)));
    auto late = only(drain(w, 3), msg::RESETTIME);
    ASSERT_EQ(late.size(), 1u);
    auto left = *late[0].reader().i32();
    EXPECT_GT(left, 0);
    EXPECT_LT(left, 300);
}

TEST(BattleWorld, MonstersMoveAndTakeTargets) {
    bs::World w(with_units(30));
    auto a = join(w, 1);
    // Stand next to one monster: it takes the player as target within one step.
    auto m = w.units_of(bs::Kind::monster).at(0);
    // Two units to the side, measured from where the monster stands now, because no fixed place is
    // known for it.
    move_to(w, 1, a, w.unit(m)->x + 2, w.unit(m)->z);
    std::vector<float> xs;
    for (auto sn : w.units_of(bs::Kind::monster))
        xs.push_back(w.unit(sn)->x);
    // The positions above must be taken before this step. They are matched by index afterwards,
    // which works because no monster is killed in between.
    w.advance(10);
    auto got = drain(w, 1);
    bool targeted = false;
    for (const auto& t : only(got, msg::ATTACKSTART)) {
        auto r = t.reader();
        // The first number is the monster and the second its target. Other monsters may have
        // picked the player too, so the loop looks for this pair among them all.
        if (r.i32() == m && r.i32() == a)
            targeted = true;
    }
    EXPECT_TRUE(targeted);
    std::size_t moved = 0;
    auto monsters = w.units_of(bs::Kind::monster);
    for (std::size_t i = 0; i < monsters.size(); ++i)
        if (w.unit(monsters[i])->x != xs[i])
            ++moved;
    // More than half is enough, because a monster may stand still or move along z alone, which
    // this comparison of x does not see.
    EXPECT_GT(moved, monsters.size() / 2);
}

TEST(BattleWorld, MonsterLevelsGoRoundTheirRangeAndRespawnWithinIt) {
    struct Case {
        int min, max;
        std::set<std::int32_t> levels;
    };
    const Case cases[] = {
        {1, 15, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {1, 3, {1, 2, 3}},
        {4, 4, {4}},
        {0, 99, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},  // clamped
        {9, 2, {9}},                                                   // an empty range
    };
    for (const auto& c : cases) {
        // Thirty monsters go round even the widest range of 15 levels twice, so every level must
        // turn up.
        auto cfg = with_units(30, 0, 10);
        cfg.monster_level_min = c.min;
        cfg.monster_level_max = c.max;
        bs::World w(cfg);
        std::set<std::int32_t> seen;
        for (auto sn : w.units_of(bs::Kind::monster))
            seen.insert(w.unit(sn)->level);
        // A range of 0 to 99 is cut to 1 to 15. With 9 to 2, the lower bound alone is used.
        EXPECT_EQ(seen, c.levels) << c.min << "-" << c.max;
    }

    // A slain monster of the beginners' ground comes back as weak as it was.
    auto cfg = with_units(2, 0, 1);
    cfg.monster_level_min = 1;
    cfg.monster_level_max = 2;
    bs::World w(cfg);
    auto a = join(w, 1);
    // With a range of 1 to 2, the first monster has level 1 and the second level 2.
    auto strongest = w.units_of(bs::Kind::monster).at(1);
    ASSERT_EQ(w.unit(strongest)->level, 2);
    move_to(w, 1, a, w.unit(strongest)->x + 1, w.unit(strongest)->z);
    // Ends as soon as the monster is gone; the limit stops the loop if it cannot be killed.
    for (int i = 0; i < 100 && w.unit(strongest); ++i)
        w.receive(1, body(bs::FrameWriter(msg::SETHP).i32(strongest)));
    ASSERT_EQ(w.unit(strongest), nullptr);
    // Long enough for the slain monster to be replaced.
    w.advance(16);
    // A multiset keeps duplicates, so it also checks that there are two monsters again: levels 1,
    // 2 and 2 would fail. The levels are compared, not the serial numbers, so the replacement is
    // free to have a new one.
    std::multiset<std::int32_t> levels;
    for (auto sn : w.units_of(bs::Kind::monster))
        levels.insert(w.unit(sn)->level);
    EXPECT_EQ(levels, (std::multiset<std::int32_t>{1, 2}));
}

TEST(BattleWorld, SeedMakesRunsRepeatable) {
    // Builds a fresh world for each run, so nothing but the seed differs. Hostile mode is on, so
    // its nonsense has to be repeatable as well.
    auto run = [](std::uint32_t seed) {
        auto cfg = with_units(20);
        cfg.seed = seed;
        cfg.hostile = true;
        bs::World w(cfg);
        join(w, 1);
        std::vector<Bytes> frames;
        // Fifty steps of 0.5 make 25 seconds of game time. The queue is emptied after each step,
        // and the frames are compared byte for byte and in order.
        for (int i = 0; i < 50; ++i) {
            w.advance(0.5);
            bs::Frame f;
            while (w.next_frame(1, f))
                frames.push_back(f);
        }
        return frames;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

TEST(BattleWorld, HostileModeSendsWellFramedNonsenseThenBreaksTheStream) {
    auto cfg = with_units(10);
    cfg.hostile = true;
    cfg.hostile_break_after = 400;
    bs::World w(cfg);
    join(w, 1);
    std::set<std::int16_t> ids;
    // Plays the client's side and keeps its state from frame to frame, so one bad length marks the
    // whole stream as broken.
    bs::StreamAssembler a;
    std::size_t frames = 0;
    for (int i = 0; i < 5000 && !w.close_requested(1); ++i) {
        bs::Frame f;
        // An empty queue means that time has to pass before there is more. The 5000 rounds limit
        // the test to at most 1250 seconds of game time.
        if (!w.next_frame(1, f)) {
            w.advance(0.25);
            continue;
        }
        ++frames;
        std::vector<Bytes> bodies;
        a.feed(f, bodies);
        // Checked before the body count, because the frame with the bad length yields no whole
        // message.
        if (a.broken())
            break;
        ASSERT_EQ(bodies.size(), 1u) << "each frame but the last is whole";
        // The assembler has removed the length, so the id is in the first two bytes of the body,
        // low byte first.
        ids.insert(static_cast<std::int16_t>(bodies[0][0] | (bodies[0][1] << 8)));
    }
    EXPECT_TRUE(a.broken()) << "the last frame has a bad length";
    EXPECT_TRUE(w.close_requested(1));
    EXPECT_GT(frames, 400u);
    // Unknown ids and the forms a client must guard against all appeared.
    for (auto id : {msg::USERINFO, msg::MOVING_USER_ARRAY, msg::SETHP_ARRAY, msg::RANK_LIST,
                    msg::ITEM_EQUIP, msg::ITEM_EQUIP_ALL, msg::CHAT_MSG, msg::USERID})
        EXPECT_TRUE(ids.count(id)) << id;
    bool unknown = false;
    // For this check, an id below 4103 counts as unknown unless it is 18.
    for (auto id : ids)
        if (id < 4103 && id != 18)
            unknown = true;
    EXPECT_TRUE(unknown);
}

TEST(BattleWorld, AClientThatStopsReadingIsDroppedNotQueuedForever) {
    auto c = quiet_config();
    c.outbox_bytes = 4096;
    // Chat limits far above what the loop sends, so that it is the size of the queue that ends the
    // test.
    c.chat_per_second = 1000;
    c.chat_burst = 1000;
    bs::World w(c);
    join(w, 1);
    join(w, 2);
    join(w, 3);
    EXPECT_EQ(w.drop_reason(1), "");
    // Client 1 reads nothing; client 3 reads all it is sent.
    int lines = 0;
    while (w.drop_reason(1).empty() && lines < 1000) {
        w.receive(2, body(bs::FrameWriter(msg::CHAT_MSG).str("a line of chat")));
        ++lines;
        // The sender gets its own lines back, so it has to be drained as well or it would go over
        // the bound too.
        drain(w, 2);
        drain(w, 3);
    }
    EXPECT_NE(w.drop_reason(1).find("does not read"), std::string::npos) << w.drop_reason(1);
    // A line of 14 characters makes a frame of about 24 bytes, so 4096 bytes are full after some
    // 170 lines.
    EXPECT_LT(lines, 200) << "the bound is in bytes, a few thousand of them";
    EXPECT_EQ(w.drop_reason(2), "");
    EXPECT_EQ(w.drop_reason(3), "");
    // What it was sent is still whole up to the moment it is dropped.
    EXPECT_EQ(only(drain(w, 1), msg::CHAT_MSG).size(), static_cast<std::size_t>(lines));
    // The reason follows the present state of the queue and is not remembered, so whoever acts on
    // it must do so before the queue is emptied.
    EXPECT_EQ(w.drop_reason(1), "") << "a drained queue is under its bound again";
}

TEST(BattleWorld, ChatBeyondItsRateIsDroppedAndNothingElseIs) {
    auto c = quiet_config();
    c.chat_per_second = 2;
    c.chat_burst = 5;
    bs::World w(c);
    auto a = join(w, 1);
    auto b = join(w, 2);
    drain(w, 1);
    drain(w, 2);
    // A flood from client 1: its burst is relayed, the rest is not, while client 2's own
    // chat and its equipment change reach everyone.
    for (int i = 0; i < 100; ++i)
        w.receive(1, body(bs::FrameWriter(msg::CHAT_MSG).str("spam")));
    // Sent after the flood, to show that each client has an allowance of its own.
    w.receive(2, body(bs::FrameWriter(msg::CHAT_MSG).str("hello")));
    w.receive(2, body(bs::FrameWriter(msg::ITEM_EQUIP).u8(0).u8(3)));
    for (bs::ClientId id : {bs::ClientId{1}, bs::ClientId{2}}) {
        auto got = drain(w, id);
        std::map<std::int32_t, int> lines_from;
        // Counts the lines by sender, using the serial number at the start of each relayed line.
        for (const Msg& m : only(got, msg::CHAT_MSG))
            ++lines_from[*m.reader().i32()];
        EXPECT_EQ(lines_from[a], 5) << "the burst of client " << id;
        EXPECT_EQ(lines_from[b], 1);
        EXPECT_EQ(only(got, msg::ITEM_EQUIP).size(), 1u);
    }
    // Lines come back at the set rate: two a second.
    w.advance(1.0);
    for (int i = 0; i < 10; ++i)
        w.receive(1, body(bs::FrameWriter(msg::CHAT_MSG).str("spam")));
    // One second at two a second gives back 2 lines, not the whole burst of 5, so 8 of the 10 are
    // dropped.
    EXPECT_EQ(only(drain(w, 2), msg::CHAT_MSG).size(), 2u);
}

TEST(BattleWorld, AConnectionThatNeverAsksForTheVersionIsDropped) {
    auto c = quiet_config();
    c.hello_timeout = 10;
    bs::World w(c);
    w.connect(1);  // says nothing
    w.connect(2);  // asks at once
    w.receive(2, body(bs::FrameWriter(msg::PROGRAM_VER).i16(4102)));
    w.connect(3);  // speaks, but never of the version
    w.receive(3, body(bs::FrameWriter(msg::ROOM_CONNECT).i32(0)));
    // Just under the limit of 10; the step of 0.2 further down brings the total to 10.1.
    w.advance(9.9);
    for (bs::ClientId id : {1, 2, 3})
        EXPECT_EQ(w.drop_reason(id), "") << id;
    w.advance(0.2);
    EXPECT_NE(w.drop_reason(1).find("no version request"), std::string::npos);
    EXPECT_EQ(w.drop_reason(2), "");
    // Asking to join did not stop the clock: the version request is what counts. Client 2 stays
    // although it has never joined.
    EXPECT_NE(w.drop_reason(3).find("no version request"), std::string::npos);
}
