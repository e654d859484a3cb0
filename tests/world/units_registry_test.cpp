// The unit registry: creation and update by kind, the floor test and its re-rolls, removal,
// the attack buttons, and values from the server that must create nothing.

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/animator.hpp"
#include "engine/log.hpp"
#include "engine/settings.hpp"
#include "units_fixture.hpp"
#include "world/sn_index.hpp"
#include "world/spawn_ranges.hpp"

namespace units_test {
namespace {

namespace id = battle_test::id;

TEST_F(BattleTest, MonsterOnTheFloorStandsAtTheRayHitAndIsRegistered) {
    world::NetworkObj* m = monster(11, {kFloorX, 0, kFloorZ}, 2, 80);
    ASSERT_NE(m, nullptr);
    // The ground under the spot decides the height. The reported y is not used for it.
    EXPECT_EQ(m->transform().position(), engine::Vector3(kFloorX, 0.0f, kFloorZ));
    EXPECT_EQ(m->object().tag(), "Enemy");
    EXPECT_EQ(m->ObjType, world::kKindMonster);
    EXPECT_EQ(m->m_Level, 2);
    // The spot where the unit was placed becomes the centre of its leash.
    EXPECT_EQ(m->originPos, m->transform().position());
    ASSERT_NE(m->objstate.get(), nullptr);
    EXPECT_EQ(m->objstate->currentHp, 80);
    EXPECT_EQ(m->objstate->maxHp, 100);
    ASSERT_NE(m->m_Nav.get(), nullptr);
    EXPECT_TRUE(m->m_Nav->enabled());
    // A spot on the floor needs no new position, so the server is not asked for one.
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(bm().unit_count(), 1u);
}

TEST_F(BattleTest, OffTheFloorCreatesNothingAndAsksForTheFirstDrawnSpotOnTheFloor) {
    struct Case {
        const char* what;
        float x, z;
        std::initializer_list<double> draws;  // x, z pairs
        float want_x, want_z;
    };
    // At most three pairs are drawn. In the first row (350, 500) misses and (200, 600) lies on the
    // floor, so the pair (700, 700) is never read. In the last row all three miss, and the third
    // is sent although it is off the floor too.
    const Case cases[] = {
        {"water, second draw on floor", kWaterX, kWaterZ, {350, 500, 200, 600, 700, 700}, 200, 600},
        {"rock, first draw on floor", kRockX, kRockZ, {200, 600, 350, 500, 700, 700}, 200, 600},
        {"three misses send the third", kWaterX, kWaterZ, {350, 500, 360, 510, 370, 520}, 370, 520},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forget_sent();
        engine::random().script(c.draws);
        // The unit is not created at the drawn spot. The request only names that spot, and the
        // unit appears once the server announces it again.
        bm().AddMonster(21, 50, 50, -1, {c.x, 0, c.z}, 2);
        EXPECT_EQ(bm().FindUser(21), nullptr);
        const auto respawn = sent_of(id::RESPAWN);
        ASSERT_EQ(respawn.size(), 1u);
        EXPECT_EQ(respawn[0].sn, 21);
        EXPECT_EQ(respawn[0].x, c.want_x);
        EXPECT_EQ(respawn[0].z, c.want_z);
        // A row that finds the floor early leaves pairs unread, and these would feed the next
        // row's draws.
        engine::random().clear_script();
    }
    EXPECT_EQ(bm().unit_count(), 0u);
}

TEST(SpawnRanges, RangesPerMapKindAndLevel) {
    struct Case {
        int map, kind, level;
        float z;
        world::SpawnRange want;
    };
    // On map 4 the range is the same in both rows, whatever the kind and level. For resources of
    // level 2 and 3 the reported z picks the half: 320 gives 301 to 719, while exactly 300 gives
    // 80 to 299. Level 1 ignores z, as its row with 600 shows. Levels without a range of their
    // own, down to the smallest integer, fall back to a default, so the lookup must not do
    // arithmetic on the level that could overflow.
    const Case cases[] = {
        {4, world::kKindMonster, 3, 0, {80, 513, 80, 294}},
        {4, world::kKindResource, 6, 500, {80, 513, 80, 294}},
        {0, world::kKindMonster, 1, 0, {80, 719, 80, 499}},
        {0, world::kKindMonster, 7, 0, {80, 719, 80, 499}},
        {1, world::kKindMonster, 6, 0, {80, 719, 80, 719}},
        {2, world::kKindMonster, 9, 0, {80, 719, 350, 719}},
        {3, world::kKindMonster, 3, 0, {80, 719, 350, 719}},
        {5, world::kKindMonster, 10, 0, {80, 719, 400, 719}},
        {0, world::kKindMonster, 0, 0, {80, 719, 400, 719}},
        {0, world::kKindMonster, std::numeric_limits<int>::min(), 0, {80, 719, 400, 719}},
        {0, world::kKindResource, 1, 600, {80, 719, 80, 299}},
        {0, world::kKindResource, 2, 320, {80, 719, 301, 719}},
        {0, world::kKindResource, 3, 300, {80, 719, 80, 299}},
        {0, world::kKindResource, 4, 0, {80, 719, 80, 599}},
        {0, world::kKindResource, 5, 0, {80, 719, 400, 719}},
        {0, world::kKindResource, 6, 0, {80, 719, 500, 719}},
        {0, world::kKindResource, 7, 0, {80, 719, 80, 719}},
        {0, world::kKindResource, -1, 0, {80, 719, 80, 719}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "map " << c.map << " kind " << c.kind << " level " << c.level);
        const world::SpawnRange r = world::spawn_range(c.map, c.kind, c.level, c.z);
        EXPECT_EQ(r.x_low, c.want.x_low);
        EXPECT_EQ(r.x_high, c.want.x_high);
        EXPECT_EQ(r.z_low, c.want.z_low);
        EXPECT_EQ(r.z_high, c.want.z_high);
    }
    // The local player has a range of its own, which depends on the map alone.
    const world::SpawnRange local = world::local_player_range(0);
    EXPECT_EQ(local.x_low, 100);
    EXPECT_EQ(local.z_high, 269);
    const world::SpawnRange local4 = world::local_player_range(4);
    EXPECT_EQ(local4.x_high, 499);
    EXPECT_EQ(local4.z_high, 299);
}

TEST_F(BattleTest, ResourceRerollsStayInTheHalfOfTheReportedZ) {
    // Rocks of the test at z 320 and z 300 exactly: both off the floor.
    add_rock(500.0f, 320.0f);
    add_rock(500.0f, 300.0f);
    // The draws are not scripted here, so 40 rounds sample the ranges. A draw from the wrong half
    // would soon fall outside the limits.
    for (int i = 0; i < 40; ++i) {
        forget_sent();
        // The first resource is reported at z 320 and the second at exactly 300, one on each side
        // of the split, and each must be sent back into its own half.
        bm().AddObject(31, 5, 5, -1, {500.0f, 0, 320.0f}, 2);
        bm().AddObject(32, 5, 5, -1, {500.0f, 0, 300.0f}, 3);
        const auto respawn = sent_of(id::RESPAWN);
        ASSERT_EQ(respawn.size(), 2u);
        EXPECT_GE(respawn[0].z, 301.0f);
        EXPECT_LE(respawn[0].z, 719.0f);
        EXPECT_GE(respawn[1].z, 80.0f);
        EXPECT_LE(respawn[1].z, 299.0f);
    }
    EXPECT_EQ(bm().unit_count(), 0u);
}

TEST_F(BattleTest, RerolledSpotsFollowTheMapOfTheStoredServer) {
    // Level 3 monsters land at z 350 or more on the large maps; on map 4 every kind stays
    // inside x 80-513, z 80-294.
    struct Case {
        int scene, server, kind;
        float x, z;
        float x_low, x_high, z_low, z_high;
    };
    // The upper limits are one less than in the range table, 718 for 719 and 512 for 513, because
    // a draw never returns the high end of its range.
    const Case cases[] = {
        {scenes::kBattleScene, 0, world::kKindMonster, kWaterX, kWaterZ, 80, 718, 350, 718},
        {scenes::kBattleColdScene, 2, world::kKindMonster, 550, 250, 80, 718, 350, 718},
        {scenes::kBattleSmallScene, 4, world::kKindMonster, 300, 200, 80, 512, 80, 293},
        {scenes::kBattleSmallScene, 4, world::kKindResource, 300, 200, 80, 512, 80, 293},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        load(c.scene);
        // The server index, not the name of the scene, selects the map whose ranges are used.
        bm().Serverindex = c.server;
        // The same SN can be announced 50 times because none of these calls registers a unit.
        // Every one of them must end in exactly one request.
        for (int i = 0; i < 50; ++i) {
            if (c.kind == world::kKindMonster)
                bm().AddMonster(41, 5, 5, -1, {c.x, 0, c.z}, 3);
            else
                bm().AddObject(41, 5, 5, -1, {c.x, 0, c.z}, 3);
        }
        const auto respawn = sent_of(id::RESPAWN);
        ASSERT_EQ(respawn.size(), 50u);
        for (const auto& m : respawn) {
            EXPECT_GE(m.x, c.x_low);
            EXPECT_LE(m.x, c.x_high);
            EXPECT_GE(m.z, c.z_low);
            EXPECT_LE(m.z, c.z_high);
            // Drawn coordinates are whole numbers, so a fraction here would mean that the reported
            // position had slipped through.
            EXPECT_EQ(m.x, std::floor(m.x));
        }
        EXPECT_EQ(bm().unit_count(), 0u);
    }
}

TEST_F(BattleTest, LocalPlayerOffTheFloorIsRerolledUpToThirtyTimesRemotePlayersAreNot) {
    // Remote: placed where the one ray hit, even on a rock.
    world::NetworkObj* remote = remote_player(51, {kRockX, 0, kRockZ});
    ASSERT_NE(remote, nullptr);
    // The top of the rock is at y 4. A remote player is put wherever the ray hits, since its own
    // client has settled the spot already.
    EXPECT_FLOAT_EQ(remote->transform().position().y, 4.0f);
    EXPECT_EQ(remote->object().tag(), "Enemy");
    EXPECT_EQ(remote->ObjType, world::kKindPlayer);

    // Local: draws until the floor; here the first two land on the rock, the third on floor.
    bm().m_MySN = 52;
    engine::random().script({121, 121, 120, 122, 200, 200});
    bm().AddPlayer(52, 90, 100, -1, {kWaterX, 0, kWaterZ}, 4);
    player::MyPlayer* me = player::local_player();
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->transform().position(), engine::Vector3(200, 0, 200));
    // Exactly three pairs were used: two that land on the rock and the one on the floor that ends
    // the search.
    EXPECT_EQ(engine::random().scripted_left(), 0u);
    EXPECT_EQ(me->object().tag(), "Player");
    EXPECT_EQ(me->ObjType, world::kKindPlayer);
    EXPECT_EQ(me->m_Level, 4);
    EXPECT_EQ(me->objstate->currentHp, 90);
    EXPECT_EQ(bm().FindUser(52), me);
}

TEST_F(BattleTest, LocalPlayerWithoutAnyFloorStopsAfterThirtyDrawsAtTheLastSpot) {
    // A map without floor: every ray misses, so the thirtieth draw is used as it is.
    engine::destroy(*scenes::find_scene_object("Ground"));
    engine::testing::step_frames(1);
    std::vector<double> draws;
    // 31 pairs are scripted, one more than may be drawn. The two values left over prove that the
    // search stops after the thirtieth pair, which for i = 29 is (129, 179).
    for (int i = 0; i < 31; ++i) {
        draws.push_back(100 + i);
        draws.push_back(150 + i);
    }
    engine::random().clear_script();
    for (double d : draws)
        engine::random().script({d});
    bm().m_MySN = 60;
    bm().AddPlayer(60, 10, 10, -1, {10, 0, 10}, 1);
    ASSERT_NE(bm().myPlayer.get(), nullptr);
    EXPECT_EQ(engine::random().scripted_left(), 2u);
    // With no ray hit to give a height, the unit ends up at y 0.
    EXPECT_EQ(bm().myPlayer->transform().position(), engine::Vector3(129, 0, 179));
}

TEST_F(BattleTest, WithoutALocalPlayerFactoryTheOwnUnitIsNotCreated) {
    bm().local_player_factory = nullptr;
    bm().m_MySN = 61;
    // Counted before the call, so that a body built first and then given up for want of a player
    // component would show up as one object too many.
    const std::size_t objects = engine::runtime().objects().size();
    bm().AddPlayer(61, 10, 10, -1, {kFloorX, 0, kFloorZ}, 1);
    EXPECT_EQ(bm().myPlayer.get(), nullptr);
    EXPECT_EQ(bm().FindUser(61), nullptr);
    EXPECT_EQ(engine::runtime().objects().size(), objects) << "no body left behind";
    // Other players need no factory.
    EXPECT_NE(remote_player(62), nullptr);
}

TEST_F(BattleTest, AnnouncingAKnownSnUpdatesItInPlace) {
    struct Case {
        const char* what;
        int kind;
        std::int32_t sn;
        bool agent;
    };
    const Case cases[] = {
        {"monster", world::kKindMonster, 71, true},
        {"remote player", world::kKindPlayer, 72, true},
        {"world resource", world::kKindResource, 73, false},
        {"player-built object", world::kKindUserObject, 74, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Calls the entry point that belongs to the kind, so all four kinds go through the same
        // steps: create, announce again, compare.
        auto add = [&](engine::Vector3 pos, std::int32_t hp, std::int32_t level) {
            switch (c.kind) {
                case world::kKindMonster:
                    bm().AddMonster(c.sn, hp, 100, -1, pos, level);
                    break;
                case world::kKindPlayer:
                    bm().AddPlayer(c.sn, hp, 100, -1, pos, level);
                    break;
                case world::kKindResource:
                    bm().AddObject(c.sn, hp, 100, -1, pos, level);
                    break;
                default:
                    bm().AddUserObject(c.sn, hp, 100, -1, pos, level);
                    break;
            }
        };
        const std::size_t before = bm().unit_count();
        add({kFloorX, 0, kFloorZ}, 100, 7);
        world::NetworkObj* first = bm().FindUser(c.sn);
        ASSERT_NE(first, nullptr);
        // Only monsters and players carry an agent. For the other two kinds m_Nav must not be used
        // here.
        if (c.agent)
            first->m_Nav->set_destination({kFloorX + 5, 0, kFloorZ});
        add({kFloorX + 20, 0, kFloorZ + 30}, 40, 8);
        world::NetworkObj* again = bm().FindUser(c.sn);
        // The same pointer has to come back. A replaced unit would leave every reference to the
        // old one, such as a target, empty.
        EXPECT_EQ(again, first);
        EXPECT_EQ(bm().unit_count(), before + 1);
        EXPECT_EQ(again->transform().position(), engine::Vector3(kFloorX + 20, 0, kFloorZ + 30));
        EXPECT_EQ(again->objstate->currentHp, 40);
        EXPECT_EQ(again->m_Level, 8);
        EXPECT_EQ(again->ObjType, c.kind);
        // The old path led to a spot near the first position. If it survived the jump, the unit
        // would walk off towards a goal that no longer applies.
        if (c.agent) {
            EXPECT_TRUE(again->m_Nav->enabled());
            EXPECT_FALSE(again->m_Nav->has_path());  // switched off for the move
        }
    }
    // A known unit reported off the floor stays where it is and is asked to move.
    forget_sent();
    // The update takes the floor test as well. When it fails, the unit already there must be
    // neither moved nor removed.
    bm().AddMonster(71, 5, 5, -1, {kWaterX, 0, kWaterZ}, 7);
    EXPECT_EQ(bm().FindUser(71)->transform().position(),
              engine::Vector3(kFloorX + 20, 0, kFloorZ + 30));
    EXPECT_EQ(sent_of(id::RESPAWN).size(), 1u);
}

TEST_F(BattleTest, RemovalWithAndWithoutTheDeathMotion) {
    struct Case {
        const char* what;
        bool motion;
        bool targeted;
    };
    const Case cases[] = {
        {"motion, the local player's target", true, true},
        {"motion, not targeted", true, false},
        {"no motion, the local player's target", false, true},
        {"no motion, not targeted", false, false},
    };
    // Created once for all four cases, and the only unit left at the end.
    player::MyPlayer* me = local_player(7, {kFloorX + 3, 0, kFloorZ});
    ASSERT_NE(me, nullptr);
    std::int32_t sn = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++sn;
        world::NetworkObj* m = monster(sn, {kFloorX, 0, kFloorZ}, 1, 7);
        ASSERT_NE(m, nullptr);
        // These references read as empty once their object is destroyed, so the body and the unit
        // component can be followed separately after the removal.
        engine::Ref<engine::Object> body(&m->object());
        engine::Ref<world::NetworkObj> unit(m);
        if (c.targeted) {
            // Both fields are set, as they would be after FindEnemy picked this monster.
            me->target = &m->transform();
            me->m_targetSn = sn;
        } else {
            me->target.reset();
        }
        forget_sent();
        // For a targeted unit the removal also drops the local player's target and reports it with
        // an SN of -1. Without that the server would go on counting an attack on a unit that is
        // gone.
        bm().DeleteUser(sn, c.motion);

        EXPECT_EQ(bm().FindUser(sn), nullptr);
        EXPECT_FALSE(unit);  // the unit component goes at once either way
        const auto attack = sent_of(id::ATTACKSTART);
        if (c.targeted) {
            ASSERT_EQ(attack.size(), 1u);
            EXPECT_EQ(attack[0].sn, -1);
            EXPECT_FALSE(me->target);
        } else {
            EXPECT_TRUE(attack.empty());
        }
        if (c.motion) {
            ASSERT_TRUE(body);
            // The body left behind is scenery: its tag no longer marks an enemy, and the hit
            // points and the agent are gone, so it can be neither hit nor moved.
            EXPECT_EQ(body->tag(), "Die");
            EXPECT_EQ(body->get_component<world::ObjectState>(), nullptr);
            EXPECT_EQ(body->get_component<engine::NavMeshAgent>(), nullptr);
            EXPECT_TRUE(engine::journal().contains(engine::JournalKind::animator_trigger,
                                                   body->name() + ":Die"));
            // The two steps straddle the 5 s lifetime of the body: still there after 4.9 s, gone
            // after 5.1 s.
            engine::testing::step_seconds(4.9f);
            EXPECT_TRUE(body);
            engine::testing::step_seconds(0.2f);
            EXPECT_FALSE(body);
        } else {
            EXPECT_FALSE(body);
        }
    }
    // Unknown SNs do nothing; the local player's target SN is left as the server set it.
    bm().DeleteUser(9999, true);
    bm().DeleteUser(9999, false);
    // The local player is the only unit left. The unknown SNs neither removed it nor added
    // anything.
    EXPECT_EQ(bm().unit_count(), 1u);
}

TEST_F(BattleTest, AUnitDestroyedElsewhereReadsAbsentAndItsSnCanComeBack) {
    world::NetworkObj* m = monster(200);
    ASSERT_NE(m, nullptr);
    // The object is destroyed without telling the registry, so its entry still exists but points
    // at nothing. Lookups have to treat such an entry as absent.
    engine::destroy(m->object());
    EXPECT_EQ(bm().FindUser(200), nullptr);
    world::NetworkObj* back = monster(200);
    ASSERT_NE(back, nullptr);
    // The new unit takes over the SN and the dead entry is not counted, so the count is one and
    // not two.
    EXPECT_EQ(bm().unit_count(), 1u);
    bm().DeleteUser(200, false);
    EXPECT_EQ(bm().unit_count(), 0u);
    // The local player destroyed at the end of the match counts as absent.
    player::MyPlayer* me = local_player(8);
    ASSERT_NE(me, nullptr);
    bm().DeleteUser(8, true);
    EXPECT_EQ(bm().myPlayer.get(), nullptr);
    // The buttons and the joystick can still be used after the local player is gone. These calls
    // must simply do nothing.
    bm().AnimIndex(1);
    bm().JoyStickMove({1, 0});
}

TEST_F(BattleTest, FindUserKeepsCreationOrderWhenSnsChange) {
    world::NetworkObj* a = monster(301);
    world::NetworkObj* b = monster(302);
    world::NetworkObj* c = monster(303);
    ASSERT_TRUE(a && b && c);
    c->SetSN(301);  // two units now share an SN: the first created wins
    EXPECT_EQ(bm().FindUser(301), a);
    // Changing an SN has to drop the old key as well, or 303 would still lead to this unit.
    EXPECT_EQ(bm().FindUser(303), nullptr);
    // Removing the first holder of a shared SN must uncover the second one. An index that simply
    // erased the key would lose c although it is still registered.
    bm().DeleteUser(301, false);
    EXPECT_EQ(bm().FindUser(301), c);
    EXPECT_EQ(bm().FindUser(302), b);
    // The list follows creation order, not SN order, so b with 302 stands before c with 301.
    const auto list = bm().GetPlayerList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].get(), b);
    EXPECT_EQ(list[1].get(), c);
    EXPECT_EQ(bm().FindAllUnit(302), b);
}

