// Networked units: following server reports, the monsters' leash, chase and attack stance,
// targeting, the removal countdown, turning and the hit moment of an attack.

#include "engine/animator.hpp"
#include "engine/log.hpp"
#include "engine/time.hpp"
#include "units_fixture.hpp"

namespace units_test {
namespace {

namespace id = battle_test::id;

class UnitTest : public BattleTest {
  protected:
    // A monster at the floor spot with its agent settled.
    world::NetworkObj* settled_monster(std::int32_t sn) {
        world::NetworkObj* m = monster(sn);
        // With no target, neither a chase nor an attack can overwrite the destination or the
        // animator values that a test is about to check.
        m->target.reset();
        return m;
    }
    // Writes the transform directly, so the unit stands at the spot at once without walking there.
    void place(world::NetworkObj& u, engine::Vector3 p) { u.transform().set_position(p); }
};

TEST_F(UnitTest, ReportedPositionsAreCaughtUpFasterTheFartherTheyLag) {
    world::NetworkObj* m = settled_monster(10);
    const float base = m->originSpeed;
    ASSERT_GT(base, 0.0f);
    struct Case {
        float lag;
        float speed;
    };
    // Below 3 units of lag the speed stays at its base. From 3 on it is the base plus the lag
    // minus one: 3 gives +2 and 10 gives +9. No frame runs between the cases, so each lag is
    // measured from the same starting spot.
    for (const Case& c : {Case{2.9f, base}, Case{3.0f, base + 2.0f}, Case{10.0f, base + 9.0f}}) {
        SCOPED_TRACE(c.lag);
        m->PosMove({kFloorX + c.lag, 55.0f, kFloorZ});
        EXPECT_FLOAT_EQ(m->m_Nav->speed(), c.speed);
        // The reported height of 55 is dropped. The goal lies on the floor at y 0, and the height
        // does not count towards the lag either.
        EXPECT_EQ(m->m_Nav->destination(), engine::Vector3(kFloorX + c.lag, 0.0f, kFloorZ));
        EXPECT_EQ(m->vMoveDir, engine::Vector3(1, 0, 0));
        EXPECT_FALSE(m->animator->get_bool("Atk"));
    }
    // A report of the unit's own position has no direction. The result must be the zero vector,
    // not the outcome of normalising a zero length.
    m->PosMove({kFloorX, 0, kFloorZ});
    EXPECT_EQ(m->vMoveDir, engine::Vector3(0.0f));
}

TEST_F(UnitTest, ReportsForTheOwnSnOrForWorldObjectsMoveNothing) {
    player::MyPlayer* me = local_player(5);
    world::NetworkObj* tree = resource(6);
    bm().AddUserObject(8, 5, 5, -1, {kFloorX + 4, 0, kFloorZ}, 7);
    world::NetworkObj* fire = bm().FindUser(8);
    ASSERT_TRUE(me && tree && fire);
    // Each of the three refuses reports for its own reason: the first is the local player, whose
    // position is not taken from the server, and the other two are objects that do not walk.
    for (world::NetworkObj* u : {static_cast<world::NetworkObj*>(me), tree, fire}) {
        const engine::Vector3 before = u->transform().position();
        u->PosMove({kFloorX + 30, 0, kFloorZ + 30});
        // A wrongly accepted goal would only show once frames have run, so a full second passes
        // before the position is compared.
        engine::testing::step_seconds(1.0f);
        EXPECT_EQ(u->transform().position(), before);
        EXPECT_EQ(u->vMoveDir, engine::Vector3(0.0f));
    }
}

TEST_F(UnitTest, MonsterLeashDropsTheTargetSilentlyAtFifteenUnits) {
    world::NetworkObj* prey = remote_player(20, {kFloorX + 40, 0, kFloorZ});
    // The leash is measured from originPos and includes its limit: 14.9 units keeps the target,
    // 15.0 drops it. The prey is still about 25 units off in both cases, too far to be chased or
    // attacked, so only the leash can change the goal.
    for (float away : {14.9f, 15.0f}) {
        SCOPED_TRACE(away);
        world::NetworkObj* m = settled_monster(21);
        place(*m, m->originPos + engine::Vector3(away, 0, 0));
        m->target = &prey->transform();
        forget_sent();
        m->FrameUpdate();
        // Dropping the target here must not send anything, unlike the local player's Targetnull,
        // which reports it to the server.
        EXPECT_TRUE(sent().empty());
        if (away < 15.0f) {
            EXPECT_TRUE(m->target);
        } else {
            EXPECT_FALSE(m->target);
            EXPECT_EQ(m->m_Nav->destination(), m->originPos);  // walks back
        }
        bm().DeleteUser(21, false);
    }
}

TEST_F(UnitTest, AttackStanceWithinReachChaseWithinTenNothingBeyond) {
    struct Case {
        float distance;
        bool attack;
        bool chase;
    };
    // For a monster of size 1.5, a distance of 1.2 is within reach and 1.5 is not. The chase range
    // leaves out its limit, so 9.9 is chased and 10.0 is ignored.
    const Case cases[] = {{0.9f, true, false}, {1.2f, true, false},   {1.5f, false, true},
                          {9.9f, false, true}, {10.0f, false, false}, {12.0f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        world::NetworkObj* prey = remote_player(30, {kFloorX + c.distance, 0, kFloorZ});
        world::NetworkObj* m = settled_monster(31);
        ASSERT_FLOAT_EQ(m->objstate->ObjSize, 1.5f);
        // A goal that matches neither the monster's own spot nor the prey's. If it is still set
        // afterwards, AttackMode left the agent alone.
        m->m_Nav->set_destination({kFloorX, 0, kFloorZ - 3});
        m->target = &prey->transform();
        m->AttackMode();
        EXPECT_EQ(m->animator->get_bool("Atk"), c.attack);
        if (c.attack) {
            // The attack stance stops the agent by making its present position the goal, and turns
            // the unit to its prey. The prey stands in the +x direction, so the forward vector's x
            // must be close to 1.
            EXPECT_EQ(m->m_Nav->destination(), m->transform().position());
            EXPECT_NEAR(engine::rotate(m->transform().rotation(), engine::axis_forward).x, 1.0f,
                        1e-4f);
        } else if (c.chase) {
            EXPECT_EQ(m->m_Nav->destination(), prey->transform().position());
        } else {
            EXPECT_EQ(m->m_Nav->destination(), engine::Vector3(kFloorX, 0, kFloorZ - 3));
        }
        bm().DeleteUser(30, false);
        bm().DeleteUser(31, false);
    }
}

TEST_F(UnitTest, FindEnemyTakesTheNearestUnderThirtyFirstListedOnTies) {
    player::MyPlayer* me = local_player(1, {kFloorX, 0, kFloorZ});
    ASSERT_NE(me, nullptr);
    // The search radius excludes its limit, so this monster must not be picked although it is the
    // only one.
    monster(2, {kFloorX + 30, 0, kFloorZ});  // exactly 30: ignored
    forget_sent();
    me->FindEnemy();
    EXPECT_FALSE(me->target);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(me->m_targetSn, -1);

    // SN 3 and SN 4 are both exactly 5 units away. The tie goes to the one created first.
    world::NetworkObj* east = monster(3, {kFloorX + 5, 0, kFloorZ});
    monster(4, {kFloorX - 5, 0, kFloorZ});
    world::NetworkObj* dying = monster(5, {kFloorX + 1, 0, kFloorZ});
    // At one unit this would be the nearest, but removal takes it out of the registry at once
    // while its body remains for the death motion. The search must not pick such a body.
    bm().DeleteUser(5, true);
    (void)dying;
    me->FindEnemy();
    EXPECT_EQ(me->target.get(), &east->transform());
    EXPECT_EQ(me->m_targetSn, 3);
    ASSERT_EQ(sent_of(id::ATTACKSTART).size(), 1u);
    EXPECT_EQ(sent_of(id::ATTACKSTART)[0].sn, 3);

    // Dropping the target tells the server once; without a target nothing is sent.
    forget_sent();
    me->Targetnull();
    me->Targetnull();
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].sn, -1);
    // Only the target reference is dropped. The SN keeps its last value, so a set m_targetSn does
    // not prove that there is a target.
    EXPECT_EQ(me->m_targetSn, 3);
}

TEST_F(UnitTest, RemovalCountdownOnlyForPlayersAndCancelledByAMove) {
    world::NetworkObj* m = monster(40);
    // For a monster the call does nothing, so DeadMode stays false.
    m->DestroyMeStart();
    EXPECT_FALSE(m->DeadMode);

    world::NetworkObj* stays = remote_player(41);
    world::NetworkObj* goes = remote_player(42, {kFloorX + 3, 0, kFloorZ});
    stays->DestroyMeStart();
    goes->DestroyMeStart();
    // 19 steps of 0.25 s stop one step short of the limit, and the twentieth reaches exactly 5 s.
    // A quarter has an exact binary form, so no rounding blurs that edge.
    engine::testing::step_frames(19, 0.25f);  // 4.75 s
    // Cancelling clears both the flag and the elapsed time. If the time were kept, a later
    // countdown would end early.
    stays->DestroyMeCancel();
    EXPECT_FALSE(stays->DeadMode);
    EXPECT_EQ(stays->Destroytimer, 0.0f);
    EXPECT_NE(bm().FindUser(42), nullptr);
    engine::testing::step_frames(1, 0.25f);  // 5 s: removed at once, without motion
    EXPECT_EQ(bm().FindUser(42), nullptr);
    EXPECT_NE(bm().FindUser(41), nullptr);
    // Longer than a whole countdown, to show that the cancelled one does not carry on.
    engine::testing::step_seconds(6.0f);
    EXPECT_NE(bm().FindUser(41), nullptr);
}

TEST_F(UnitTest, TargetLookupRunsAtZeroOneAndTwoSecondsOnly) {
    world::NetworkObj* hunter = monster(50);
    // An SN of -1 stands for no target, so no lookup routine is started.
    hunter->SetTargetsn(-1);
    EXPECT_FALSE(hunter->is_routine_running("findLoop"));

    world::NetworkObj* late = monster(51);
    hunter->SetTargetsn(60);
    late->SetTargetsn(61);
    // The lookups at 0 and 1 s have failed by now, and the one at 2 s is still to come.
    engine::testing::step_seconds(1.5f);
    EXPECT_FALSE(hunter->target);
    monster(60, {kFloorX + 2, 0, kFloorZ});  // known before the third lookup
    // At 2.5 s the last lookup has run. It found SN 60 but not SN 61, which is created only
    // afterwards.
    engine::testing::step_seconds(1.0f);
    EXPECT_TRUE(hunter->target);
    monster(61, {kFloorX + 3, 0, kFloorZ});  // known after it: never looked up again
    engine::testing::step_seconds(2.0f);
    EXPECT_FALSE(late->target);
    // The SN is kept even though it never led to a unit. A caller has to check target, not
    // m_targetSn.
    EXPECT_EQ(late->m_targetSn, 61);
}

TEST_F(UnitTest, TurnsOnlyBeyondTwoDegreesAndRunsOnlyBeyondTheStoppingDistance) {
    world::NetworkObj* m = remote_player(70);
    ASSERT_NE(m, nullptr);
    engine::time();
    // The goal lies straight along +z, so the wanted rotation is the identity and the angles set
    // below are the exact deviations from it.
    m->PosMove({kFloorX, 0, kFloorZ + 20});
    const engine::Quaternion near_goal = engine::euler(0, 1.5f, 0);
    // 1.5 degrees is under the threshold of two, so the rotation must come through the frame
    // unchanged, not merely close.
    m->transform().set_rotation(near_goal);
    engine::testing::step_frames(1);
    EXPECT_TRUE(m->animator->get_bool("Run"));
    EXPECT_EQ(m->transform().rotation(), near_goal);

    // 90 degrees off is well beyond the threshold, and a single frame has to reduce it.
    m->transform().set_rotation(engine::euler(0, 90, 0));
    engine::testing::step_frames(1);
    EXPECT_LT(engine::angle(m->transform().rotation(), engine::identity_rotation()), 90.0f);

    // Path end within the stopping distance: no running, whatever the direction says.
    m->m_Nav->set_destination(m->transform().position() + engine::Vector3(0, 0, 0.05f));
    m->vMoveDir = engine::Vector3(1, 0, 0);
    const engine::Quaternion before = m->transform().rotation();
    m->FrameUpdate();
    EXPECT_FALSE(m->animator->get_bool("Run"));
    EXPECT_EQ(m->transform().rotation(), before);
}

TEST_F(UnitTest, AMonstersAttackShowsTheDamageOnlyAtTheHitMoment) {
    // 1.2 units is within the monster's reach, so it attacks from where it stands and no chase
    // delays the timing.
    player::MyPlayer* me = local_player(1, {kFloorX + 1.2f, 0, kFloorZ});
    ASSERT_NE(me, nullptr);
    // The new value waits for a hit moment. The shown value stays at 100 until the monster's blow
    // lands.
    me->objstate->SetHP(70);
    forget_sent();
    // The monster finds its target at once; the next frame puts it in attack stance, and
    // entering the attack state sends SETHP_ME_REQ at once and shows the loss 0.4 s later.
    world::NetworkObj* m = monster(80, {kFloorX, 0, kFloorZ}, 1, 100, 1);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->target);
    engine::testing::step_frames(1);
    // The request leaves when the attack begins, not when the blow lands, and it carries the
    // attacker's SN.
    ASSERT_EQ(sent_of(id::SETHP_ME).size(), 1u);
    EXPECT_EQ(sent_of(id::SETHP_ME)[0].sn, 80);
    EXPECT_EQ(me->objstate->currentHp, 100);
    // 0.3 s is short of the 0.4 s delay. The next 0.2 s passes it, and only then may the loss
    // show.
    engine::testing::step_seconds(0.3f);
    EXPECT_EQ(me->objstate->currentHp, 100);
    engine::testing::step_seconds(0.2f);
    EXPECT_EQ(me->objstate->currentHp, 70);
    EXPECT_TRUE(engine::journal().contains(engine::JournalKind::animator_state,
                                           m->object().name() + ":Attack"));
}

