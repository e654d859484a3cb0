// The local player's movement and fighting on the game's battle scene: the camera-relative
// walk one unit ahead, the movement reports, the strike rules and the culling of far units.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/animator.hpp"
#include "engine/navigation.hpp"
#include "engine/render.hpp"
#include "my_player_fixture.hpp"

namespace my_player_test {
namespace {

// Checks the local player on the loaded battle scene through two outlets: its own state, such as
// destination, target and hunger, and the messages that arrive at the loopback server. Movement
// spawns the player, swaps the scene's cameras for a fixed one and forgets what was sent
// meanwhile, so each test counts only its own messages. Input enters through the registry or by
// direct calls on the player, and frames of fixed length then let timers and walking run, which
// makes report and removal times a matter of arithmetic.
void expect_near(engine::Vector3 got, engine::Vector3 want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// Offsets are in bytes: the unit's int32 number fills 0 to 3, so x starts at 4 and z follows at 8,
// with no y between them.
float report_x(const Sent& s) {
    return s.f32(4);
}
float report_z(const Sent& s) {
    return s.f32(8);
}

// ---- the camera-relative direction ------------------------------------------------------

TEST(JoystickToEvents, TurnsTheStickWithTheCameraSeenFromAbove) {
    // Pitch must not shorten the result: at yaw 45 and pitch 60 a push of 0.5 still gives 0.5 *
    // sin 45 = 0.353553 on both x and z.
    const struct {
        float yaw, pitch;
        engine::Vector2 stick;
        engine::Vector3 want;
    } cases[] = {
        {0, 0, {0, 1}, {0, 0, 1}},     {0, 0, {1, 0}, {1, 0, 0}},
        {90, 0, {0, 1}, {1, 0, 0}},    {90, 0, {1, 0}, {0, 0, -1}},
        {180, 0, {0, 1}, {0, 0, -1}},  {180, 0, {1, 0}, {-1, 0, 0}},
        {-90, 30, {0, 1}, {-1, 0, 0}}, {45, 60, {0, 0.5f}, {0.353553f, 0, 0.353553f}},
        {0, 0, {0, 0}, {0, 0, 0}},
    };
    // There is no fixture here, so the test clears the engine itself, before and after, to keep
    // its camera from reaching other tests.
    engine::testing::reset_engine();
    engine::Object* cam = engine::create_object("Cam");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << ", pitch " << c.pitch);
        cam->transform().set_rotation(engine::euler(c.pitch, c.yaw, 0.0f));
        const engine::Vector3 got = player::JoystickToEvents::Do(cam->transform(), c.stick);
        expect_near(got, c.want);
        EXPECT_NEAR(engine::length(got), engine::length(c.stick), 1e-5f);
    }
    // A reference straight down has no direction seen from above: the world's axes.
    expect_near(player::JoystickToEvents::DoDir({0, -1, 0}, {1, 0}), {1, 0, 0});
    engine::testing::reset_engine();
}

// ---- stick movement and its reports -----------------------------------------------------

class Movement : public PlayerTest {
  protected:
    void SetUp() override {
        // A failed ASSERT in the base SetUp only leaves that function, so the failure has to be
        // looked up before the registry is used.
        PlayerTest::SetUp();
        if (HasFatalFailure())
            return;
        me = spawn();
        ASSERT_NE(me, nullptr);
        // A camera of the test's own, which nothing else turns.
        while (engine::Camera* scene_camera = engine::Camera::main())
            engine::destroy(&scene_camera->object());
        // The loop above ends only when no main camera is left, so the one tagged here is the sole
        // candidate for Camera::main().
        engine::Object* cam = engine::create_object("TestCamera");
        cam->set_tag("MainCamera");
        camera = cam->add_component<engine::Camera>();
        ASSERT_EQ(engine::Camera::main(), camera);
        // Pitched down but with no yaw, so stick up means +z and stick right means +x in the tests
        // below.
        camera->transform().set_rotation(engine::euler(30.0f, 0.0f, 0.0f));
        forget_sent();
    }
    engine::Vector3 here() const { return me->transform().position(); }
    engine::Vector3 destination() const { return me->m_Nav->destination(); }