TEST_F(BattleTest, ManySnsIncludingExtremeOnesStayFindable) {
    std::vector<std::int32_t> sns{std::numeric_limits<std::int32_t>::min(), -1, 0,
                                  std::numeric_limits<std::int32_t>::max()};
    // All these SNs have the same low 16 bits, so an index that placed keys by their low bits
    // alone would pile them up in one place.
    for (std::int32_t i = 0; i < 300; ++i)
        sns.push_back(i * 65536 + 3);
    for (std::size_t i = 0; i < sns.size(); ++i) {
        // A grid of 20 columns, 12 units apart, gives every resource a spot of its own.
        const float x = 20.0f + static_cast<float>(i % 20) * 12.0f;
        const float z = 20.0f + static_cast<float>(i / 20) * 12.0f;
        bm().AddObject(sns[i], 5, 5, -1, {x, 0, z}, 1);
    }
    ASSERT_EQ(bm().unit_count(), sns.size());
    for (std::int32_t sn : sns) {
        ASSERT_NE(bm().FindUser(sn), nullptr) << sn;
        EXPECT_EQ(bm().FindUser(sn)->GetSN(), sn);
        // Two SNs are left out because their successor cannot serve as an unknown one: adding 1 to
        // the maximum would overflow, and -1 + 1 is 0, which is registered.
        if (sn != std::numeric_limits<std::int32_t>::max() && sn != -1) {
            EXPECT_EQ(bm().FindUser(sn + 1), nullptr);
        }
    }
    // Every second unit goes, so each survivor has removed neighbours. Afterwards exactly the odd
    // positions must still be found.
    for (std::size_t i = 0; i < sns.size(); i += 2)
        bm().DeleteUser(sns[i], false);
    for (std::size_t i = 0; i < sns.size(); ++i) {
        EXPECT_EQ(bm().FindUser(sns[i]) != nullptr, i % 2 == 1) << sns[i];
    }
}

