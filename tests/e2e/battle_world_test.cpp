// The battle world end to end: the units the stand-in server announces appear in the
// client's registry, walk where the server says, take damage at the hit moment, die with the
// local player's rewards, and unknown units are asked about only within 35 units.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "battle/battle_fixture.hpp"
#include "battle/dispatcher_rewards.hpp"
#include "e2e/e2e_fixture.hpp"
#include "engine/navigation.hpp"
#include "items/inven_manager.hpp"
#include "protocol/packet_sender.hpp"
#include "world/items.hpp"
#include "world/object_state.hpp"

namespace e2e {
namespace {

struct Announced {
    std::int32_t kind = 0;
    std::int32_t level = 0;
    double time = 0;
};

// Every unit description the server sent, by SN (the latest one).
std::map<std::int32_t, Announced> announced(const Relay& relay) {
    std::map<std::int32_t, Announced> out;
    for (const auto& f : relay.server_frames(id::USERINFO)) {
        FieldReader r(f);
        // Everything up to the level is read, because fields come in order and the level is the
        // last one needed; the health, position and target values are then dropped.
        std::int32_t sn = 0, kind = 0, hp = 0, max = 0, target = 0, level = 0;
        float x = 0, z = 0;
        // The reads stop at the first one that fails, so a frame that is too short adds no entry
        // and leaves an earlier one for the same unit as it was.
        if (r.i32(sn) && r.i32(kind) && r.i32(hp) && r.i32(max) && r.f32(x) && r.f32(z) &&
            r.i32(target) && r.i32(level)) {
            out[sn] = Announced{kind, level, f.time};
        }
    }
    return out;
}

// One reported position. Single and grouped movement messages are both turned into this form, and
// each entry of a group takes the time of its frame.
struct Move {
    double time;
    std::int32_t sn;
    float x, z;
};

// The list keeps the order in which the relay holds the frames; the search for the last report
// before a request relies on that.
std::vector<Move> moves(const Relay& relay) {
    std::vector<Move> out;
    for (const auto& f : relay.from_server()) {
        FieldReader r(f);
        if (f.id == id::MOVING_USER) {
            Move m{f.time, 0, 0, 0};
            if (r.i32(m.sn) && r.f32(m.x) && r.f32(m.z))
                out.push_back(m);
        } else if (f.id == id::MOVING_USER_ARRAY) {
            std::int32_t n = 0;
            if (!r.i32(n))
                continue;
            // A short entry ends the frame but keeps those before it: a count of 3 with only two
            // full entries gives two moves. A count of zero or less gives none.
            for (std::int32_t i = 0; i < n; ++i) {
                Move m{f.time, 0, 0, 0};
                if (!(r.i32(m.sn) && r.f32(m.x) && r.f32(m.z)))
                    break;
                out.push_back(m);
            }
        }
    }
    return out;
}

// SNs the server removed: deaths and players leaving.
std::set<std::int32_t> removed(const Relay& relay) {
    std::set<std::int32_t> out;
    for (const auto& f : relay.from_server()) {
        std::int32_t sn = 0;
        // The id is tested before the frame is decoded, so only these three kinds are read for an
        // SN.
        if ((f.id == id::OBJECT_DIE || f.id == id::ROOM_EXIT_OTHER || f.id == id::USEROBJ_OUT) &&
            FieldReader(f).i32(sn))
            out.insert(sn);
    }
    return out;
}

TEST(BattleWorld, AnnouncedUnitsAppearAndWalkWhereTheServerSays) {
    Battle b(BattleOptions::server(
        {"--units", "40", "--resources", "20", "--crowd", "30", "--seed", "7"}));
    b.join_and_spawn();
    b.run_paced(4);
    // The relay records what was sent, the registry what was handled. Comparing them makes sense
    // only once the client has caught up.
    ASSERT_TRUE(b.drain()) << "the client did not handle every message";

    const auto units = announced(b.relay());
    const auto gone = removed(b.relay());
    const std::int32_t own = b.registry()->m_MySN;
    int present = 0;
    for (const auto& [sn, a] : units) {
        // The set holds no times, so a unit that was removed and announced again is skipped as
        // well.
        if (gone.contains(sn))
            continue;
        const world::NetworkObj* unit = b.registry()->FindUser(sn);
        if (unit == nullptr)
            continue;  // announced off the floor: the client asked to move it
        ++present;
        SCOPED_TRACE(sn);
        EXPECT_EQ(unit->ObjType, a.kind);
        EXPECT_EQ(unit->m_Level, a.level);
        ASSERT_NE(unit->objstate.get(), nullptr);
    }
    // Units that are gone or absent are skipped above, so without this bound the loop could pass
    // having checked nothing.
    EXPECT_GE(present, 10) << "too few of the announced units stand in the world";
    // A lower bound only, as present leaves out units that were seen but have since been removed.
    EXPECT_GE(b.client().summary().battle.units_seen, static_cast<std::uint64_t>(present));

    // A monster the server moves but that fights nobody walks back to where it was placed.
    int idle = 0;
    for (const Move& m : moves(b.relay())) {
        const world::NetworkObj* unit = b.registry()->FindUser(m.sn);
        // Leaves only monsters (kind 0) without a target. The null test must come first, since the
        // others read through unit.
        if (unit == nullptr || m.sn == own || unit->ObjType != 0 || unit->target.get() != nullptr)
            continue;
        SCOPED_TRACE(m.sn);
        ASSERT_NE(unit->m_Nav.get(), nullptr);
        // The goal is compared with the unit's place of origin and not with the reported m.x and
        // m.z, which for an idle monster are not where it is heading.
        EXPECT_FLOAT_EQ(unit->m_Nav.get()->destination().x, unit->originPos.x);
        EXPECT_FLOAT_EQ(unit->m_Nav.get()->destination().z, unit->originPos.z);
        // Counts reports, not monsters: one idle monster reported five times adds five.
        ++idle;
    }
    EXPECT_GT(idle, 0) << "no monster was moved";
}

TEST(BattleWorld, AnotherPlayerWalksWhereTheServerSaysAndTalks) {
    Battle b(BattleOptions::server({"--units", "0", "--resources", "0", "--seed", "5"}));
    b.join_and_spawn();
    ScriptedPlayer scout(b.server_port(), "Scout", 3);
    // All the scout's steps and the final checks are offsets from this one position.
    const engine::Vector3 here = b.me()->transform().position();

    // It comes into view: the client asks about it and places it.
    const auto step_to = [&](float dx, float dz) {
        scout.move(here.x + dx, here.z + dz);
        b.run_paced(0.3);
        scout.poll();
    };
    // Five units away, well within the 35 at which the client asks about unknown units.
    step_to(5, 0);
    ASSERT_TRUE(b.run_until([&] { return b.registry()->FindUser(scout.sn()) != nullptr; }, 5))
        << "never placed";
    const world::NetworkObj* unit = b.registry()->FindUser(scout.sn());
    EXPECT_EQ(unit->ObjType, 1);

    // It walks where it goes.
    for (const auto& [dx, dz] : std::vector<std::pair<float, float>>{{6, 2}, {8, 4}, {3, -6}})
        step_to(dx, dz);
    ASSERT_TRUE(b.drain());
    // The unit found before the walk must still be the registered one; this shows that it was
    // moved rather than placed anew, and the checks below go on using the pointer.
    ASSERT_EQ(b.registry()->FindUser(scout.sn()), unit);
    ASSERT_NE(unit->m_Nav.get(), nullptr);
    // Only the last step, (3, -6), counts: each new report replaces the destination set by the one
    // before.
    EXPECT_FLOAT_EQ(unit->m_Nav.get()->destination().x, here.x + 3);
    EXPECT_FLOAT_EQ(unit->m_Nav.get()->destination().z, here.z - 6);
    // The destination is set at once but the walk takes time; the last leg, from (8, 4) to (3,
    // -6), is about 11.2 units long.
    b.run_paced(1.5);
    const engine::Vector3 there = unit->transform().position();
    EXPECT_LT(std::hypot(there.x - (here.x + 3), there.z - (here.z - 6)), 1.0f)
        << "did not walk there";

    // Its chat line reaches the player, and so does its leaving.
    scout.chat("hello there");
    ASSERT_TRUE(b.run_until([&] { return b.client().summary().battle.chat_lines > 0; }, 5));
    const auto lines = engine::journal().texts(engine::JournalKind::console);
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) {
                               // Only the two ends are matched, so the way the speaker is shown
                               // between them is left open.
                               return l.starts_with("[chat] ") && l.ends_with(": hello there");
                           }),
              lines.end());
    EXPECT_EQ(b.client().summary().battle.units_by_kind[1], 2u);  // the scout and the local player
}

