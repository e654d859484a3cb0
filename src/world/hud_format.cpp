/*
 * Turns battle values into HUD texts and fade colours without keeping any state; callers pass the
 * current values and apply the result. Non-finite numbers are replaced by 0 before formatting, so
 * "nan" or "inf" does not reach a gauge.
 */
#include "world/hud_format.hpp"

#include <fmt/format.h>

#include <cmath>

namespace world {

std::string number_text(float value) {
    if (!std::isfinite(value))
        value = 0.0f;
    // Negative zero compares equal to 0, so the assignment drops its sign.
    if (value == 0.0f)
        value = 0.0f;  // no "-0"
    return fmt::format("{}", value);
}

std::string gauge_text(float value, float maximum) {
    std::string text = number_text(value);
    text += '/';
    text += number_text(maximum);
    return text;
}

std::string exp_text(float value, float maximum) {
    float percent = 0.0f;
    if (maximum > 0.0f && std::isfinite(value) && std::isfinite(maximum))
        percent = value / maximum * 100.0f;
    // The quotient of two finite values can still overflow, hence the second check. For 45 of 120
    // the result is "EXP 37.50%".
    if (!std::isfinite(percent) || percent == 0.0f)
        percent = 0.0f;
    return fmt::format("EXP {:.2f}%", percent);
}

std::string level_text(int level) {
    return fmt::format("LV.{}", level);
}

std::string kill_notice(std::string_view killer, std::string_view victim,
                        std::string_view died_alone_msg, std::string_view joiner_msg,
                        std::string_view killed_msg) {
    std::string text;
    if (killer == victim) {
        text.append(victim).append(died_alone_msg);
    } else {
        text.append(killer).append(joiner_msg).append(victim).append(killed_msg);
    }
    return text;
}

// Each call covers a share of the remaining way: at dt 0.02 a showing line moves 4% towards its
// colour, a hidden one 2% towards transparent.
engine::Color fade_step(const engine::Color& current, bool showing, const engine::Color& shown,
                        float dt) {
    if (showing)
        return engine::lerp(current, shown, 2.0f * dt);
    return engine::lerp(current, kLineHidden, dt);
}

}  // namespace world