TEST_F(BattleTest, RemovalsKeepEveryOtherUnitFindableInCreationOrder) {
    // SNs spread as a server hands them out, removed in a scrambled order with new units
    // coming in between; the registry must agree with a plain list at every step.
    std::vector<std::int32_t> alive;
    std::int32_t next_sn = 1;
    // Announces the next SN and moves the counter on. The list records only units that were really
    // registered, since a spot off the floor creates none.
    const auto add = [&] {
        const std::int32_t sn = next_sn * 7919;
        const auto i = static_cast<float>(next_sn++ % 400);
        // x wraps within 240 units while z keeps growing, which spreads the units over the map.
        bm().AddObject(sn, 5, 5, -1, {20.0f + std::fmod(i * 12.0f, 240.0f), 0, 20.0f + i}, 1);
        if (bm().FindUser(sn) != nullptr)
            alive.push_back(sn);
    };
    for (int i = 0; i < 300; ++i)
        add();
    // Makes sure that enough units were registered for the removals below to put the index to
    // work.
    ASSERT_GT(alive.size(), 250u);
    // A fixed start value gives the same order on every run, so a failing round can be repeated.
    // The unsigned type makes the overflow in the multiplication well defined.
    std::uint32_t scramble = 17;
    for (int round = 0; round < 400 && !alive.empty(); ++round) {
        scramble = scramble * 1103515245u + 12345u;
        // The low bits of this kind of generator repeat after a few steps, so they are shifted out
        // before the remainder is taken.
        const std::size_t k = (scramble >> 8) % alive.size();
        const std::int32_t gone = alive[k];
        bm().DeleteUser(gone, false);
        // Erasing in place keeps the remaining SNs in creation order, which the comparison with
        // GetPlayerList relies on. Swapping with the last entry would break it.
        alive.erase(alive.begin() + static_cast<std::ptrdiff_t>(k));
        // One new unit for every three removals, so that entries are also added to a table that
        // has had removals.
        if (round % 3 == 0)
            add();
        ASSERT_EQ(bm().FindUser(gone), nullptr) << "round " << round;
        ASSERT_EQ(bm().unit_count(), alive.size());
        const auto list = bm().GetPlayerList();
        for (std::size_t i = 0; i < alive.size(); ++i) {
            ASSERT_NE(bm().FindUser(alive[i]), nullptr) << alive[i] << " in round " << round;
            ASSERT_EQ(list[i]->GetSN(), alive[i]) << "creation order, round " << round;
        }
    }
}

