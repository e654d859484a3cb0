/*
 * Drives NavMeshAgent components through engine frames and checks where they walk, how fast, and
 * what makes them drop or refuse a path. The fixture builds a unit with an agent, a test gives it
 * a destination, and step(dt) runs the frame that moves it, so walked positions and velocities are
 * read after a step. Probe samples the agent's position from its own update hooks to fix the point
 * within the frame at which the move happens.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/log.hpp"
#include "engine/navigation.hpp"
#include "extras_fixture.hpp"

namespace engine {
namespace {

class NavigationTest : public EngineTest {
  protected:
    // The position is set before the agent is added, so the agent starts out on an object that
    // already stands at the given point.
    NavMeshAgent* agent(Vector3 at, float speed, float stopping) {
        Object* o = create_object("unit");
        o->transform().set_position(at);
        auto* a = o->add_component<NavMeshAgent>();
        a->set_speed(speed);
        a->set_stopping_distance(stopping);
        return a;
    }
};

TEST_F(NavigationTest, WalksAtConstantSpeedAndStopsAtTheStoppingDistance) {
    struct Case {
        float speed;
        float stopping;
        float dt;
        Vector3 target;
        int frames_to_arrive;  // frames until it stands still
        Vector3 rest;          // where it ends
        float remaining;
    };
    const Case cases[] = {
        // 10 units at 2 per second in steps of 0.5 s: 1 unit a frame.
        {2, 0, 0.5f, {10, 7, 0}, 10, {10, 1, 0}, 0},
        // Stops 1.5 short: 8.5 units, the last step shortened.
        {2, 1.5f, 0.5f, {10, 7, 0}, 9, {8.5f, 1, 0}, 1.5f},
        // Diagonal 3-4-5 at 5 per second, one frame of 1 s.
        {5, 0, 1.0f, {3, -2, 4}, 1, {3, 1, 4}, 0},
        // Already within the stopping distance: never moves.
        {5, 20, 0.1f, {10, 0, 0}, 0, {0, 1, 0}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.speed << " " << c.stopping);
        testing::reset_engine();
        NavMeshAgent* a = agent({0, 1, 0}, c.speed, c.stopping);
        ASSERT_TRUE(a->set_destination(c.target));
        int moving_frames = 0;
        Vector3 last = a->transform().position();
        // Forty frames outlast the longest case, which needs ten, so the rest check that an
        // arrived agent stays still.
        for (int i = 0; i < 40; ++i) {
            step(c.dt);
            const Vector3 now = a->transform().position();
            EXPECT_FLOAT_EQ(now.y, 1.0f) << "the height is kept";
            const float moved = distance(now, last);
            if (moved > 0.0f) {
                ++moving_frames;
                EXPECT_LE(moved, c.speed * c.dt + 1e-4f);
                // The last moving frame is left out because it may be shortened: with a stopping
                // distance of 1.5 the agent makes eight steps of 1 and a ninth of 0.5.
                if (moving_frames < c.frames_to_arrive) {
                    EXPECT_NEAR(moved, c.speed * c.dt, 1e-4f) << "constant speed";
                    EXPECT_NEAR(length(a->velocity()), c.speed, 1e-3f);
                }
            } else {
                EXPECT_EQ(a->velocity(), Vector3(0));
            }
            last = now;
        }
        EXPECT_EQ(moving_frames, c.frames_to_arrive);
        EXPECT_NEAR(distance(a->transform().position(), c.rest), 0.0f, 1e-4f);
        // Remaining distance runs to the destination, not to the resting point, and ignores
        // height: the last case reports 10 for a target 10 away and 1 lower, where a 3D distance
        // would be about 10.05.
        EXPECT_NEAR(a->remaining_distance(), c.remaining, 1e-4f);
        EXPECT_TRUE(a->has_path());
        // The path ends at the destination, at the agent's own height.
        EXPECT_EQ(a->path_end_position(), Vector3(c.target.x, 1, c.target.z));
    }
}

TEST_F(NavigationTest, StopResumeWarpAndDisableKeepOrDropThePath) {
    NavMeshAgent* a = agent({0, 0, 0}, 1, 0);
    ASSERT_TRUE(a->set_destination({10, 0, 0}));
    step(1.0f);
    EXPECT_NEAR(a->transform().position().x, 1.0f, 1e-5f);
    // Stopping keeps the path, so resume carries on from x = 1 to x = 2 with no new destination.
    a->stop();
    step(1.0f);
    EXPECT_TRUE(a->is_stopped());
    EXPECT_NEAR(a->transform().position().x, 1.0f, 1e-5f);
    EXPECT_EQ(a->velocity(), Vector3(0));
    EXPECT_TRUE(a->has_path());
    a->resume();
    step(1.0f);
    EXPECT_NEAR(a->transform().position().x, 2.0f, 1e-5f);
    EXPECT_NEAR(a->remaining_distance(), 8.0f, 1e-5f);

    // A warp takes effect without a step. With the path gone, the path end reads as the agent's
    // new position, height included, and nothing remains to walk.
    EXPECT_TRUE(a->warp({5, 3, 5}));
    EXPECT_FALSE(a->has_path());
    EXPECT_EQ(a->path_end_position(), Vector3(5, 3, 5));
    EXPECT_EQ(a->remaining_distance(), 0.0f);
    EXPECT_FALSE(a->warp({std::numeric_limits<float>::quiet_NaN(), 0, 0}));

    // Switching the agent off and on (as a unit is moved by hand) drops the path; the agent
    // starts again from where its object was put.
    ASSERT_TRUE(a->set_destination({5, 3, 50}));
    a->set_enabled(false);
    a->transform().set_position({-20, 0, 0});
    a->set_enabled(true);
    EXPECT_FALSE(a->has_path());
    // At speed 1 a leftover destination would pull the agent a unit away in this step.
    step(1.0f);
    EXPECT_EQ(a->transform().position(), Vector3(-20, 0, 0));
}

TEST_F(NavigationTest, RefusesDestinationsWhileInactiveOrNotFinite) {
    NavMeshAgent* a = agent({0, 0, 0}, 1, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (Vector3 bad : {Vector3(nan, 0, 0), Vector3(0, 0, inf)}) {
        EXPECT_FALSE(a->set_destination(bad));
    }
    EXPECT_FALSE(a->has_path());
    a->set_enabled(false);
    EXPECT_FALSE(a->set_destination({1, 0, 0}));
    a->set_enabled(true);
    a->object().set_active(false);
    EXPECT_FALSE(a->set_destination({1, 0, 0}));
    // One error for each refusal: two non-finite targets, one disabled agent, one inactive object.
    EXPECT_EQ(journal().count(JournalKind::log_error), 4u);
    a->object().set_active(true);
    EXPECT_TRUE(a->set_destination({1, 0, 0}));
    // Speed and stopping distance refuse nonsense.
    a->set_speed(-1);
    a->set_stopping_distance(nan);
    EXPECT_EQ(a->speed(), 1.0f);
    EXPECT_EQ(a->stopping_distance(), 0.0f);
}

// The agent moves after the frame's updates and before its late updates.
class Probe : public Component {
  public:
    Ref<NavMeshAgent> agent;
    float seen_in_update = -1;
    float seen_in_late_update = -1;
    void update() override {
        if (agent) {
            seen_in_update = agent->transform().position().x;
        }
    }
    void late_update() override {
        if (agent) {
            seen_in_late_update = agent->transform().position().x;
        }
    }
};

TEST_F(NavigationTest, MovesInTheNavigationPhase) {
    NavMeshAgent* a = agent({0, 0, 0}, 1, 0);
    auto* probe = create_object("probe")->add_component<Probe>();
    probe->agent = a;
    a->set_destination({10, 0, 0});
    step(1.0f);
    EXPECT_FLOAT_EQ(probe->seen_in_update, 0.0f);
    EXPECT_FLOAT_EQ(probe->seen_in_late_update, 1.0f);
    EXPECT_EQ(active_agent_count(), 1u);
    destroy(a->object());
    // The probe still updates in this step, with the unit destroyed, which is why its hooks test
    // the reference first.
    step(1.0f);
    EXPECT_EQ(active_agent_count(), 0u);
}

}  // namespace
}  // namespace engine
