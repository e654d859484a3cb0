// The day and night cycle: light, fog and camera background through a whole cycle, the
// morning and night notices on the HUD, and the server's game time arriving at any moment.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "camera_fixture.hpp"
#include "engine/math_transform.hpp"
#include "engine/render.hpp"
#include "hud_fixture.hpp"
#include "world/weather.hpp"

namespace {

using engine::testing::step_frames;
using world::Weather;

void expect_near(const engine::Color& got, const engine::Color& want) {
    EXPECT_NEAR(got.r, want.r, 1e-6f);
    EXPECT_NEAR(got.g, want.g, 1e-6f);
    EXPECT_NEAR(got.b, want.b, 1e-6f);
    EXPECT_NEAR(got.a, want.a, 1e-6f);
}

constexpr const char* kMorning = "[hud] Morning has came.";
constexpr const char* kNight = "[hud] The night has begun. Please make bonfire.";

// A weather with its sun, a main camera whose scene background is `depth` (so that a change
// to sky or solid colour shows), and the HUD's message lines.
class WeatherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hud_test::fresh_engine();
        hud = std::make_unique<hud_test::MessageLines>();
        camera = camera_test::make_main_camera();
        camera->clear_flags = engine::CameraClearFlags::depth;
        sun = engine::create_object("Sun")->add_component<engine::Light>();
        engine::DeferredWake wait;
        weather = engine::create_object("Weather")->add_component<Weather>();
        weather->SunLight = sun;
    }
    // The server's game time, handed over as the battle session does: to the current weather.
    static void server_time(float seconds) {
        if (Weather* w = Weather::current.get())
            w->set_game_time(seconds);
    }

    // One frame of dt 0 with the cycle at `t`: the state of that moment, time standing.
    void at(float t) {
        weather->GameTimer = t;
        step_frames(1, 0.0f);
    }
    std::size_t said(const char* line) const {
        return engine::journal().count(engine::JournalKind::console, line);
    }
    float sun_pitch() const { return engine::euler_angles(sun->transform()).x; }
    float sun_yaw() const { return engine::euler_angles(sun->transform()).y; }

    std::unique_ptr<hud_test::MessageLines> hud;
    engine::Camera* camera = nullptr;
    engine::Light* sun = nullptr;
    Weather* weather = nullptr;
};