TEST(SnIndex, RemovalsLeaveEveryOtherKeyReachable) {
    // A table kept near its fullest, keys added and removed at random against a plain map:
    // a removal that broke a probe run would lose a key behind it.
    world::SnIndex index;
    std::unordered_map<std::int32_t, std::size_t> model;
    // The seed is fixed, so the step number in a failure message leads to the same state again.
    std::mt19937 rng(7);
    // With 10001 possible keys and 20000 steps many keys come up again, which exercises repeated
    // inserts as well as erases of keys that are present.
    std::uniform_int_distribution<std::int32_t> key(-5000, 5000);
    for (int step = 0; step < 20000; ++step) {
        const std::int32_t sn = key(rng);
        // Inserts are twice as likely as erases, which keeps the table filled.
        if (rng() % 3 != 0) {
            // A key that is already there keeps its first value and the call returns false, just
            // as emplace does on the map.
            const bool added = index.insert_first(sn, static_cast<std::size_t>(step), {});
            EXPECT_EQ(added, model.emplace(sn, static_cast<std::size_t>(step)).second);
        } else {
            // The result tells whether the key was there, so erasing an unknown key must return
            // false and change nothing.
            EXPECT_EQ(index.erase(sn), model.erase(sn) == 1);
        }
        // A full sweep looks up all 10001 keys, too many to repeat at every step. It runs every
        // 500 steps and at each of the last 99.
        if (step % 500 == 0 || step > 19900) {
            ASSERT_EQ(index.size(), model.size());
            for (std::int32_t k = -5000; k <= 5000; ++k) {
                const world::SnIndex::Found* slot = index.find(k);
                const auto it = model.find(k);
                // Absent keys are checked too, because a removed key that can still be found is as
                // wrong as a lost one.
                ASSERT_EQ(slot != nullptr, it != model.end()) << k << " at step " << step;
                if (slot != nullptr) {
                    ASSERT_EQ(slot->entry, it->second);
                }
            }
        }
    }
}