TEST_F(UnitTest, AnAttackWithoutATargetOrOnAUnitWithoutHitPointsDoesNothing) {
    world::NetworkObj* m = monster(90);
    m->target.reset();
    m->aniAttack(0.1f, 1);
    engine::Object* post = engine::create_object("Post");
    post->transform().set_position({kFloorX + 1, 0, kFloorZ});
    // Post has a transform but no ObjectState, so the attack has nothing it could lower.
    m->target = &post->transform();
    m->aniAttack(0.1f, 2);
    engine::testing::step_seconds(0.5f);
    EXPECT_TRUE(sent().empty());
    // The target destroyed meanwhile counts as none.
    world::NetworkObj* other = monster(91, {kFloorX + 1, 0, kFloorZ});
    m->target = &other->transform();
    other->objstate->SetHP(1);
    // The blow is due in 0.2 s, but the target loses its ObjectState to the removal on the next
    // line. The hit has to cope with hit points that vanished in between.
    m->aniAttack(0.2f, 1);
    bm().DeleteUser(91, true);
    engine::testing::step_seconds(0.5f);  // the hit moment finds no hit points to show
    EXPECT_TRUE(m->target);               // the body stays for its death motion
    // About 5.5 s after the removal the body is gone too, and the reference must then read as
    // empty instead of pointing at a destroyed object.
    engine::testing::step_seconds(5.0f);
    EXPECT_FALSE(m->target);
}