TEST(BattleWorld, UnknownUnitsAreAskedAboutOnlyWithin35UnitsAndOnce) {
    Battle b(BattleOptions::server(
        {"--units", "80", "--resources", "0", "--crowd", "55", "--seed", "11"}));
    b.join_and_spawn();
    // Separates requests made while there was no local player to measure from, which the distance
    // rule doesn't cover.
    const double spawned_at = b.now();
    const engine::Vector3 here = b.me()->transform().position();
    b.run_paced(4);
    ASSERT_TRUE(b.drain());
    ASSERT_NE(b.me(), nullptr);
    const engine::Vector3 there = b.me()->transform().position();
    // Every distance below is taken from the spawn position, which holds only while the player
    // stays there.
    ASSERT_LT(std::hypot(there.x - here.x, there.z - here.z), 0.5f) << "the local player moved";

    const std::int32_t own = b.registry()->m_MySN;
    const auto all_moves = moves(b.relay());
    const auto answers = b.relay().server_frames(id::USERINFO);
    auto distance = [&](const Move& m) { return std::hypot(m.x - here.x, m.z - here.z); };

    std::set<std::int32_t> asked;
    int checked = 0;
    for (const auto& req : b.relay().client_frames(id::USERINFO)) {
        std::int32_t sn = 0;
        ASSERT_TRUE(FieldReader(req).i32(sn));
        // The own unit is requested as part of joining, not because it came near.
        if (sn == own)
            continue;
        SCOPED_TRACE(sn);
        // Not asked again while the first request waits for its answer.
        if (asked.contains(sn)) {
            bool answered_between = false;
            for (const auto& a : answers) {
                std::int32_t asn = 0;
                // An answer with the same time stamp as the request counts as having come before
                // it.
                if (FieldReader(a).i32(asn) && asn == sn && a.time <= req.time)
                    answered_between = true;
            }
            EXPECT_TRUE(answered_between) << "asked twice while pending";
        }
        // Done before the time check, so requests from before the spawn still count as asked, both
        // for the repeat check above and for the far units below.
        asked.insert(sn);
        if (req.time < spawned_at)
            continue;  // before the local player existed, every unit is asked about
        const Move* reported = nullptr;
        for (const Move& m : all_moves) {
            // Later matches overwrite earlier ones, which leaves the last report up to the time of
            // the request. The pointer goes into all_moves, which must not change meanwhile.
            if (m.sn == sn && m.time <= req.time)
                reported = &m;
        }
        ASSERT_NE(reported, nullptr) << "asked about a unit never reported";
        // The unit may have walked a little between the reported move and the one handled.
        EXPECT_LT(distance(*reported), 35.0f + 2.0f);
        ++checked;
    }
    EXPECT_GT(checked, 0) << "nothing was asked about after the spawn";

    // Units that stayed well outside 35 units were never asked about.
    std::map<std::int32_t, float> nearest;
    for (const Move& m : all_moves) {
        if (m.time < spawned_at)
            continue;
        // The first report of a unit creates its entry and later ones can only lower it: distances
        // of 50, 41 and 44 leave 41.
        auto [it, added] = nearest.try_emplace(m.sn, distance(m));
        if (!added)
            it->second = std::min(it->second, distance(m));
    }
    const auto described = announced(b.relay());
    int far_units = 0;
    for (const auto& [sn, d] : nearest) {
        // The 2 units of slack used above apply here too, so a unit that came to 36 proves nothing
        // and is skipped, while one that stayed at 40 is checked. Units the server described are
        // left out.
        if (d < 37.0f || described.contains(sn))
            continue;
        ++far_units;
        EXPECT_FALSE(asked.contains(sn)) << "asked about unit " << sn << " at " << d;
    }
    EXPECT_GT(far_units, 0) << "the server reported no unit beyond 35 units";
}