TEST_F(BattleTest, TheRegistryHoldsItsBoundAndRefusesFurtherUnitsWithALogLine) {
    // Set before the scene is loaded, so that the registry created with it picks up the limit.
    engine::settings().set_override("world.max_units", "4");
    load(scenes::kBattleScene);
    EXPECT_EQ(bm().max_units(), 4u);
    // Counts the error lines that name the setting, so other errors in the journal do not matter.
    const auto refusals = [] {
        std::size_t n = 0;
        for (const std::string& l : engine::journal().texts(engine::JournalKind::log_error))
            n += l.find("world.max_units") != std::string::npos ? 1 : 0;
        return n;
    };
    // Seven units are announced for four places. 104, 105 and 106 are all refused, yet only the
    // first refusal writes a line, so a server that keeps sending cannot flood the log.
    for (std::int32_t sn = 100; sn < 107; ++sn)
        bm().AddObject(sn, 5, 5, -1, {20.0f + 12.0f * static_cast<float>(sn - 100), 0, 20.0f}, 1);
    EXPECT_EQ(bm().unit_count(), 4u);
    EXPECT_NE(bm().FindUser(103), nullptr);
    EXPECT_EQ(bm().FindUser(104), nullptr);
    EXPECT_EQ(refusals(), 1u) << "one line while the registry stays full";
    // A known unit is still updated, and the local player's own unit always finds room.
    bm().AddObject(101, 3, 5, -1, {32.0f, 0, 20.0f}, 1);
    EXPECT_EQ(bm().FindUser(101)->objstate->currentHp, 3);
    ASSERT_NE(local_player(8), nullptr);
    // Four units plus the local player. The count may go above the limit for this one unit.
    EXPECT_EQ(bm().unit_count(), 5u);
    // Removals make room again; the next refusal is told again.
    bm().DeleteUser(100, false);
    // Two removals bring the count from 5 to 3. Unit 110 fills the fourth place, and 111 is
    // refused as the first one after room was made, which gives the second line.
    bm().DeleteUser(102, false);
    bm().AddObject(110, 5, 5, -1, {200.0f, 0, 20.0f}, 1);
    EXPECT_NE(bm().FindUser(110), nullptr);
    bm().AddPlayer(111, 5, 5, -1, {210.0f, 0, 20.0f}, 1);
    EXPECT_EQ(bm().FindUser(111), nullptr);
    EXPECT_EQ(refusals(), 2u);
}

