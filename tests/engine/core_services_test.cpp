// Transforms, time, the wall clock, the random source and the application services.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/core.hpp"
#include "engine/testing.hpp"

namespace {

// The tests below reach objects, time, the random source and application state through global
// functions, so each one starts from a reset engine. Assertions such as the frame count of 7 and
// the default clock ticks hold only from that starting point.
class Services : public ::testing::Test {
  protected:
    void SetUp() override { engine::testing::reset_engine(); }
};

// Compares each axis with an absolute tolerance, because a 90 degree rotation in floats leaves
// tiny residues where exact arithmetic would give 0.
void expect_near(engine::Vector3 a, engine::Vector3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// glm::angleAxis wants radians and a unit axis; (0, 1, 0) already has length 1.
engine::Quaternion yaw(float degrees) {
    return glm::angleAxis(glm::radians(degrees), engine::Vector3(0, 1, 0));
}

TEST_F(Services, TransformsComposeThroughTheParentChain) {
    engine::Object* p = engine::create_object("p");
    engine::Object* c = engine::create_object("c", &p->transform());
    p->transform().set_position({10, 0, 0});
    p->transform().set_rotation(yaw(90));
    p->transform().set_local_scale({2, 2, 2});
    // Scale applies first, then rotation, then translation: (0, 0, 1) doubles to (0, 0, 2), turns
    // to (2, 0, 0) and moves by the parent's (10, 0, 0) to (12, 0, 0).
    c->transform().set_local_position({0, 0, 1});
    // Turning 90 degrees about y takes forward (z) to right (x).
    expect_near(c->transform().position(), {12, 0, 0}, "child world position");
    expect_near(c->transform().forward(), {1, 0, 0}, "child forward");
    expect_near(p->transform().inverse_transform_point({12, 0, 0}), {0, 0, 1}, "inverse point");

    // The setter has to undo the parent's pose: minus (10, 0, 0) leaves (0, 4, 0), the turn about
    // y does not touch it, and dividing by the scale of 2 gives (0, 2, 0).
    c->transform().set_position({10, 4, 0});
    expect_near(c->transform().local_position(), {0, 2, 0}, "set world position");

    // Re-parenting keeps the world pose, or the local one.
    engine::Object* q = engine::create_object("q");
    // The new parent has an identity pose, so keeping the world scale of 2 means the child must
    // take it over as its own local scale.
    c->transform().set_parent(&q->transform(), true);
    expect_near(c->transform().position(), {10, 4, 0}, "kept world position");
    expect_near(c->transform().lossy_scale(), {2, 2, 2}, "kept world scale");
    // With false the local numbers stay and the object moves in the world instead.
    c->transform().set_parent(&p->transform(), false);
    expect_near(c->transform().local_position(), {10, 4, 0}, "kept local position");

    // Cycles and non-finite values are refused.
    p->transform().set_parent(&c->transform());
    // Its own child was offered as parent; the call changes nothing, so p is still a root.
    EXPECT_EQ(p->transform().parent(), nullptr);
    // One NaN component rejects the whole vector: y stays 4 instead of becoming 0.
    c->transform().set_local_position({NAN, 0, 0});
    expect_near(c->transform().local_position(), {10, 4, 0}, "NaN ignored");
}

TEST_F(Services, FindWalksChildPathsAndSiblingOrderCanChange) {
    engine::Object* root = engine::create_object("Canvas");
    engine::Object* panel = engine::create_object("Panel", &root->transform());
    engine::Object* button = engine::create_object("Button", &panel->transform());
    engine::Object* second = engine::create_object("Second", &root->transform());
    // Deactivating the middle of the path separates the two lookups: the transform's find still
    // walks through it, the global one does not.
    panel->set_active(false);
    EXPECT_EQ(root->transform().find("Panel"), &panel->transform()) << "inactive counts";
    EXPECT_EQ(root->transform().find("Panel/Button"), &button->transform());
    EXPECT_EQ(root->transform().find("Button"), nullptr) << "direct children only";
    EXPECT_EQ(root->transform().find("Panel/Nope"), nullptr);
    EXPECT_EQ(root->transform().find(""), nullptr);
    // Button was never switched off itself; the inactive Panel above it is enough to hide it.
    EXPECT_EQ(engine::find_object("Canvas/Panel/Button"), nullptr) << "global find: active only";
    EXPECT_EQ(engine::find_object("/Canvas/Second"), second);

    second->transform().set_as_first_sibling();
    EXPECT_EQ(root->transform().child(0), &second->transform());
    // Moving Second to the front shifts Panel from index 0 to 1.
    EXPECT_EQ(panel->transform().sibling_index(), 1u);
    EXPECT_EQ(root->transform().child(5), nullptr);
    EXPECT_TRUE(button->transform().is_child_of(root->transform()));
    EXPECT_FALSE(root->transform().is_child_of(button->transform()));
}

// Counts the fixed steps the runtime drives and keeps the delta time seen inside the latest one.
struct Counter : engine::Component {
    int fixed = 0;
    float fixed_dt = 0;
    void fixed_update() override {
        ++fixed;
        fixed_dt = engine::time().delta_time();
    }
};

TEST_F(Services, FixedStepsAccumulateScaledTime) {
    auto* c = engine::create_object("c")->add_component<Counter>();
    struct Case {
        float dt;
        float scale;
        int fixed_total;
    };
    // Running totals over the sequence.
    const Case cases[] = {
        {0.01f, 1.0f, 0},  // start pass; 0.01 accumulated
        {0.01f, 1.0f, 1},  // 0.02 reached
        {0.05f, 1.0f, 3},  // 0.05: two more, 0.01 left
        {0.10f, 0.0f, 3},  // scale 0: none
        {0.03f, 1.0f, 5},  // 0.04: two
        {0.0f, 1.0f, 5},  {0.01f, 2.0f, 6},
    };
    // The counter is not reset between cases. Scaled time piles up and is spent in steps of 0.02,
    // so the last case adds 0.01 * 2 = 0.02 and raises the total from 5 to 6.
    for (const auto& k : cases) {
        // Set before the step, so the scale governs that same step.
        engine::time().set_time_scale(k.scale);
        engine::runtime().step(k.dt);
        EXPECT_EQ(c->fixed, k.fixed_total) << "after dt " << k.dt << " scale " << k.scale;
    }
    EXPECT_FLOAT_EQ(c->fixed_dt, 0.02f);
    // Frames are counted even when no time passes: the zero scale and zero dt cases are among the
    // seven.
    EXPECT_EQ(engine::time().frame_count(), 7);
    engine::runtime().step(NAN);
    engine::runtime().step(-1.0f);
    EXPECT_EQ(engine::time().delta_time(), 0.0f);
}

TEST_F(Services, WallClockIsSetByTestsAndFollowsSteps) {
    auto& clock = engine::wall_clock();
    EXPECT_EQ(clock.now_ticks(), engine::testing::default_clock_ticks);
    engine::runtime().step(0.5f);
    // Half a second is 5,000,000 ticks, so one tick is 100 ns; the 40 seconds added next bring
    // 400,000,000 more.
    EXPECT_EQ(clock.now_ticks(), engine::testing::default_clock_ticks + 5'000'000);
    clock.advance_seconds(40.0);
    EXPECT_EQ(clock.now_ticks(), engine::testing::default_clock_ticks + 405'000'000);
    // One below the maximum, so adding 10 would overflow a signed 64-bit integer unless the clock
    // stops at the limit.
    clock.set_ticks(INT64_MAX - 1);
    clock.advance_ticks(10);
    EXPECT_EQ(clock.now_ticks(), INT64_MAX) << "saturates";
    clock.use_system_clock();
    const double unix_now = clock.now_unix_seconds();
    EXPECT_GT(unix_now, 1.6e9);
}

TEST_F(Services, RandomRangesAndScripts) {
    auto& r = engine::random();
    struct Case {
        int lo, hi;
    };
    // {0, 1} can only give 0, {5, 5} and the reversed {7, 2} fall back to the lower bound, and the
    // last pair spans 4294967295, a width that does not fit in an int.
    for (const Case k :
         {Case{0, 1}, Case{-3, 3}, Case{5, 5}, Case{7, 2}, Case{INT32_MIN, INT32_MAX}}) {
        for (int i = 0; i < 200; ++i) {
            const int v = r.range_int(k.lo, k.hi);
            if (k.hi <= k.lo) {
                EXPECT_EQ(v, k.lo);
            } else {
                EXPECT_GE(v, k.lo);
                EXPECT_LT(v, k.hi);
            }
        }
    }
    for (int i = 0; i < 200; ++i) {
        // Unlike the integer range, the float range may return its upper bound.
        const float f = r.range_float(-1.0f, 1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
    }
    EXPECT_EQ(r.range_float(2.0f, 2.0f), 2.0f);

    // Scripted values are consumed in order, one per call, by integer and float draws alike. Each
    // is clamped to the range asked for: 99 becomes 9 for [0, 10) and -5 becomes 0.
    r.script({3, 99, -5, 0.25, 7.5});
    EXPECT_EQ(r.range_int(0, 10), 3);
    EXPECT_EQ(r.range_int(0, 10), 9) << "clamped below the upper bound";
    EXPECT_EQ(r.range_int(0, 10), 0);
    EXPECT_FLOAT_EQ(r.range_float(0.0f, 1.0f), 0.25f);
    EXPECT_FLOAT_EQ(r.range_float(0.0f, 5.0f), 5.0f) << "clamped to the range";
    EXPECT_EQ(r.scripted_left(), 0u);

    // The script is used up here, so these draws come from the generator again.
    r.seed(42);
    const int a = r.range_int(0, 1000000);
    r.seed(42);
    EXPECT_EQ(r.range_int(0, 1000000), a);
}

TEST_F(Services, ApplicationServicesAreRecordedState) {
    struct Case {
        const char* locale;
        engine::SystemLanguage expected;
    };
    // "kok_IN" begins with "ko" yet is not Korean, so the whole language part must match, not a
    // two-letter prefix.
    for (const Case k :
         {Case{"ko_KR.UTF-8", engine::SystemLanguage::korean},
          Case{"ja_JP", engine::SystemLanguage::japanese},
          Case{"en_US.UTF-8", engine::SystemLanguage::english},
          Case{"fr_FR", engine::SystemLanguage::other}, Case{"C", engine::SystemLanguage::other},
          Case{"kok_IN", engine::SystemLanguage::other}}) {
        EXPECT_EQ(engine::Application::language_from_locale(k.locale), k.expected) << k.locale;
    }
    ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
    // The variable belongs to the process, not to the engine, so it is removed right after this
    // check.
    EXPECT_EQ(engine::Application::language_from_environment(), engine::SystemLanguage::japanese);
    ::unsetenv("LC_ALL");

    auto& app = engine::app();
    app.open_url("https://example.invalid/page");
    EXPECT_TRUE(engine::journal().contains(engine::JournalKind::url_opened,
                                           "https://example.invalid/page"));
    app.set_screen(1080, 1920, 480.0f, 60);
    // No refresh rate is passed here, and the 60 given to set_screen stays in force.
    app.set_resolution(720, 1280, true);
    EXPECT_EQ(app.current_resolution().width, 720);
    EXPECT_EQ(app.current_resolution().refresh_rate, 60) << "0 keeps the rate";
    EXPECT_EQ(app.native_resolution().width, 1080) << "the device's own size stays";
    EXPECT_EQ(app.native_resolution().height, 1920);
    // A zero width refuses the call, so the 720 set before is still reported.
    app.set_resolution(0, 100, true, 30);
    EXPECT_EQ(app.screen_width(), 720) << "refused";
    EXPECT_FLOAT_EQ(app.screen_dpi(), 480.0f);
}

}  // namespace
