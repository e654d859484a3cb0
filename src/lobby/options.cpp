/*
 * Applies the sound switch and the screen size and stores the player's choices. Sizes are worked
 * out afresh from the native resolution in start_resolution, and chosen_resolution halves the
 * result for the low choice. StartResolution applies the size at start-up, GrapicOptionWindow when
 * the player switches.
 */
#include "lobby/options.hpp"

#include "engine/audio.hpp"
#include "record/security_player_prefs.hpp"
#include "record/state_id.hpp"
#include "record/stored_keys.hpp"

namespace lobby {

namespace {

using record::SecurityPlayerPrefs;
namespace key = record::StoredKey;

constexpr float kReferenceDensity = 320.0f;

// "HDOn": 1 high, 0 half; any other value is neither.
constexpr std::int32_t kHigh = 1;
constexpr std::int32_t kHalf = 0;

void apply_choice(bool high) {
    const engine::Resolution r = chosen_resolution(high);
    engine::app().set_resolution(r.width, r.height, engine::app().full_screen(),
                                 GrapicOptionWindow::kRefreshRate);
}

}  // namespace

engine::Resolution start_resolution() {
    const engine::Resolution native = engine::app().native_resolution();
    const float dpi = engine::app().screen_dpi();
    // A 640 dpi screen of 1440 by 2560 gets scale 0.5 and becomes 720 by 1280. At 320 or below,
    // including a density of 0, the scale is 1 and nothing is divided by the density.
    const float scale = dpi > kReferenceDensity ? kReferenceDensity / dpi : 1.0f;
    engine::Resolution r = native;
    r.width = record::nearest(scale * static_cast<float>(native.width));
    r.height = record::nearest(scale * static_cast<float>(native.height));
    return r;
}

engine::Resolution chosen_resolution(bool high) {
    engine::Resolution r = start_resolution();
    if (!high) {
        // Integer division drops the fraction: 675 becomes 337.
        r.width /= 2;
        r.height /= 2;
    }
    return r;
}

// ---- SoundOnOff -------------------------------------------------------------------------

void SoundOnOff::start() {
    // The stored value means muted while the toggle shows sound on, hence the negation below. With
    // nothing stored, sound is on.
    const bool muted = SecurityPlayerPrefs::GetInt(key::SoundOn, 0) == 1;
    engine::AudioListener::set_paused(muted);
    if (engine::Toggle* toggle = soundtoggle.get())
        toggle->set_is_on_without_notify(!muted);
}

void SoundOnOff::SetOnoffSound(bool select) {
    engine::AudioListener::set_paused(!select);
    SecurityPlayerPrefs::SetInt(key::SoundOn, select ? 0 : 1);
}

// ---- GrapicOptionWindow -----------------------------------------------------------------

void GrapicOptionWindow::awake() {
    // A stored value other than 1 shows the toggle off, even one that is neither choice.
    if (engine::Toggle* toggle = btn.get())
        toggle->set_is_on_without_notify(SecurityPlayerPrefs::GetInt(key::HDOn, kHigh) == kHigh);
}

void GrapicOptionWindow::ScreenSetting(bool input) {
    const std::int32_t choice = input ? kHigh : kHalf;
    // The comparison is with the stored choice, not with the toggle. A stored 5 matches neither 1
    // nor 0, so either setting is then applied and stored.
    if (choice == SecurityPlayerPrefs::GetInt(key::HDOn, kHigh))
        return;
    apply_choice(input);
    SecurityPlayerPrefs::SetInt(key::HDOn, choice);
}

// ---- StartResolution --------------------------------------------------------------------

void StartResolution::awake() {
    const engine::Resolution r = start_resolution();
    // The full start-up size is set first with a refresh rate argument of 0; a stored half choice
    // then replaces it through apply_choice, which passes 30.
    engine::app().set_resolution(r.width, r.height, engine::app().full_screen(), 0);
    // The stored choice holds from the start; only the half size differs from this one.
    if (SecurityPlayerPrefs::GetInt(key::HDOn, kHigh) == kHalf)
        apply_choice(false);
}

}  // namespace lobby