TEST_F(BattleTest, HostileServerValuesCreateNothingAndCrashNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::int32_t big = std::numeric_limits<std::int32_t>::max();
    const std::int32_t low = std::numeric_limits<std::int32_t>::min();
    // 16 is one past the fifteen monster templates. The other two kinds get 10 in its place, a
    // level that is valid for monsters but not for them. The extremes would overflow if the level
    // were used in arithmetic before its range is checked.
    for (std::int32_t level : {0, 16, -1, big, low}) {
        SCOPED_TRACE(level);
        bm().AddMonster(400, 10, 10, -1, {kFloorX, 0, kFloorZ}, level);
        bm().AddObject(401, 10, 10, -1, {kFloorX, 0, kFloorZ}, level == 16 ? 10 : level);
        bm().AddUserObject(402, 10, 10, -1, {kFloorX, 0, kFloorZ}, level == 16 ? 10 : level);
    }
    EXPECT_EQ(bm().unit_count(), 0u);
    EXPECT_TRUE(sent().empty());

    // A NaN compares false with everything, so a plain range check written the wrong way round
    // would let it through. Either coordinate alone being unusable has to be enough to refuse the
    // position.
    for (engine::Vector3 pos :
         {engine::Vector3(nan, 0, 1), engine::Vector3(1, 0, inf), engine::Vector3(-inf, 0, nan)}) {
        bm().AddMonster(410, 10, 10, -1, pos, 1);
        bm().AddObject(411, 10, 10, -1, pos, 1);
        bm().AddUserObject(412, 10, 10, -1, pos, 7);
        bm().AddPlayer(413, 10, 10, -1, pos, 1);
        // Makes 414 the local player's SN, so that the path with its repeated draws gets the same
        // positions as the path for remote players.
        bm().m_MySN = 414;
        bm().AddPlayer(414, 10, 10, -1, pos, 1);
    }
    EXPECT_EQ(bm().unit_count(), 0u);
    // Not even a request for a new spot goes out. These positions are dropped before the floor
    // test.
    EXPECT_TRUE(sent().empty());

    // Extreme hit points are taken as given.
    world::NetworkObj* m = monster(420, {kFloorX, 0, kFloorZ}, 1, low);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->objstate->currentHp, low);
    // An update of a known unit with the largest hit points and the smallest maximum, so the
    // current value lies far above the maximum. It is stored without being clamped.
    bm().AddMonster(420, big, low, -1, {kFloorX, 0, kFloorZ}, 1);
    EXPECT_EQ(m->objstate->currentHp, big);
    // This drop is the widest possible loss, 4294967295, and it passes through the normal hit
    // moment.
    m->objstate->SetHP(low);
    m->objstate->Fireattack();
    EXPECT_EQ(m->objstate->currentHp, low);
    bm().DeleteUser(420, true);
    // Two frames let whatever the removal started run once with these values.
    engine::testing::step_frames(2);
}