    player::MyPlayer* me = nullptr;
    engine::Camera* camera = nullptr;
};

TEST_F(Movement, TheStickWalksOneUnitAheadWhateverItsDeflection) {
    for (const engine::Vector2 stick : {engine::Vector2(0.05f, 0), engine::Vector2(1, 0),
                                        engine::Vector2(0, -0.3f), engine::Vector2(0.6f, 0.8f)}) {
        SCOPED_TRACE(testing::Message() << stick.x << ", " << stick.y);
        bm().JoyStickMove(stick);
        // A frame of no length applies the stick without moving the player, so here() is still the
        // point the destination was built from.
        engine::testing::step_frames(1, 0.0f);
        const engine::Vector3 want =
            here() + engine::normalized(engine::Vector3(stick.x, 0, stick.y));
        expect_near(destination(), want);
        expect_near(me->vMoveDir, engine::normalized(engine::Vector3(stick.x, 0, stick.y)));
    }
    // Camera turned a quarter to the right: pushing up walks along +x.
    camera->transform().set_rotation(engine::euler(30.0f, 90.0f, 0.0f));
    bm().JoyStickMove({0, 1});
    engine::testing::step_frames(1, 0.0f);
    expect_near(destination(), here() + engine::Vector3(1, 0, 0));
    EXPECT_FALSE(me->animator->get_bool("Atk"));
}

TEST_F(Movement, AStickAtRestGivesNoDestinationAndNoReport) {
    bm().JoyStickMove({0, 0});
    const engine::Vector3 before = destination();
    engine::testing::step_seconds(1.0f, 0.05f);
    EXPECT_EQ(destination(), before);
    EXPECT_TRUE(sent(id::MOVING_USER).empty());
}

TEST_F(Movement, ReportsWhileTheStickIsHeldAreAtLeastAThirdOfASecondApart) {
    // MoveBegin marks the stick as held, as a press would; the vector alone is set by
    // JoyStickMove.
    bm().MoveBegin();
    bm().JoyStickMove({0, 1});
    std::vector<double> times;
    std::size_t seen = 0;
    for (int i = 0; i < 50; ++i) {
        // The report carries the point one unit ahead of where the frame began.
        const engine::Vector3 ahead = here() + engine::Vector3(0, 0, 1);
        engine::testing::step_frames(1, 0.04f);
        const auto reports = sent(id::MOVING_USER);
        if (reports.size() > seen) {
            // One frame may add one report at most.
            ASSERT_EQ(reports.size(), seen + 1);
            seen = reports.size();
            times.push_back(engine::time().time_as_double());
            EXPECT_EQ(reports.back().i32(0), kMe);
            EXPECT_NEAR(report_x(reports.back()), ahead.x, 1e-4f);
            EXPECT_NEAR(report_z(reports.back()), ahead.z, 1e-4f);
        }
    }
    // 2 s in frames of 0.04 s: a report on the first frame at or after each 0.3 s.
    ASSERT_EQ(times.size(), 6u);
    // Frames come in steps of 0.04 s, so a gap of 0.3 s takes eight of them, 0.32 s. Six such gaps
    // end at 1.92 s, inside the 2 s run. The small allowance is for rounding.
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 0.3 - 1e-6);

    // The release reports the position at once, however soon after the last report.
    bm().MoveEnd();
    const auto reports = sent(id::MOVING_USER);
    ASSERT_EQ(reports.size(), seen + 1);
    // Unlike the reports during the walk, this one carries the place where the player stands, not
    // the point one unit ahead.
    EXPECT_FLOAT_EQ(report_x(reports.back()), here().x);
    EXPECT_FLOAT_EQ(report_z(reports.back()), here().z);
    expect_near(destination(), here());
    // Released, the stick's last vector moves nothing more.
    const std::size_t after = sent(id::MOVING_USER).size();
    engine::testing::step_seconds(1.0f, 0.04f);
    EXPECT_EQ(sent(id::MOVING_USER).size(), after);
}

