#pragma once
// The frame-time text: the frame time smoothed over about ten frames, in milliseconds with
// one decimal and as frames per second, e.g. "16.7 ms (60 fps)".

#include <string>

#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"

namespace demo {

class FPSDisplay : public engine::Component {
  public:
    // How much of each new frame time goes into the smoothed one.
    static constexpr float kSmoothing = 0.1f;

    // The smoothed frame time in seconds.
    float deltaTime = 0.0f;
    engine::Ref<engine::Text> fpsText;

    void update() override;
};

// "{ms} ms ({fps} fps)" for a smoothed frame time in seconds: milliseconds with one decimal,
// frames per second with none. A frame time that gives no finite rate (zero, or so small
// that its inverse overflows) shows 0 fps.
std::string frame_time_text(float delta_time);

// `value` with `decimals` digits after the point (0 to 6; none and no point for 0), rounded
// to the nearest, ties to the even neighbour, from the float's exact value. Non-finite
// values read "0".
std::string format_fixed(float value, int decimals);

}  // namespace demo