TEST_F(BattleTest, PlayerBuiltObjectsStandAtTheReportedSpotWithoutReroll) {
    bm().AddUserObject(500, 10, 10, -1, {kRockX, 0, kRockZ}, 7);
    world::NetworkObj* fire = bm().FindUser(500);
    ASSERT_NE(fire, nullptr);
    // The height comes from the top of the rock. A player chose this spot, so no other one is
    // drawn.
    EXPECT_EQ(fire->transform().position(), engine::Vector3(kRockX, 4.0f, kRockZ));
    EXPECT_EQ(fire->ObjType, world::kKindUserObject);
    bm().AddUserObject(501, 10, 10, -1, {kWaterX, 0, kWaterZ}, 8);
    ASSERT_NE(bm().FindUser(501), nullptr);
    // Off the floor as well the object stays at the reported x and z, here at height 0.
    EXPECT_EQ(bm().FindUser(501)->transform().position(), engine::Vector3(kWaterX, 0, kWaterZ));
    EXPECT_TRUE(sent().empty());
}

TEST_F(BattleTest, MonstersBeyondTheScenesOwnTemplatesLoadByNameUntilTheSceneEnds) {
    // Templates are stored at the level minus one, so level 10 uses entry 9, which is empty in
    // this scene at first.
    EXPECT_FALSE(bm().MonsterTemplates[9].has_value());
    world::NetworkObj* m = monster(600, {kFloorX, 0, kFloorZ}, 10);
    ASSERT_NE(m, nullptr);
    // Once loaded by name, the template stays in its entry for the next monster of that level.
    EXPECT_TRUE(bm().MonsterTemplates[9].has_value());
    EXPECT_EQ(m->m_Level, 10);

    engine::Ref<engine::Object> body(&m->object());
    engine::Ref<world::BattleManager> old(&bm());
    // Disabling the registry ends its work: it destroys its units and empties every template
    // entry, including the one filled above.
    old->set_enabled(false);
    EXPECT_FALSE(body);
    EXPECT_EQ(old->unit_count(), 0u);
    for (const auto& entry : old->MonsterTemplates)
        EXPECT_FALSE(entry.has_value());
}

