// The play zone (its outside test, its size following the end-of-the-world countdown, its
// start 3 s into the scene) and the map's scenery (background culling, material overrides).

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/render.hpp"
#include "hud_fixture.hpp"
#include "world/play_zone.hpp"
#include "world/weather_scenery.hpp"

namespace {

using engine::testing::step_frames;
using world::MagField;

// A zone of diameter `size` at (100, 0, 100) whose target is its own size, and a local
// player (its own survival tick, which would clear the mark, switched off); the countdown
// answers the test's seconds.
class ZoneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hud_test::fresh_engine();
        countdown_source = world::countdown_remaining().connect([this] { return countdown; });
        me = std::make_unique<hud_test::LocalPlayer>(engine::Vector3(100.0f, 0.0f, 100.0f));
        me->player->set_enabled(false);
    }

    // Frames of `dt`, counting those after which the player was marked outside (the mark is
    // taken away after each, as the survival tick would).
    int marks_in(int frames, float dt) {
        int marks = 0;
        for (int i = 0; i < frames; ++i) {
            step_frames(1, dt);
            if (me->player->IsOutField)
                ++marks;
            me->player->IsOutField = false;
        }
        return marks;
    }

    MagField* make_zone(float size) {
        engine::Object* o = engine::create_object("MagField");
        o->transform().set_position({100.0f, 0.0f, 100.0f});
        o->transform().set_local_scale(engine::Vector3(size));
        auto* zone = o->add_component<MagField>();
        zone->Magsize = size;
        return zone;
    }
    void place_player(engine::Vector3 at) { me->player->transform().set_position(at); }

    std::unique_ptr<hud_test::LocalPlayer> me;
    std::optional<std::int32_t> countdown;  // no craft manager
    engine::Connection countdown_source;
};

TEST_F(ZoneTest, MarksThePlayerBeyondTheRadiusWithTheRimInside) {
    MagField* zone = make_zone(40.0f);  // radius 20
    struct Case {
        engine::Vector3 at;
        bool outside;
    };
    for (const Case c : {Case{{120.0f, 0.0f, 100.0f}, false},     // on the rim
                         Case{{120.01f, 0.0f, 100.0f}, true},     // just past it
                         Case{{100.0f, 0.0f, 80.0f}, false},      // the rim, along z
                         Case{{112.0f, 0.0f, 112.0f}, false},     // 16.97 diagonally
                         Case{{115.0f, 0.0f, 115.0f}, true},      // 21.2 diagonally
                         Case{{100.0f, 20.5f, 100.0f}, true}}) {  // height counts
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << "," << c.at.z);
        place_player(c.at);
        zone->Outtimer = 2.99f;
        EXPECT_EQ(marks_in(1, 0.01f), c.outside ? 1 : 0);
        EXPECT_EQ(zone->is_outside(c.at), c.outside);
        EXPECT_FLOAT_EQ(zone->Outtimer, 0.0f);
    }
}

TEST_F(ZoneTest, TestsOnlyEveryThreeSeconds) {
    MagField* zone = make_zone(40.0f);
    place_player({300.0f, 0.0f, 300.0f});
    EXPECT_EQ(marks_in(5, 0.5f), 0);
    EXPECT_FLOAT_EQ(zone->Outtimer, 2.5f);
    EXPECT_EQ(marks_in(1, 0.5f), 1);
    EXPECT_EQ(marks_in(12, 0.5f), 2);  // at 6 and 9 s: three in all
}

TEST_F(ZoneTest, WithoutALocalPlayerOrItsRegistryNothingIsMarked) {
    MagField* zone = make_zone(40.0f);
    place_player({300.0f, 0.0f, 300.0f});
    me->registry->myPlayer.reset();
    zone->Outtimer = 3.0f;
    int marks = marks_in(1, 0.0f);
    engine::destroy(&me->registry->object());
    zone->Outtimer = 3.0f;
    marks += marks_in(1, 0.0f);
    EXPECT_EQ(marks, 0);
    EXPECT_FLOAT_EQ(zone->Outtimer, 0.0f);
}

TEST_F(ZoneTest, TargetSizeFollowsWholeMinutesOfTheCountdown) {
    struct Case {
        std::optional<std::int32_t> remaining;
        float target;
    };
    for (const Case c :
         {Case{3600, 720.0f}, Case{3599, 1200.0f},       // not a whole minute: unchanged
          Case{60, 12.0f}, Case{0, 1200.0f},             // not started, or just finished
          Case{std::nullopt, 1200.0f}, Case{-60, 0.0f},  // the count runs on below zero
          Case{-61, 1200.0f}, Case{-3600, 0.0f},         // the size does not
          // The extremes of the count: no overflow on the way.
          Case{INT32_MAX, 1200.0f}, Case{INT32_MIN, 1200.0f}, Case{2147483640, 429496736.0f},
          Case{-2147483580, 0.0f}}) {
        SCOPED_TRACE(c.remaining.value_or(-1));
        countdown = c.remaining;
        MagField* zone = make_zone(1200.0f);
        step_frames(1, 0.0f);
        EXPECT_FLOAT_EQ(zone->Magsize, c.target);
        engine::destroy(&zone->object());
    }
    // Without a countdown the zone keeps its size.
    countdown_source.disconnect();
    MagField* zone = make_zone(1200.0f);
    step_frames(1, 0.0f);
    EXPECT_FLOAT_EQ(zone->Magsize, 1200.0f);
}