// The hit moment shows its loss on the unit targeted when the attack began, also when the
// target changes between attacks, and on a target that only gained hit points later.
TEST_F(UnitTest, EachHitLandsOnTheTargetOfItsOwnAttack) {
    world::NetworkObj* m = monster(93);
    world::NetworkObj* first = monster(94, {kFloorX + 1, 0, kFloorZ});
    world::NetworkObj* second = monster(95, {kFloorX - 1, 0, kFloorZ});
    ASSERT_TRUE(m != nullptr && first != nullptr && second != nullptr);
    const int full = first->objstate->currentHp;
    m->target = &first->transform();
    // The pending value shows only when an attack aimed at this unit lands.
    first->objstate->SetHP(full - 10);
    m->aniAttack(0.0f, 1);
    engine::testing::step_frames(2);
    EXPECT_EQ(first->objstate->currentHp, full - 10);
    m->target = &second->transform();
    second->objstate->SetHP(full - 20);
    // Both units now have a pending loss, but the coming attack is aimed at the second only. If
    // the hit still went to the earlier target, the first unit would drop to full - 30.
    first->objstate->SetHP(full - 30);
    m->aniAttack(0.0f, 1);
    engine::testing::step_frames(2);
    EXPECT_EQ(second->objstate->currentHp, full - 20);
    EXPECT_EQ(first->objstate->currentHp, full - 10);  // its new loss waits for its own hit

    engine::Object* post = engine::create_object("Post");
    post->transform().set_position({kFloorX, 0, kFloorZ + 1});
    m->target = &post->transform();
    m->aniAttack(0.0f, 1);  // nothing to hit yet
    // The same object gains hit points after an attack found none on it. The next attack must look
    // again: a remembered "nothing there" would leave the shown value short of 5.
    auto* state = post->add_component<world::ObjectState>();
    state->SetHP(5);
    m->aniAttack(0.0f, 1);
    engine::testing::step_frames(2);
    EXPECT_EQ(state->currentHp, 5);
}

}  // namespace
}  // namespace units_test