TEST_F(Movement, ReleasingWithATargetDropsItFirst) {
    bm().AddMonster(30, 100, 100, -1, {kX + 3, 0, kZ}, 1);
    me->AttackClick();
    ASSERT_TRUE(me->target);
    forget_sent();
    bm().MoveEnd();
    EXPECT_FALSE(me->target);
    const auto& all = sent();
    ASSERT_GE(all.size(), 2u);
    // Dropping the target is itself reported, as an ATTACKSTART with -1 in place of a unit number,
    // and it has to arrive before the movement report.
    EXPECT_EQ(all[0].id, id::ATTACKSTART);
    EXPECT_EQ(all[0].i32(0), -1);
    EXPECT_EQ(all[1].id, id::MOVING_USER);
}

TEST_F(Movement, AChaseReportsOnceASecondOnlyWhenThePlayerMoved) {
    bm().AddMonster(31, 100, 100, -1, {kX + 6, 0, kZ}, 1);
    me->AttackClick();
    ASSERT_TRUE(me->target);
    // Held in place, so that only the player moves.
    world::NetworkObj* prey = bm().FindUser(31);
    prey->m_Nav->set_enabled(false);
    forget_sent();
    // 18 frames of 0.05 s end short of the one-second mark, so nothing is due yet.
    engine::testing::step_seconds(0.9f, 0.05f);
    EXPECT_TRUE(sent(id::MOVING_USER).empty());
    // The report carries the position where the frame that reached 1 s began.
    std::vector<Sent> reports;
    engine::Vector3 reported{0.0f};
    // Up to four more frames, to 1.1 s, leave room for rounding in the timer. The position is
    // taken before each step because the report holds the frame's starting point.
    for (int i = 0; i < 4 && reports.empty(); ++i) {
        reported = here();
        engine::testing::step_frames(1, 0.05f);
        reports = sent(id::MOVING_USER);
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FLOAT_EQ(report_x(reports[0]), reported.x);
    EXPECT_FLOAT_EQ(report_z(reports[0]), reported.z);
    EXPECT_GT(reported.x, kX);  // it chased
    // Within reach it stands and strikes: nothing more to report.
    engine::testing::step_seconds(3.0f, 0.05f);
    // The first three seconds cover the rest of the approach, which may still report; only the
    // next three must add nothing.
    const std::size_t standing = sent(id::MOVING_USER).size();
    engine::testing::step_seconds(3.0f, 0.05f);
    EXPECT_EQ(sent(id::MOVING_USER).size(), standing);
    EXPECT_TRUE(me->animator->get_bool("Atk"));
    EXPECT_FLOAT_EQ(me->objstate->ObjSize, 1.5f);
}

// ---- strikes ----------------------------------------------------------------------------

struct StrikeCase {
    // Item number placed in the weapon slot.
    int weapon;
    int kind;  // 0 monster, 2 world resource
    std::int32_t level;
    // Otherwise an index for LanguageMgr::GetMsg, whose text the HUD must show.
    int refusal;  // 0: the strike goes through; otherwise the message shown
};

TEST_F(Movement, GatheringNeedsTheRightAxe) {
    // For weapons 0, 1 and 5 the rows sit on both sides of a limit at weapon number plus 2: weapon
    // 1 gathers level 3 and is refused at 4, weapon 5 gathers 7 and is refused at 8. Level 9
    // passes with weapons 0 and 6, while weapon 6 on level 3 gets the other message, 399. The
    // monster rows pass at levels far above those limits.
    const StrikeCase cases[] = {
        {0, 2, 1, 0},   {0, 2, 2, 0},   {0, 2, 3, 400}, {0, 2, 9, 0},   {1, 2, 3, 0},
        {1, 2, 4, 400}, {5, 2, 7, 0},   {5, 2, 8, 400}, {6, 2, 3, 399}, {10, 2, 2, 0},
        {6, 2, 9, 0},   {10, 0, 12, 0}, {0, 0, 15, 0},
    };
    std::int32_t sn = 100;
    for (const StrikeCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "weapon " << c.weapon << ", kind " << c.kind << ", level " << c.level);
        // A new number for each case, so a SETHP can only name the unit of that case.
        ++sn;
        // The weapon the server reported, worn by the player's own equipment.
        ASSERT_NE(me->myEquip.get(), nullptr);
        ASSERT_TRUE(me->myEquip->OnUpdateItem(world::kWeaponSlot, c.weapon));
        // Out of the attack stance, so that only this strike happens.
        const engine::Vector3 spot{kX + 3, 0, kZ};
        if (c.kind == 0)
            bm().AddMonster(sn, 100, 100, -1, spot, c.level);
        else
            bm().AddObject(sn, 100, 100, -1, spot, c.level);
        world::NetworkObj* unit = bm().FindUser(sn);
        ASSERT_NE(unit, nullptr);
        // Set directly instead of through AttackClick, which would start the attack stance.
        me->target = &unit->transform();
        forget_sent();
        engine::journal().clear();
        me->aniAttack(0.5f, 1);
        // A strike that goes through leaves a pending Fireattack call on the unit that was hit; a
        // refused one must not.
        EXPECT_EQ(unit->objstate->is_invoking("Fireattack"), c.refusal == 0);
        if (c.refusal == 0) {
            EXPECT_EQ(firsts(id::SETHP), std::vector<std::int32_t>{sn});
            EXPECT_TRUE(hud_lines().empty());
        } else {
            EXPECT_TRUE(sent(id::SETHP).empty());
            EXPECT_EQ(hud_lines(), std::vector<std::string>{msg(c.refusal)});
        }
        bm().DeleteUser(sn, false);
    }
}