TEST_F(ZoneTest, ScaleApproachesTheTargetSmoothlyOnEveryAxis) {
    MagField* zone = make_zone(1200.0f);
    countdown = 3600;
    step_frames(1, 1.0f);  // 30 % of the way
    const engine::Vector3 s = zone->transform().local_scale();
    EXPECT_FLOAT_EQ(s.x, 1056.0f);
    EXPECT_FLOAT_EQ(s.y, 1056.0f);
    EXPECT_FLOAT_EQ(s.z, 1056.0f);
    // The countdown moves on; the target stays until the next whole minute.
    countdown = 3599;
    step_frames(1, 1.0f);
    EXPECT_FLOAT_EQ(zone->transform().local_scale().x, 1056.0f + (720.0f - 1056.0f) * 0.3f);
    // A long frame lands on the target, never past it.
    step_frames(1, 10.0f);
    EXPECT_FLOAT_EQ(zone->transform().local_scale().x, 720.0f);
}

TEST_F(ZoneTest, PastTheEndTheZoneShrinksToAPointAndNoFurther) {
    MagField* zone = make_zone(1200.0f);
    countdown = -60;
    step_frames(1, 5.0f);
    EXPECT_FLOAT_EQ(zone->transform().local_scale().x, 0.0f);
    step_frames(3, 5.0f);
    EXPECT_FLOAT_EQ(zone->transform().local_scale().x, 0.0f);
    // Every position but the very centre lies outside.
    struct Case {
        engine::Vector3 at;
        int marks;
    };
    for (const Case c : {Case{{100.0f, 0.0f, 100.0f}, 0}, Case{{100.01f, 0.0f, 100.0f}, 1},
                         Case{{600.0f, 0.0f, 100.0f}, 1}}) {
        place_player(c.at);
        zone->Outtimer = 3.0f;
        EXPECT_EQ(marks_in(1, 0.0f), c.marks) << c.at.x;
    }
}

TEST_F(ZoneTest, StarterSwitchesTheZoneOnAfterThreeSeconds) {
    MagField* zone = make_zone(40.0f);
    zone->object().set_active(false);
    place_player({300.0f, 0.0f, 300.0f});
    auto* starter = engine::create_object("MagStarter")->add_component<world::MagStartger>();
    starter->mag = zone->object();
    EXPECT_EQ(marks_in(29, 0.1f), 0);
    EXPECT_FALSE(zone->object().active_self());
    EXPECT_FLOAT_EQ(zone->Outtimer, 0.0f);  // an inactive zone does not run
    step_frames(2, 0.1f);
    EXPECT_TRUE(zone->object().active_self());
    // A starter whose zone is gone does nothing.
    engine::destroy(&zone->object());
    engine::create_object("MagStarter2")->add_component<world::MagStartger>();
    step_frames(40, 0.1f);
}

// A background object at (x, 0, 0) with a renderer, and the local player at the origin.
class SceneryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hud_test::fresh_engine();
        me = std::make_unique<hud_test::LocalPlayer>(engine::Vector3(0.0f, 0.0f, 0.0f));
    }
    engine::Renderer* backdrop(float x) {
        engine::Object* o = engine::create_object("Mountain");
        o->transform().set_position({x, 0.0f, 0.0f});
        auto* r = o->add_component<engine::Renderer>();
        o->add_component<world::BackObjectCulling>();
        return r;
    }
    std::unique_ptr<hud_test::LocalPlayer> me;
};

TEST_F(SceneryTest, BackgroundShowsWithin200Units) {
    engine::Renderer* near = backdrop(200.0f);
    engine::Renderer* far = backdrop(200.01f);
    step_frames(1);
    EXPECT_TRUE(near->enabled());
    EXPECT_FALSE(far->enabled());
    // It follows the player both ways.
    me->player->transform().set_position({150.0f, 0.0f, 0.0f});
    step_frames(1);
    EXPECT_TRUE(far->enabled());
    me->player->transform().set_position({0.0f, 0.0f, 0.0f});  // back where it began
    step_frames(1);
    EXPECT_TRUE(near->enabled());
    EXPECT_FALSE(far->enabled());
    // Without a local player the renderers stay as they are.
    engine::destroy(&me->player->object());
    near->transform().set_position({5000.0f, 0.0f, 0.0f});
    far->transform().set_position({0.0f, 0.0f, 0.0f});
    step_frames(1);
    EXPECT_TRUE(near->enabled());
    EXPECT_FALSE(far->enabled());
}

TEST_F(SceneryTest, MaterialOverridesAreClearedAtStart) {
    engine::Object* o = engine::create_object("Tree");
    auto* r = o->add_component<engine::Renderer>();
    engine::MaterialPropertyBlock block;
    block.set_color("_Color", {1.0f, 0.0f, 0.0f, 1.0f});
    block.set_float("_Glossiness", 0.5f);
    r->set_property_block(block);
    o->add_component<world::MaterialBlockSet>();
    o->add_component<world::TreeSet>();
    EXPECT_TRUE(r->has_property_block());
    step_frames(1);
    EXPECT_FALSE(r->has_property_block());
}

}  // namespace
