#include "demo/fps_display.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/time.hpp"

namespace demo {

std::string format_fixed(float value, int decimals) {
    if (!std::isfinite(value))
        return "0";
    static constexpr double kScale[] = {1.0, 10.0, 100.0, 1e3, 1e4, 1e5, 1e6};
    decimals = std::clamp(decimals, 0, 6);
    // A float has 24 significant bits and 10^6 adds at most 20: the scaled value is exact in
    // a double, so rounding it rounds the float's own value. nearbyint rounds ties to even.
    const double scaled =
        std::nearbyint(static_cast<double>(value) * kScale[static_cast<std::size_t>(decimals)]);
    std::string digits = fmt::format("{:.0f}", std::fabs(scaled));
    if (decimals > 0) {
        const auto width = static_cast<std::size_t>(decimals) + 1;
        if (digits.size() < width)
            digits.insert(0, width - digits.size(), '0');
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
    }
    return scaled < 0.0 ? "-" + digits : digits;
}

std::string frame_time_text(float delta_time) {
    const float ms = delta_time * 1000.0f;
    float fps = delta_time > 0.0f ? 1.0f / delta_time : 0.0f;
    if (!std::isfinite(fps))
        fps = 0.0f;
    return fmt::format("{} ms ({} fps)", format_fixed(ms, 1), format_fixed(fps, 0));
}

void FPSDisplay::update() {
    deltaTime += (engine::time().delta_time() - deltaTime) * kSmoothing;
    if (engine::Text* t = fpsText.get())
        t->set_text(frame_time_text(deltaTime));
}

}  // namespace demo