TEST_F(BattleTest, ConfiguredMonsterNamesAreUsedWhenAllFifteenAreGiven) {
    // Builds a settings text with exactly fifteen names, Beast1 to Beast15.
    std::string fifteen = "[world]\nmonster_templates = [";
    for (int i = 1; i <= 15; ++i)
        fifteen += "\"Beast" + std::to_string(i) + "\",";
    fifteen += "]\n";
    // One name is too few. The list is then ignored as a whole and not mixed with the built-in
    // names.
    ASSERT_TRUE(engine::settings().load_text("[world]\nmonster_templates = [\"Only\"]\n"));
    EXPECT_EQ(world::monster_template_names()[4], "Monster05");  // not 15 names: built-in ones
    ASSERT_TRUE(engine::settings().load_text(fifteen));
    // Entry 4 is the fifth name, again the level minus one.
    EXPECT_EQ(world::monster_template_names()[4], "Beast5");
    // The scene is loaded again after the change so that its monsters are set up under the new
    // names. Level 12 then leads to Beast12.
    load(scenes::kBattleScene);
    EXPECT_NE(engine::load_resource("Beast12"), nullptr);
    EXPECT_NE(monster(610, {kFloorX, 0, kFloorZ}, 12), nullptr);
    ASSERT_TRUE(engine::settings().load_text("[world]\nmonster_templates = []\n"));
    EXPECT_EQ(world::monster_template_names()[4], "Monster05");
}

TEST_F(BattleTest, SkillButtonLocksOnlyWithEnoughHunger) {
    player::MyPlayer* me = local_player();
    ASSERT_NE(me, nullptr);
    engine::Button* skill = bm().skillBtn.get();
    ASSERT_NE(skill, nullptr);

    // One short of the 5 that the skill needs. The call falls back to attack 1 and leaves the
    // button usable, but the delayed re-enable is scheduled all the same.
    me->m_Mana = 4;
    bm().AnimIndex(2);
    EXPECT_TRUE(skill->interactable());
    EXPECT_EQ(me->animator->get_integer("AnimState"), 1);
    EXPECT_TRUE(bm().is_invoking("SkillBtnDisactive"));

    me->m_Mana = 5;
    // The re-enable from the first press would come 3 s after it, only 1 s into the lock that
    // starts now. The second press has to cancel it.
    engine::testing::step_seconds(2.0f);
    bm().AnimIndex(2);
    EXPECT_FALSE(skill->interactable());
    EXPECT_EQ(me->animator->get_integer("AnimState"), 2);
    // 2.9 s after the second press the button is still locked, and at 3.1 s it is free again, so
    // the full 3 s count from the latest press.
    engine::testing::step_seconds(2.9f);  // the first re-enable was cancelled
    EXPECT_FALSE(skill->interactable());
    engine::testing::step_seconds(0.2f);
    EXPECT_TRUE(skill->interactable());

    bm().AnimIndex(1);
    EXPECT_EQ(me->animator->get_integer("AnimState"), 1);
}

TEST_F(BattleTest, SecondRegistryLogsAndLeavesTheFirst) {
    world::BattleManager* first = &bm();
    // The second component must not take over `current`, because the units are registered with the
    // first.
    engine::create_object("Second")->add_component<world::BattleManager>();
    EXPECT_EQ(world::BattleManager::current.get(), first);
    EXPECT_TRUE(
        engine::journal().contains(engine::JournalKind::log_error, "Not Single BattleManager"));
}

TEST_F(BattleTest, ControlsReachTheLocalPlayer) {
    bm().RunBegin();  // no local player yet: nothing
    player::MyPlayer* me = local_player();
    bm().RunBegin();
    EXPECT_TRUE(me->IsRuning);
    bm().RunEnd();
    EXPECT_FALSE(me->IsRuning);
    // The stick's direction reaches the player unchanged, with no scaling or normalising.
    bm().JoyStickMove({0.5f, -0.25f});
    EXPECT_EQ(me->m_vJoyDir, engine::Vector2(0.5f, -0.25f));
    // IsmoveEnd is true while the stick is released, so it turns true at the end of a move and
    // false at the start of the next.
    bm().MoveEnd();
    EXPECT_TRUE(me->IsmoveEnd);
    bm().MoveBegin();
    EXPECT_FALSE(me->IsmoveEnd);
    forget_sent();
    // Reports the local player's own SN and present position to the server in a single message.
    bm().CreateFirst();
    ASSERT_EQ(sent_of(id::MOVING_USER).size(), 1u);
    EXPECT_EQ(sent()[0].sn, 7);
    EXPECT_EQ(sent()[0].x, kFloorX);
}

}  // namespace
}  // namespace units_test