TEST_F(WeatherTest, WakeSwitchesFogOnAndASecondWeatherLeavesTheFirst) {
    const engine::RenderSettings& rs = engine::render_settings();
    EXPECT_TRUE(rs.fog);
    EXPECT_EQ(rs.fog_color, (engine::Color{0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(rs.fog_density, 0.003f);
    EXPECT_EQ(Weather::current.get(), weather);

    engine::render_settings().fog = false;
    engine::render_settings().fog_density = 0.5f;
    auto* second = engine::create_object("Weather2")->add_component<Weather>();
    EXPECT_TRUE(engine::journal().contains(engine::JournalKind::log_error, "Not Single Weather"));
    EXPECT_EQ(Weather::current.get(), weather);
    // The second still sets the fog up.
    EXPECT_TRUE(rs.fog);
    EXPECT_FLOAT_EQ(rs.fog_density, 0.003f);

    // The server's game time goes to the first weather.
    server_time(77.0f);
    EXPECT_FLOAT_EQ(weather->GameTimer, 77.0f);
    EXPECT_FLOAT_EQ(second->GameTimer, 0.0f);
}

TEST_F(WeatherTest, DaylightRisesToItsPeakAtNoonAndFallsToDusk) {
    struct Case {
        float t, intensity;
    };
    for (const Case c : {Case{0.0f, 0.0f}, Case{45.0f, 1.125f}, Case{89.0f, 2.225f},
                         Case{90.0f, 2.25f}, Case{135.0f, 1.125f}, Case{180.0f, 0.0f}}) {
        SCOPED_TRACE(c.t);
        at(c.t);
        EXPECT_NEAR(sun->intensity, c.intensity, 1e-5f);
        EXPECT_NEAR(Weather::day_intensity(c.t), c.intensity, 1e-5f);
        EXPECT_EQ(sun->color, Weather::kDayLight);
        EXPECT_EQ(sun->shadows, engine::LightShadows::soft);
        EXPECT_TRUE(weather->IsSunMoon);
    }
    // The sun climbs about its own axis at yaw -30 (330).
    at(60.0f);
    EXPECT_NEAR(sun_pitch(), 60.0f, 1e-3f);
    EXPECT_NEAR(sun_yaw(), 330.0f, 1e-3f);
}

TEST_F(WeatherTest, NightFogRisesToJustUnderATenthThenFallsToNothing) {
    struct Case {
        float n, density;
    };
    for (const Case c : {Case{1.0f, 0.001f}, Case{50.0f, 0.05f}, Case{99.0f, 0.099f},
                         Case{101.0f, 0.079f}, Case{150.0f, 0.03f}, Case{180.0f, 0.0f}}) {
        SCOPED_TRACE(c.n);
        at(180.0f + c.n);
        EXPECT_NEAR(engine::render_settings().fog_density, c.density, 1e-5f);
        EXPECT_NEAR(Weather::night_fog_density(c.n), c.density, 1e-5f);
        EXPECT_FLOAT_EQ(sun->intensity, 0.87f);
        EXPECT_EQ(sun->color, Weather::kNightLight);
        EXPECT_EQ(sun->shadows, engine::LightShadows::none);
    }
    at(180.0f + 70.0f);
    EXPECT_NEAR(sun_pitch(), 70.0f, 1e-3f);
    EXPECT_NEAR(sun_yaw(), 330.0f, 1e-3f);
}

TEST_F(WeatherTest, NightBeginsJustPast180WithOneNotice) {
    at(180.0f);
    EXPECT_TRUE(weather->IsSunMoon);
    EXPECT_EQ(said(kNight), 0u);

    at(180.01f);
    EXPECT_FALSE(weather->IsSunMoon);
    EXPECT_EQ(hud->line1->text(), "The night has begun. Please make bonfire.");
    for (int i = 0; i < 10; ++i)
        step_frames(1, 0.5f);
    EXPECT_EQ(said(kNight), 1u);
    // The background switches to the solid colour only 20 s into the night.
    EXPECT_EQ(camera->clear_flags, engine::CameraClearFlags::depth);
    at(200.0f);
    EXPECT_EQ(camera->clear_flags, engine::CameraClearFlags::depth);
    at(200.01f);
    EXPECT_EQ(camera->clear_flags, engine::CameraClearFlags::solid_color);
}

TEST_F(WeatherTest, AWholeCycleInRealFrames) {
    // The first day keeps the wake fog and the scene's background.
    float peak = 0.0f;
    while (weather->GameTimer < 179.0f) {
        step_frames(1, 0.25f);
        peak = std::max(peak, sun->intensity);
        EXPECT_FLOAT_EQ(engine::render_settings().fog_density, 0.003f);
    }
    EXPECT_NEAR(peak, 2.25f, 0.01f);
    EXPECT_EQ(camera->clear_flags, engine::CameraClearFlags::depth);
    EXPECT_EQ(said(kNight), 0u);

    while (weather->GameTimer > 100.0f)  // through the night to the wrap
        step_frames(1, 0.25f);
    EXPECT_EQ(said(kNight), 1u);
    EXPECT_EQ(said(kMorning), 1u);
    EXPECT_EQ(camera->clear_flags, engine::CameraClearFlags::solid_color);
    EXPECT_FLOAT_EQ(weather->GameTimer, 0.0f);
    EXPECT_FALSE(weather->IsSunMoon);  // the wrap frame does nothing else

    // The first frame of the new day: sky again, the day's own fog density.
    step_frames(1, 0.25f);
    EXPECT_TRUE(weather->IsSunMoon);
    EXPECT_EQ(camera->clear_flags, engine::CameraClearFlags::skybox);
    EXPECT_FLOAT_EQ(engine::render_settings().fog_density, 0.007f);
    EXPECT_EQ(said(kMorning), 1u);
}

TEST_F(WeatherTest, FogColourApproachesTheTargetOfTheTimeOfDay) {
    // From the wake's black, one second of day covers a tenth of the way.
    step_frames(1, 1.0f);
    const engine::Color c = engine::render_settings().fog_color;
    EXPECT_NEAR(c.r, 0.045f, 1e-5f);
    EXPECT_NEAR(c.g, 0.037f, 1e-5f);
    EXPECT_NEAR(c.b, 0.02f, 1e-5f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    // A frame of 10 s or more lands on the target, never past it.
    step_frames(1, 12.0f);
    expect_near(engine::render_settings().fog_color, Weather::kDayFog);
    at(250.0f);
    step_frames(1, 15.0f);
    expect_near(engine::render_settings().fog_color, Weather::kNightFog);
}

TEST_F(WeatherTest, ServerTimeBeyondTheCycleWrapsWithMorningAndNothingElse) {
    at(100.0f);
    const float intensity = sun->intensity;
    const engine::Quaternion rotation = sun->transform().rotation();
    const engine::RenderSettings before = engine::render_settings();

    server_time(400.0f);
    step_frames(1, 0.02f);
    EXPECT_FLOAT_EQ(weather->GameTimer, 0.0f);
    EXPECT_EQ(said(kMorning), 1u);
    EXPECT_EQ(hud->line1->text(), "Morning has came.");
    EXPECT_FLOAT_EQ(sun->intensity, intensity);
    EXPECT_EQ(sun->transform().rotation(), rotation);
    EXPECT_EQ(engine::render_settings().fog_color, before.fog_color);
    EXPECT_FLOAT_EQ(engine::render_settings().fog_density, before.fog_density);
}

TEST_F(WeatherTest, ServerTimeAcrossTheBoundaryTurnsDayAndNightNextFrame) {
    server_time(250.0f);
    EXPECT_TRUE(weather->IsSunMoon);  // nothing until the next frame
    step_frames(1, 0.02f);
    EXPECT_FALSE(weather->IsSunMoon);
    EXPECT_EQ(said(kNight), 1u);
    EXPECT_EQ(camera->clear_flags, engine::CameraClearFlags::solid_color);

    server_time(30.0f);
    step_frames(1, 0.02f);
    EXPECT_TRUE(weather->IsSunMoon);
    EXPECT_EQ(camera->clear_flags, engine::CameraClearFlags::skybox);
    EXPECT_FLOAT_EQ(engine::render_settings().fog_density, 0.007f);
    EXPECT_EQ(said(kMorning), 0u);  // only a wrap past 360 announces the morning

    // A value that is not a time is dropped.
    weather->set_game_time(std::numeric_limits<float>::quiet_NaN());
    weather->set_game_time(std::numeric_limits<float>::infinity());
    EXPECT_NEAR(weather->GameTimer, 30.02f, 1e-4f);
}

TEST_F(WeatherTest, AsksForTheGameTimeEvery30Seconds) {
    // Without a connection the request goes nowhere; the timer still restarts.
    step_frames(59, 0.5f);
    EXPECT_FLOAT_EQ(weather->TimeUpdateTimer, 29.5f);
    step_frames(1, 0.5f);
    EXPECT_FLOAT_EQ(weather->TimeUpdateTimer, 0.0f);
    step_frames(1, 0.5f);
    EXPECT_FLOAT_EQ(weather->TimeUpdateTimer, 0.5f);
}

TEST(WeatherAlone, RunsWithoutSunCameraOrHud) {
    hud_test::fresh_engine();
    auto* weather = engine::create_object("Weather")->add_component<Weather>();
    for (float t : {10.0f, 200.0f, 359.99f}) {
        weather->GameTimer = t;
        step_frames(3, 0.5f);
    }
    EXPECT_TRUE(weather->IsSunMoon);
    EXPECT_LT(weather->GameTimer, 2.0f);
}

}  // namespace
