/*
 * Pins down the conventions of the rotation, vector, scalar, curve and transform helpers with
 * known inputs and outputs, largely as tables. Angles are in degrees, +z is forward and +y is up.
 * Much of it covers input where plain formulas break down: zero-length or infinite vectors, NaN,
 * equal ends, and cosines rounded past 1. Rotations are compared through their dot product, not
 * component by component, since q and -q stand for the same turn. The last test needs the engine
 * for its objects; the others run without it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math.hpp"
#include "engine/math_transform.hpp"
#include "extras_fixture.hpp"

namespace engine {
namespace {

constexpr float kEps = 1e-3f;

void expect_near(Vector3 actual, Vector3 expected, float eps = kEps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// Two rotations are the same when they turn every axis alike (q and -q included).
void expect_same_rotation(const Quaternion& a, const Quaternion& b) {
    // The dot of two unit quaternions is the cosine of half the angle between them. 0.9999 is the
    // cosine of about 0.8 degrees, so rotations up to about 1.6 degrees apart pass as the same.
    EXPECT_NEAR(std::fabs(dot(a, b)), 1.0f, 1e-4f) << "angle " << angle(a, b);
}

TEST(MathRotation, EulerRoundTripReadsBackInZeroTo360) {
    struct Case {
        Vector3 in;
        Vector3 out;
    };
    // Angles are folded into one turn: -30 reads 330, and 725 reads 725 - 720 = 5. A pitch of 100
    // becomes 180 - 100 = 80 with yaw and roll each turned by 180.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{0, -30, 0}, {0, 330, 0}},
        {{-45, 0, 0}, {315, 0, 0}},
        {{0, 360, 0}, {0, 0, 0}},
        {{0, 725, 0}, {0, 5, 0}},
        {{80, 200, 350}, {80, 200, 350}},
        {{300, 10, 170}, {300, 10, 170}},
        // Pitch beyond 90 reads back as the equivalent turn with pitch within ±90.
        {{100, 0, 0}, {80, 180, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        const Vector3 e = euler_angles(euler(c.in));
        expect_near(e, c.out, 2e-3f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            // The range excludes 360, so a full turn has to read 0.
            EXPECT_LT(e[i], 360.0f);
        }
        expect_same_rotation(euler(e), euler(c.in));
    }
}

TEST(MathRotation, EulerOrderIsRollThenPitchThenYaw) {
    // Yaw 90 turns forward to the right; pitch 90 turns forward down (left-handed, y up).
    expect_near(euler(0, 90, 0) * axis_forward, {1, 0, 0});
    expect_near(euler(90, 0, 0) * axis_forward, {0, -1, 0});
    expect_near(euler(0, 0, 90) * axis_right, {0, 1, 0});
    // Pitch applied before yaw: pitched down then yawed right still points down-right.
    const Vector3 f = euler(45, 90, 0) * axis_forward;
    // Pitch 45 gives (0, -0.71, 0.71), and yaw 90 carries z over to x. In the other order forward
    // would lie on the pitch axis after the yaw and end at (1, 0, 0).
    expect_near(f, {std::sqrt(0.5f), -std::sqrt(0.5f), 0});
    // Roll applied first: rolling does not move forward, so yaw/pitch alone decide it.
    expect_near(euler(30, 60, 77) * axis_forward, euler(30, 60, 0) * axis_forward);
}

// At a pitch of 90 or -90, yaw and roll turn about the same vertical line, so only their
// difference or sum can be known. The reading puts it all into yaw and leaves roll at 0: yaw 45
// with roll 15 reads as 30 at pitch 90 and as 60 at -90.
TEST(MathRotation, EulerAtStraightUpOrDownKeepsTheLookDirection) {
    for (float pitch : {90.0f, -90.0f}) {
        for (float yaw : {0.0f, 45.0f, 200.0f}) {
            const Quaternion q = euler(pitch, yaw, 15.0f);
            const Vector3 e = euler_angles(q);
            EXPECT_NEAR(e.z, 0.0f, kEps);
            expect_same_rotation(euler(e), q);
        }
    }
}

TEST(MathRotation, LookRotationAgainstKnownHeadings) {
    struct Case {
        Vector3 forward;
        Vector3 euler_out;
    };
    // Straight up and down are parallel to the default up, which then says nothing about yaw or
    // roll; the table fixes both at 0. Up reads as 270 because pitch -90 is folded into 0 to 360.
    const Case cases[] = {
        {{0, 0, 1}, {0, 0, 0}},     // north
        {{1, 0, 0}, {0, 90, 0}},    // east
        {{0, 0, -1}, {0, 180, 0}},  // south
        {{-1, 0, 0}, {0, 270, 0}},  // west
        {{1, 0, 1}, {0, 45, 0}},    // not unit length
        {{0, -1, 1}, {45, 0, 0}},   // looking down
        {{0, 1, 0}, {270, 0, 0}},   // along up: straight up
        {{0, -5, 0}, {90, 0, 0}},   // along up: straight down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.forward.x << "," << c.forward.y << "," << c.forward.z);
        const Quaternion q = look_rotation(c.forward);
        expect_near(q * axis_forward, normalized(c.forward));
        expect_near(euler_angles(q), c.euler_out, 2e-3f);
    }
    // The up hint decides the roll.
    expect_near(look_rotation({0, 0, 1}, {1, 0, 0}) * axis_up, {1, 0, 0});
}

TEST(MathRotation, LookRotationOfZeroOrNonFiniteForwardRaisesNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Quaternion current = euler(10, 20, 30);
    // look_rotation falls back to no rotation at all, look_rotation_or to the rotation passed in.
    // A forward 1e-7 long counts as zero.
    for (Vector3 bad : {Vector3(0), Vector3(1e-7f, 0, 0), Vector3(nan, 0, 1), Vector3(inf, 0, 0)}) {
        expect_same_rotation(look_rotation(bad), identity_rotation());
        expect_same_rotation(look_rotation_or(current, bad), current);
    }
}

TEST(MathRotation, LevelLookRotationMatchesTheGeneralForm) {
    // A level forward with the world's up takes a shorter way; an up of another length is
    // the same direction but goes through the full basis.
    const float tiny = 1e-6f;
    const Vector3 headings[] = {
        {0, 0, 1},     {0, 0, -1},    {1, 0, 0},     {-1, 0, 0},         // the axes
        {tiny, 0, 1},  {-tiny, 0, 1}, {tiny, 0, -1}, {-tiny, 0, -1},     // beside +z and -z
        {1, 0, tiny},  {1, 0, -tiny}, {-1, 0, tiny}, {-1, 0, -tiny},     // beside +x and -x
        {3, 0, 4},     {-3, 0, 4},    {3, 0, -4},    {-3, 0, -4},        // one per quadrant
        {1e-3f, 0, 0}, {0, 0, -250},  {1e15f, 0, 0}, {0.7f, 0, -0.71f},  // lengths
    };
    const Quaternion current = euler(10, 20, 30);
    for (const Vector3& f : headings) {
        SCOPED_TRACE(::testing::Message() << f.x << "," << f.y << "," << f.z);
        const Quaternion fast = look_rotation_or(current, f, axis_up);
        const Quaternion general = look_rotation_or(current, f, Vector3(0, 2, 0));
        EXPECT_NEAR(std::fabs(dot(fast, general)), 1.0f, 1e-6f);
        EXPECT_NEAR(std::sqrt(dot(fast, fast)), 1.0f, 1e-6f);
        expect_near(fast * axis_forward, normalized(f), 1e-5f);
        expect_near(fast * axis_up, axis_up, 1e-5f);
    }
    // Nothing to face (too short, not finite, too long to square): both keep the current
    // rotation.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 1e30 squared is beyond the largest float, about 3.4e38, and becomes infinite; 1e15 in the
    // headings above squares to 1e30 and still fits.
    for (const Vector3& bad :
         {Vector3(0), Vector3(1e-7f, 0, 0), Vector3(nan, 0, 1), Vector3(1e30f, 0, 1e30f)}) {
        expect_same_rotation(look_rotation_or(current, bad, axis_up), current);
        expect_same_rotation(look_rotation_or(current, bad, Vector3(0, 2, 0)), current);
    }
}

// The comparison without the arc cosine agrees with angle() away from the threshold itself.
TEST(MathRotation, AngleExceedsAgreesWithTheAngle) {
    const Quaternion from = euler(0, 10, 0);
    const float thresholds[] = {0.0f, 0.5f, 2.0f, 45.0f, 179.0f, 180.0f, -1.0f};
    // A turn of 250 is an angle of 110, as the shorter way round counts. A threshold of -1 must be
    // exceeded even by an angle of 0, and one of 180 by none.
    const float turns[] = {0.0f, 1e-4f, 0.3f, 1.9f, 2.1f, 30.0f, 90.0f, 170.0f, 180.0f, 250.0f};
    for (float threshold : thresholds) {
        for (float turn : turns) {
            for (const Quaternion& to :
                 {euler(0, 10 + turn, 0), -euler(0, 10 + turn, 0), euler(turn, 10, 0)}) {
                const float a = angle(from, to);
                if (std::fabs(a - threshold) < 0.05f)
                    continue;  // rounding may fall either way on the threshold
                SCOPED_TRACE(::testing::Message() << "threshold " << threshold << " angle " << a);
                EXPECT_EQ(angle_exceeds(from, to, threshold), a > threshold);
            }
        }
    }
}

TEST(MathRotation, SlerpEndPointsMidpointAndClampedT) {
    const Quaternion a = euler(0, 10, 0);
    const Quaternion b = euler(0, 100, 0);
    struct Case {
        float t;
        float yaw;
    };
    // Yaw 55 is halfway from 10 to 100; t of -1 and 2 are held to 0 and 1. Lerp and slerp agree at
    // the ends and the midpoint, so one table serves both.
    for (const Case c : {Case{0, 10}, Case{1, 100}, Case{0.5f, 55}, Case{-1, 10}, Case{2, 100}}) {
        SCOPED_TRACE(c.t);
        expect_same_rotation(slerp(a, b, c.t), euler(0, c.yaw, 0));
        expect_same_rotation(lerp(a, b, c.t), euler(0, c.yaw, 0));
    }
    // The shorter arc: 350 to 10 goes through 0, not 180; also with a negated end.
    expect_same_rotation(slerp(euler(0, 350, 0), euler(0, 10, 0), 0.5f), identity_rotation());
    // Negating one end flips the sign of the dot, so one of these two checks starts from a
    // negative one. Blending that without changing a sign would go the long way round through 180.
    const Quaternion neg = -euler(0, 10, 0);
    expect_same_rotation(slerp(euler(0, 350, 0), neg, 0.5f), identity_rotation());
    // Equal ends stay put.
    expect_same_rotation(slerp(a, a, 0.3f), a);
}

TEST(MathRotation, AngleBetweenRotationsNeverTakesAcosPastOne) {
    EXPECT_NEAR(angle(euler(0, 0, 0), euler(0, 90, 0)), 90.0f, kEps);
    EXPECT_NEAR(angle(euler(0, 350, 0), euler(0, 10, 0)), 20.0f, kEps);
    const Quaternion q = euler(33, 44, 55);
    // A slightly denormalised copy has |dot| above 1; the angle must still be 0, not NaN.
    const Quaternion scaled(q.w * 1.0001f, q.x * 1.0001f, q.y * 1.0001f, q.z * 1.0001f);
    // Scaled by 1.0001, the dot comes out at about 1.0001, and acos of more than 1 is NaN.
    // EXPECT_EQ would fail on NaN as well as on a small leftover angle.
    EXPECT_EQ(angle(q, scaled), 0.0f);
    EXPECT_EQ(angle(q, -q), 0.0f);
    expect_same_rotation(rotate_towards(euler(0, 0, 0), euler(0, 90, 0), 30.0f), euler(0, 30, 0));
    expect_same_rotation(rotate_towards(euler(0, 0, 0), euler(0, 20, 0), 30.0f), euler(0, 20, 0));
}

TEST(MathVector, AngleDistanceAndNormalisation) {
    EXPECT_NEAR(angle(Vector3(1, 0, 0), Vector3(0, 0, 1)), 90.0f, kEps);
    EXPECT_NEAR(angle(Vector3(1, 0, 0), Vector3(-3, 0, 0)), 180.0f, kEps);
    // Parallel vectors of very different lengths: the cosine rounds past 1 without the clamp.
    EXPECT_EQ(angle(Vector3(1e3f, 1e3f, 1e3f), Vector3(1, 1, 1)), 0.0f);
    // A zero vector has no direction; dividing by its length would give 0/0, so the angle is
    // defined as 0.
    EXPECT_EQ(angle(Vector3(0), Vector3(1, 0, 0)), 0.0f);
    EXPECT_NEAR(signed_angle({0, 0, 1}, {1, 0, 0}, axis_up), 90.0f, kEps);
    EXPECT_NEAR(signed_angle({0, 0, 1}, {-1, 0, 0}, axis_up), -90.0f, kEps);
    EXPECT_FLOAT_EQ(distance(Vector3(1, 2, 3), Vector3(4, 6, 3)), 5.0f);

    struct Case {
        Vector3 in;
        Vector3 out;
    };
    // A length of 1e-5 still counts as zero, while 2e-5 already gives a unit vector. An infinite
    // vector gives zero too, not NaN.
    for (const Case& c : {Case{{3, 0, 4}, {0.6f, 0, 0.8f}}, Case{{1e-5f, 0, 0}, {0, 0, 0}},
                          Case{{2e-5f, 0, 0}, {1, 0, 0}}, Case{{0, 0, 0}, {0, 0, 0}},
                          Case{{std::numeric_limits<float>::infinity(), 0, 0}, {0, 0, 0}}}) {
        expect_near(normalized(c.in), c.out, 1e-5f);
    }
    expect_near(Vector3(normalized(Vector2(0, -2)), 0), {0, -1, 0});
}

TEST(MathVector, MoveTowardsLandsExactlyAndNeverOvershoots) {
    struct Case {
        Vector3 from;
        Vector3 to;
        float step;
        Vector3 out;
    };
    // The way from (0, 0, 0) to (3, 4, 0) is 5 long, so a step of 2.5 covers half and ends at
    // (1.5, 2, 0). Equal points with a step of 0 must not lead to a division by their distance of
    // 0.
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 3, {3, 0, 0}},
        {{0, 0, 0}, {10, 0, 0}, 10, {10, 0, 0}},
        {{0, 0, 0}, {10, 0, 0}, 25, {10, 0, 0}},
        {{0, 0, 0}, {3, 4, 0}, 2.5f, {1.5f, 2, 0}},
        {{1, 1, 1}, {1, 1, 1}, 0, {1, 1, 1}},
        {{0, 0, 0}, {10, 0, 0}, -2, {-2, 0, 0}},  // a negative step backs away
    };
    for (const Case& c : cases) {
        expect_near(move_towards(c.from, c.to, c.step), c.out, 1e-5f);
    }
    // Compared exactly, without a tolerance: a step that reaches the target gives the target
    // itself, not a rounded point beside it.
    EXPECT_EQ(move_towards(Vector3(0), Vector3(10, 0, 0), 10.0f), Vector3(10, 0, 0));
    EXPECT_FLOAT_EQ(move_towards(5.0f, 1.0f, 1.5f), 3.5f);
    EXPECT_FLOAT_EQ(move_towards(5.0f, 1.0f, 10.0f), 1.0f);
}

TEST(MathScalar, ClampLerpRepeatAndDeltaAngle) {
    EXPECT_FLOAT_EQ(lerp(2.0f, 4.0f, 0.5f), 3.0f);
    EXPECT_FLOAT_EQ(lerp(2.0f, 4.0f, 7.0f), 4.0f);
    EXPECT_FLOAT_EQ(lerp(2.0f, 4.0f, -7.0f), 2.0f);
    EXPECT_FLOAT_EQ(lerp_unclamped(2.0f, 4.0f, 2.0f), 6.0f);
    EXPECT_FLOAT_EQ(inverse_lerp(2.0f, 4.0f, 3.0f), 0.5f);
    EXPECT_FLOAT_EQ(inverse_lerp(2.0f, 2.0f, 3.0f), 0.0f);
    EXPECT_EQ(clamp(7, 1, 6), 6);
    EXPECT_FLOAT_EQ(clamp(-0.5f, 1.0f, 6.0f), 1.0f);
    struct Case {
        float v;
        float len;
        float out;
    };
    // The result runs from 0 up to but not including the length: -10 becomes 350, and 720 becomes
    // 0. A length of 0 gives 0.
    for (const Case& c : {Case{370, 360, 10}, Case{-10, 360, 350}, Case{720, 360, 0},
                          Case{-0.5f, 2, 1.5f}, Case{5, 0, 0}}) {
        EXPECT_NEAR(repeat(c.v, c.len), c.out, 1e-4f) << c.v << " " << c.len;
    }
    EXPECT_FLOAT_EQ(delta_angle(0, 350), -10.0f);
    EXPECT_FLOAT_EQ(delta_angle(350, 10), 20.0f);
    // Half a turn could be read either way; it comes out as +180, not -180.
    EXPECT_FLOAT_EQ(delta_angle(0, 180), 180.0f);
    const Color c = lerp(Color{0, 0, 0, 0}, Color{1, 0.5f, 0.2f, 1}, 0.5f);
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.25f);
    EXPECT_FLOAT_EQ(c.b, 0.1f);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
    EXPECT_FLOAT_EQ(lerp(Color{0, 0, 0, 0}, Color{1, 1, 1, 1}, 3.0f).a, 1.0f);
}

TEST(MathCurve, EvaluatesLinearSmoothSteppedAndClampedCurves) {
    // Keys (0, 0) and (1, 1) with tangents 1: the identity line.
    const AnimationCurve identity{{0, 0, 1, 1}, {1, 1, 1, 1}};
    const AnimationCurve line = AnimationCurve::linear(0, 10, 2, 20);
    const AnimationCurve ease = AnimationCurve::ease_in_out(0, 0, 1, 1);
    // The infinite out tangent of the first key makes the segment hold its value: 1 at 0.99, then
    // 5 at the next key.
    const AnimationCurve step{{0, 1, 0, std::numeric_limits<float>::infinity()}, {1, 5, 0, 0}};
    struct Case {
        const AnimationCurve* curve;
        float t;
        float out;
    };
    // Ease at 0.25 is 3t^2 - 2t^3 = 0.1875 - 0.03125 = 0.15625. Before the first key and after the
    // last, the end key's value holds.
    const Case cases[] = {
        {&identity, 0.0f, 0.0f},  {&identity, 0.25f, 0.25f},
        {&identity, 0.7f, 0.7f},  {&identity, -3.0f, 0.0f},
        {&identity, 9.0f, 1.0f},  {&line, 1.0f, 15.0f},
        {&line, 0.5f, 12.5f},     {&ease, 0.5f, 0.5f},
        {&ease, 0.25f, 0.15625f}, {&step, 0.99f, 1.0f},
        {&step, 1.0f, 5.0f},      {&identity, std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.curve->evaluate(c.t), c.out, 1e-5f) << c.t;
    }
    EXPECT_EQ(AnimationCurve{}.evaluate(0.5f), 0.0f);
}

TEST(MathCurve, AddKeyKeepsOrderRefusesDuplicatesAndSetsTangents) {
    AnimationCurve c;
    // add_key returns the index the key lands at: time 2 goes to 0, then time 0 goes before it,
    // then time 1 between them. A time already present and a NaN, which has no place in the order,
    // return -1.
    EXPECT_EQ(c.add_key(2, 4), 0);
    EXPECT_EQ(c.add_key(0, 0), 0);
    EXPECT_EQ(c.add_key(1, 1), 1);
    EXPECT_EQ(c.add_key(1, 9), -1);
    EXPECT_EQ(c.add_key(std::numeric_limits<float>::quiet_NaN(), 1), -1);
    ASSERT_EQ(c.size(), 3u);
    c.set_linear_tangents();
    EXPECT_NEAR(c.evaluate(0.5f), 0.5f, 1e-5f);
    EXPECT_NEAR(c.evaluate(1.5f), 2.5f, 1e-5f);
    c.set_smooth_tangents();
    // The middle key's smooth tangent comes to 2, the mean of the slopes 1 and 3 on either side of
    // it.
    EXPECT_FLOAT_EQ(c.keys()[1].in_tangent, 2.0f);
    EXPECT_FLOAT_EQ(c.keys()[1].out_tangent, 2.0f);
    EXPECT_NEAR(c.evaluate(1.0f), 1.0f, 1e-5f);
}

class TransformHelpers : public EngineTest {};

TEST_F(TransformHelpers, EulerLookAtAndRotateOnATransform) {
    Object* parent = create_object("parent");
    Object* o = create_object("o", &parent->transform());
    set_euler_angles(parent->transform(), {0, 90, 0});
    set_local_euler_angles(o->transform(), {0, 30, 0});
    expect_near(euler_angles(o->transform()), {0, 120, 0});
    expect_near(local_euler_angles(o->transform()), {0, 30, 0});

    o->transform().set_position({1, 0, 1});
    look_at(o->transform(), Vector3(1, 0, 11));
    expect_near(o->transform().forward(), {0, 0, 1});
    const Quaternion before = o->transform().rotation();
    look_at(o->transform(), Vector3(1, 0, 1));  // its own position: nothing changes
    expect_same_rotation(o->transform().rotation(), before);
    set_forward(o->transform(), Vector3(0));
    expect_same_rotation(o->transform().rotation(), before);
    set_forward(o->transform(), {-1, 0, 0});
    expect_near(o->transform().forward(), {-1, 0, 0});

    // Turning about the own axes versus the world's.
    Object* t = create_object("t");
    set_euler_angles(t->transform(), {0, 90, 0});
    rotate(t->transform(), Vector3(90, 0, 0));  // pitch about its own right: down
    expect_near(t->transform().forward(), {0, -1, 0});
    set_euler_angles(t->transform(), {0, 90, 0});
    rotate(t->transform(), Vector3(90, 0, 0), true);  // about the world's x
    // Forward already points along the world's x, so turning about that axis leaves it alone and
    // tips up from +y to +z.
    expect_near(t->transform().forward(), {1, 0, 0});
    expect_near(t->transform().up(), {0, 0, 1});
    // Moving along the own forward.
    set_euler_angles(t->transform(), {0, 90, 0});
    t->transform().set_position({0, 0, 0});
    // translate works along the object's own axes: 2 along its forward, which after a yaw of 90 is
    // the world's +x.
    t->transform().translate({0, 0, 2});
    expect_near(t->transform().position(), {2, 0, 0});
}

}  // namespace
}  // namespace engine
