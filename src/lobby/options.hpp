#pragma once
// The lobby's options and the start-up screen size:
//
// * SoundOnOff: the sound switch ("SoundOn" 1 = muted), the audio listener's global pause.
// * GrapicOptionWindow: the high-resolution switch ("HDOn" 1 = high, 0 = half).
// * StartResolution: at start-up, scales the device's resolution down to 320 dots per inch
//   (never up) and applies the stored resolution choice.
//
// The resolution choice always works from the start-up size, so switching it on and off
// any number of times, or from a stored value that is neither choice, never grows the
// screen past it. Toggles take their stored state without raising their change event.
// Main thread only.

#include "engine/app.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"

namespace lobby {

// The device's resolution scaled by 320 / its density (at most 1; a density of 0 counts
// as 320), each side rounded to the nearest integer, halves to even. The refresh rate is the
// device's.
engine::Resolution start_resolution();
// The size of the choice: the start-up size, or half of it (rounded down).
engine::Resolution chosen_resolution(bool high);

class SoundOnOff : public engine::Component {
  public:
    // May be absent.
    engine::Ref<engine::Toggle> soundtoggle;

    void start() override;
    // Sound on (true) or muted (false).
    void SetOnoffSound(bool select);
};

class GrapicOptionWindow : public engine::Component {
  public:
    static constexpr int kRefreshRate = 30;

    engine::Ref<engine::Toggle> btn;

    void awake() override;
    // High (true) or half (false) resolution; nothing when that is the stored choice.
    void ScreenSetting(bool input);
};

class StartResolution : public engine::Component {
  public:
    void awake() override;
};

}  // namespace lobby