TEST_F(Movement, ASkillStrikeCostsHungerEvenWhenTheResourceRefusesIt) {
    bm().AddObject(60, 100, 100, -1, {kX + 3, 0, kZ}, 5);
    bm().AddMonster(61, 100, 100, -1, {kX - 3, 0, kZ}, 2);
    world::NetworkObj* rock = bm().FindUser(60);
    world::NetworkObj* monster = bm().FindUser(61);
    ASSERT_NE(rock, nullptr);
    ASSERT_NE(monster, nullptr);

    me->target = &rock->transform();
    me->aniAttack(0.2f, 2);
    // Hunger starts at 30 and a skill costs 5. The cost and the ANIMSEND come although the
    // resource is not struck.
    EXPECT_EQ(me->GetMana(), 25);
    EXPECT_EQ(sent(id::ANIMSEND).size(), 1u);
    EXPECT_EQ(sent(id::ANIMSEND)[0].fields, std::vector<std::uint8_t>{2});
    EXPECT_TRUE(sent(id::SETHP_SKILL).empty());

    me->target = &monster->transform();
    me->aniAttack(0.2f, 2);
    EXPECT_EQ(me->GetMana(), 20);
    EXPECT_EQ(firsts(id::SETHP_SKILL), std::vector<std::int32_t>{61});
    // A skill strike is reported by its own message, never as a normal SETHP as well.
    EXPECT_TRUE(sent(id::SETHP).empty());
    EXPECT_TRUE(monster->objstate->is_invoking("SkillAttack"));

    // Without hunger to spend the cost clamps at 0.
    me->SetMan(3);
    // 3 - 5 would be -2.
    me->aniAttack(0.2f, 2);
    EXPECT_EQ(me->GetMana(), 0);
}

TEST_F(Movement, AStrikeWithoutATargetOrOnAnObjectWithoutAUnitSendsNothing) {
    me->aniAttack(0.0f, 2);
    // With no target the skill returns before its cost is taken, so the starting 30 is untouched.
    EXPECT_EQ(me->GetMana(), 30);
    // A bare object has a transform to aim at but no unit behind it, so a target can be set and
    // still yield no number to send.
    engine::Object* post = engine::create_object("Post");
    post->transform().set_position({kX + 1, 0, kZ});
    me->target = &post->transform();
    me->aniAttack(0.0f, 1);
    me->aniAttack(0.0f, 2);
    EXPECT_EQ(me->GetMana(), 25);  // the skill's cost stays paid
    // Only the skill on the post announced itself; the call without a target and the normal strike
    // did not.
    EXPECT_EQ(sent(id::ANIMSEND).size(), 1u);
    EXPECT_TRUE(sent(id::SETHP).empty());
    EXPECT_TRUE(sent(id::SETHP_SKILL).empty());
}