TEST(BattleWorld, DamageShowsAtTheHitMomentAndAKillPaysItsRewards) {
    // Declared before the battle and the connections, so that both lists are destroyed after them
    // and the handlers, which hold references, can't outlive what they write to.
    std::vector<std::pair<world::ItemType, std::int64_t>> given;
    std::vector<std::int32_t> trophies;
    Battle b(BattleOptions::server(
        {"--units", "30", "--resources", "0", "--crowd", "20", "--seed", "3"}));
    const engine::Connection award =
        world::trophy_award().connect([&](std::int32_t t) { trophies.push_back(t); });
    b.join_and_spawn();
    // What reaches the battle's backpack.
    ASSERT_NE(items::InvenManager::current.get(), nullptr);
    // Connected only after the join, when the inventory manager is known to exist; the trophy
    // signal above needs no such wait.
    const engine::Connection backpack = items::InvenManager::current->events.arrived.connect(
        [&](world::ItemType type, std::int64_t added, std::int64_t) {
            given.emplace_back(type, added);
        });
    b.run_paced(2);
    ASSERT_TRUE(b.drain());

    // The weakest monster in view is the target.
    player::MyPlayer* me = b.me();
    world::NetworkObj* monster = nullptr;
    for (const auto& ref : b.registry()->GetPlayerList()) {
        world::NetworkObj* u = ref.get();
        // The state is tested here because the comparison below reads health through it for both
        // units.
        if (u == nullptr || u->ObjType != 0 || u->DeadMode || u->objstate.get() == nullptr)
            continue;
        if (monster == nullptr || u->objstate.get()->currentHp < monster->objstate.get()->currentHp)
            monster = u;
    }
    ASSERT_NE(monster, nullptr) << "no monster in view";
    // SN and level are copied now, since the unit leaves the registry when it dies and the reward
    // checks come after that.
    const std::int32_t sn = monster->GetSN();
    const std::int32_t level = monster->m_Level;
    world::ObjectState* hp = monster->objstate.get();
    ASSERT_NE(hp, nullptr);
    // The attack call below names no unit, so the target has to be set beforehand.
    me->target = &monster->transform();

    // One strike: the server's new value waits for the hit moment.
    const std::int32_t shown = hp->currentHp;
    // Counted before the request goes out, so the wait can't be ended by a reply to something
    // earlier.
    const std::size_t replies = b.relay().server_frames(id::SETHP).size();
    protocol::CPacketSender::SETHP_REQ_SEND(sn);
    ASSERT_TRUE(
        b.run_until([&] { return b.relay().server_frames(id::SETHP).size() > replies; }, 5));
    // Without this, the unchanged health below could simply mean that the client hadn't yet
    // handled the reply.
    ASSERT_TRUE(b.drain());
    std::int32_t reported_sn = 0, reported_hp = 0;
    {
        const auto frames = b.relay().server_frames(id::SETHP);
        FieldReader r(frames.back());
        ASSERT_TRUE(r.i32(reported_sn) && r.i32(reported_hp));
    }
    ASSERT_EQ(reported_sn, sn);
    // Must be strictly lower, or the shown and the pending value could not be told apart in the
    // next checks.
    ASSERT_LT(reported_hp, shown);
    EXPECT_EQ(hp->currentHp, shown) << "shown before the hit moment";
    // The list holds the new health itself, not the amount lost: if 100 is shown and the server
    // reports 90, it holds 90.
    EXPECT_EQ(hp->damageList, std::vector<std::int32_t>{reported_hp});
    // The unit's own hit moment only: the local player's full strike would also ask the
    // server for a new value, whose reply could land in the pending slot within 0.1 s.
    me->world::NetworkObj::aniAttack(0.0f, 1);
    b.run_for(0.1);
    EXPECT_EQ(hp->currentHp, reported_hp) << "not shown at the hit moment";
    // The pending value is used up when it is shown, so a later hit can't apply it again.
    EXPECT_TRUE(hp->damageList.empty());

    // Strikes until it dies: the kill is the local player's, and so are its rewards.
    const std::int64_t exp_before = battle_test::stored_experience();
    const auto died = [&] {
        for (const auto& f : b.relay().server_frames(id::OBJECT_DIE)) {
            std::int32_t dead = 0;
            if (FieldReader(f).i32(dead) && dead == sn)
                return true;
        }
        return false;
    };
    // At most 400 strikes over 20 s of running. The death is looked for before each one, so the
    // loop stops as soon as the relay has seen it.
    for (int i = 0; i < 400 && !died(); ++i) {
        protocol::CPacketSender::SETHP_REQ_SEND(sn);
        b.run_for(0.05);
    }
    ASSERT_TRUE(died()) << "the monster did not die: level " << level << ", hp " << hp->currentHp
                        << ", " << b.relay().server_frames(id::SETHP).size() << " replies, me "
                        << (b.me() ? "alive" : "gone")
                        << ", dies: " << b.relay().server_frames(id::OBJECT_DIE).size();
    // The relay sees the death before the client has handled it, and the registry and the rewards
    // change only with the handling.
    ASSERT_TRUE(b.drain());
    EXPECT_EQ(b.registry()->FindUser(sn), nullptr);

    const battle::MonsterReward& reward = battle::monster_reward(level);
    EXPECT_EQ(battle_test::stored_experience() - exp_before,
              std::int64_t{battle::kill_experience(level)} + reward.extra_exp)
        << "level " << level;
    std::vector<std::pair<world::ItemType, std::int64_t>> want_items;
    // The lists are compared in order, so the items must arrive as the reward lists them, with
    // nothing else since the handler was connected.
    for (const auto& item : reward.item_list())
        want_items.emplace_back(item.type, item.count);
    EXPECT_EQ(given, want_items) << "level " << level;
    // A negative number means no trophy; 0 is a valid one and must be awarded.
    if (reward.trophy >= 0) {
        EXPECT_EQ(trophies, std::vector<std::int32_t>{reward.trophy});
    } else {
        EXPECT_TRUE(trophies.empty());
    }
    // Other units may have died during the run too, so this is a lower bound.
    EXPECT_GE(b.client().summary().battle.deaths, 1u);
    EXPECT_TRUE(Battle::console_has(
        fmt::format("[unit] monster LV.{} #{} dies, killed by you", level, sn)));
}

}  // namespace
}  // namespace e2e
