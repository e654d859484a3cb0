#pragma once
// Texts and colours of the battle HUD, apart from the widgets that show them.

#include <string>
#include <string_view>

#include "engine/math.hpp"

namespace world {

// A gauge value as the panels write it: whole values without decimals ("85"), others in the
// shortest form that reads back ("37.5"). Non-finite values read as 0.
std::string number_text(float value);
// "value/maximum", e.g. "85/120".
std::string gauge_text(float value, float maximum);
// "EXP 37.50%": value / maximum x 100 (32-bit float) with two decimals; a maximum of 0 or
// less shows 0.00%.
std::string exp_text(float value, float maximum);
// "LV.12".
std::string level_text(int level);

// The kill notice: the victim's name and the lonely-death message when both names are the
// same (exact comparison), otherwise killer, joiner, victim and killed message, joined with
// nothing between them.
std::string kill_notice(std::string_view killer, std::string_view victim,
                        std::string_view died_alone_msg, std::string_view joiner_msg,
                        std::string_view killed_msg);

// Target colours of the two message lines.
inline constexpr engine::Color kFirstLineShown{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr engine::Color kSecondLineShown{1.0f, 0.52f, 0.3f, 1.0f};
inline constexpr engine::Color kLineHidden{0.0f, 0.0f, 0.0f, 0.0f};

// One frame of a message line's fade: towards `shown` with factor 2·dt while the line shows,
// towards transparent black with factor dt otherwise (factor limited to 0..1).
engine::Color fade_step(const engine::Color& current, bool showing, const engine::Color& shown,
                        float dt);

}  // namespace world