TEST_F(Movement, AnAttackStateOfThePlayersOwnAnimatorStrikes) {
    bm().AddMonster(70, 100, 100, -1, {kX + 1.2f, 0, kZ}, 1);
    forget_sent();
    bm().AnimIndex(1);  // targets the monster and asks for a normal attack
    ASSERT_TRUE(me->target);
    // The test never calls aniAttack here: the strike has to come from the animator's state as the
    // frames run, and just once in this half second.
    engine::testing::step_seconds(0.5f, 0.02f);
    EXPECT_EQ(firsts(id::SETHP), std::vector<std::int32_t>{70});
    EXPECT_EQ(me->animator->get_integer("AnimState"), 0);
}

// ---- culling ----------------------------------------------------------------------------

TEST_F(Movement, FarUnitsAreRemovedOnceASecond) {
    // The kinds are 0 monster, 1 other player, 2 world resource and 3 user object. Other players
    // have the shorter limit: 20.9 stays and 21 goes, while a monster at 21 stays. For monsters 35
    // itself still stays and 35.01 goes.
    const struct {
        std::int32_t sn;
        int kind;
        float distance;
        bool stays;
    } units[] = {
        {80, 0, 21.0f, true},   {81, 1, 21.0f, false}, {82, 1, 20.9f, true}, {83, 0, 35.0f, true},
        {84, 0, 35.01f, false}, {85, 2, 36.0f, false}, {86, 3, 34.0f, true},
    };
    for (const auto& u : units) {
        const engine::Vector3 spot{kX + u.distance, 0, kZ};
        if (u.kind == 0)
            bm().AddMonster(u.sn, 100, 100, -1, spot, 1);
        else if (u.kind == 1)
            bm().AddPlayer(u.sn, 100, 100, -1, spot, 1);
        else if (u.kind == 2)
            bm().AddObject(u.sn, 100, 100, -1, spot, 1);
        else
            bm().AddUserObject(u.sn, 100, 100, -1, spot, 7);
        ASSERT_NE(bm().FindUser(u.sn), nullptr) << u.sn;
        // Held in place: monsters would walk back to their spawn point anyway.
        if (engine::NavMeshAgent* nav = bm().FindUser(u.sn)->m_Nav.get())
            nav->set_enabled(false);
    }
    // The check is due once a second, so at 0.9 s even the units beyond their limit must still
    // exist. The 0.2 s below carries the clock past the mark.
    engine::testing::step_seconds(0.9f, 0.05f);
    for (const auto& u : units)
        EXPECT_NE(bm().FindUser(u.sn), nullptr) << "removed early: " << u.sn;
    engine::testing::step_seconds(0.2f, 0.05f);
    for (const auto& u : units)
        EXPECT_EQ(bm().FindUser(u.sn) != nullptr, u.stays) << u.sn;
    // The list of numbers to delete is empty again after the pass, and the local player is not
    // removed by its own check.
    EXPECT_TRUE(me->deleteSnlist.empty());
    EXPECT_NE(bm().myPlayer.get(), nullptr);
}

TEST_F(Movement, TheAreaStrikeNamesEveryEnemyWithinTwoAndAHalfUnits) {
    bm().AddMonster(90, 100, 100, -1, {kX + 1, 0, kZ}, 1);
    bm().AddObject(91, 100, 100, -1, {kX, 0, kZ + 2.4f}, 1);
    // Exactly 2.5 away, which is already too far: the message below names only 90 and 91.
    bm().AddMonster(92, 100, 100, -1, {kX - 2.5f, 0, kZ}, 1);
    // att() alone sends no area strike; the message comes from testAtt().
    me->att();
    EXPECT_TRUE(sent(id::SETHP_ARRAY).empty());
    me->testAtt();
    const auto strikes = sent(id::SETHP_ARRAY);
    ASSERT_EQ(strikes.size(), 1u);
    // Three int32 values of 4 bytes: the count of units, then each unit's number.
    ASSERT_EQ(strikes[0].fields.size(), 12u);
    EXPECT_EQ(strikes[0].i32(0), 2);
    EXPECT_EQ(strikes[0].i32(4), 90);
    EXPECT_EQ(strikes[0].i32(8), 91);
}

}  // namespace
}  // namespace my_player_test
