/*
 * Advances GameTimer by the frame time and derives sun, fog and camera state from it. update()
 * either wraps the cycle or hands over to night() or day(), which use IsSunMoon to do their
 * one-time switch work on the first frame of each half. set_game_time overwrites the timer, and
 * the next update() carries on from the new value.
 */
#include "world/weather.hpp"

#include "engine/current.hpp"
#include "engine/log.hpp"
#include "engine/math_transform.hpp"
#include "engine/time.hpp"
#include "protocol/packet_sender.hpp"
#include "record/language_mgr.hpp"
#include "world/info_msg_manager.hpp"

namespace world {

engine::Ref<Weather> Weather::current;

namespace {

void set_main_camera_clear(engine::CameraClearFlags flags) {
    if (engine::Camera* cam = engine::Camera::main())
        cam->clear_flags = flags;
}

// Closes a fraction of the remaining gap per frame: a dt of 0.02 closes 0.2 percent. The clamp
// keeps a very long frame from overshooting the target.
void fog_towards(const engine::Color& target, float dt) {
    engine::RenderSettings& rs = engine::render_settings();
    rs.fog_color =
        engine::lerp(rs.fog_color, target, engine::clamp01(dt * Weather::kFogApproachPerSecond));
}

}  // namespace

void Weather::awake() {
    engine::claim_current(current, this, engine::LogLevel::error, "Not Single Weather");
    engine::RenderSettings& rs = engine::render_settings();
    rs.fog = true;
    rs.fog_color = kWakeFog;
    rs.fog_density = kWakeFogDensity;
}

// A NaN would survive every later addition and fail the comparisons in update(), so the cycle
// would neither wrap nor reach night.
void Weather::set_game_time(float seconds) {
    if (engine::is_finite(seconds))
        GameTimer = seconds;
}

// A triangle: 60 s gives 1.5, 90 s the peak, 120 s gives 4.5 - 3.0 = 1.5 and 180 s gives 0.
float Weather::day_intensity(float game_timer) {
    const float i = game_timer * kIntensityPerSecond;
    return i < kIntensityPeak ? i : 2.0f * kIntensityPeak - i;
}

// 50 s into the night gives 0.05, 120 s gives 0.18 - 0.12 = 0.06, and at 180 s the density is back
// to 0.
float Weather::night_fog_density(float n) {
    const float d = n * kNightFogPerSecond;
    return d < kNightFogTurn ? d : kNightFogFall - d;
}

void Weather::update() {
    const float dt = engine::time().delta_time();
    TimeUpdateTimer += dt;
    if (TimeUpdateTimer >= kGameTimeRequestSeconds) {
        TimeUpdateTimer = 0.0f;
        protocol::CPacketSender::GAMETIME_REQ_SEND();
    }
    GameTimer += dt;
    if (GameTimer > kCycleSeconds) {
        GameTimer = 0.0f;
        InfoMsgManager::show(record::LanguageMgr::GetMsg(kMsgMorning));
        return;
    }
    if (GameTimer > kNightBegins)
        night(dt);
    else
        day(dt);
}

void Weather::turn_sun(float pitch) {
    if (engine::Light* sun = SunLight.get())
        sun->transform().set_rotation(engine::euler(pitch, kSunYaw, 0.0f));
}

void Weather::night(float dt) {
    const float n = GameTimer - kNightBegins;
    turn_sun(n);
    engine::render_settings().fog_density = night_fog_density(n);
    if (engine::Light* sun = SunLight.get()) {
        sun->shadows = engine::LightShadows::none;
        sun->intensity = kNightIntensity;
        sun->color = kNightLight;
    }
    // IsSunMoon starts true, so a timer already set past 180 s announces night at the first
    // update.
    if (IsSunMoon) {
        IsSunMoon = false;
        InfoMsgManager::show(record::LanguageMgr::GetMsg(kMsgNight));
        engine::render_settings().fog = true;
    }
    if (n > kSolidBackgroundAfter)
        set_main_camera_clear(engine::CameraClearFlags::solid_color);
    fog_towards(kNightFog, dt);
}

void Weather::day(float dt) {
    // Puts back what night() changed: its fog density and the solid background.
    if (!IsSunMoon) {
        IsSunMoon = true;
        engine::RenderSettings& rs = engine::render_settings();
        rs.fog = true;
        rs.fog_density = kDayFogDensity;
        set_main_camera_clear(engine::CameraClearFlags::skybox);
    }
    fog_towards(kDayFog, dt);
    if (engine::Light* sun = SunLight.get()) {
        sun->shadows = engine::LightShadows::soft;
        sun->color = kDayLight;
        sun->intensity = day_intensity(GameTimer);
    }
    turn_sun(GameTimer);
}

}  // namespace world
