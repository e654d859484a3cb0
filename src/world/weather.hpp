#pragma once
// The battle map's sky: a day and night cycle of 360 s (180 s of day, then 180 s of night)
// that the battle server keeps in step for every player. It turns and colours the sun (the
// moon by night), sets the fog, switches the main camera between sky and solid background,
// announces morning and night on the HUD's first line and publishes the day flag that the
// local player's survival tick reads.
//
// The battle session hands it the game time from the server through `current`; every 30 s
// the weather asks for it again.

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/render.hpp"

namespace world {

class Weather : public engine::Component {
  public:
    static engine::Ref<Weather> current;

    static constexpr float kCycleSeconds = 360.0f;
    static constexpr float kNightBegins = 180.0f;
    static constexpr float kGameTimeRequestSeconds = 30.0f;
    static constexpr float kSunYaw = -30.0f;
    static constexpr float kIntensityPerSecond = 0.025f;
    static constexpr float kIntensityPeak = 2.25f;
    static constexpr float kNightIntensity = 0.87f;
    static constexpr float kWakeFogDensity = 0.003f;
    static constexpr float kDayFogDensity = 0.007f;
    static constexpr float kNightFogPerSecond = 0.001f;
    // The night's density rises to just under this, then falls back.
    static constexpr float kNightFogTurn = 0.1f;
    static constexpr float kNightFogFall = 0.18f;
    static constexpr float kSolidBackgroundAfter = 20.0f;
    static constexpr float kFogApproachPerSecond = 0.1f;
    static constexpr engine::Color kDayLight{0.85f, 0.65f, 0.11f, 1.0f};
    static constexpr engine::Color kNightLight{0.0f, 0.0f, 0.48f, 1.0f};
    static constexpr engine::Color kDayFog{0.45f, 0.37f, 0.2f, 1.0f};
    static constexpr engine::Color kNightFog{0.08f, 0.12f, 0.23f, 1.0f};
    static constexpr engine::Color kWakeFog{0.0f, 0.0f, 0.0f, 1.0f};
    static constexpr int kMsgMorning = 396;
    static constexpr int kMsgNight = 397;

    // Position in the cycle: up to 180 day, above 180 night.
    float GameTimer = 0.0f;
    engine::Ref<engine::Light> SunLight;
    // True by day.
    bool IsSunMoon = true;
    float TimeUpdateTimer = 0.0f;

    void awake() override;
    void update() override;

    // The server's game time; non-finite values are dropped.
    void set_game_time(float seconds);

    // The day light's intensity at `game_timer` seconds: rising to 2.25 at 90 s, then
    // falling back to 0 at dusk.
    static float day_intensity(float game_timer);
    // The night fog's density `n` seconds into the night.
    static float night_fog_density(float n);

  private:
    void night(float dt);
    void day(float dt);
    void turn_sun(float pitch);
};

}  // namespace world
