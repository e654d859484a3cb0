#pragma once
// The six stats of the character sheet and the arithmetic that turns stored values into
// the totals the game uses and reports.
//
// Products are taken in 32-bit float and rounded to the nearest integer with halves to the
// even neighbour, never through double: 0.7f * 5 is 3.5f (shown as 4), while the double
// product of the same float is 3.4999999 (3).

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace record {

// Order of every six-element stat array and of the stat message.
enum class StateID : std::int32_t { STR = 0, INT = 1, DEX = 2, HEA = 3, MAN = 4, LUK = 5 };

inline constexpr std::size_t kStats = 6;
using Stats = std::array<std::int32_t, kStats>;
using Multipliers = std::array<float, kStats>;

constexpr std::size_t index(StateID id) {
    return static_cast<std::size_t>(id);
}

// Stored names of the six base stats, in StateID order.
inline constexpr std::array<std::string_view, kStats> kStatNames = {"STR", "INT", "DEX",
                                                                    "HEA", "MAN", "LUK"};

// "STR" 0 ... "LUK" 5 (exact, case-sensitive), anything else -1.
constexpr std::int32_t stat_index(std::string_view name) {
    for (std::size_t i = 0; i < kStats; ++i)
        if (kStatNames[i] == name)
            return static_cast<std::int32_t>(i);
    return -1;
}

// x rounded to the nearest integer, halves to even, held inside int32 (a stored value can
// be anything, so the result is clamped rather than overflowing).
inline std::int32_t nearest(float x) {
    if (std::isnan(x))
        return 0;
    float r = std::nearbyint(x);
    if (r >= 2147483648.0f)
        return std::numeric_limits<std::int32_t>::max();
    if (r < -2147483648.0f)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

inline std::int32_t clamp_to_int32(std::int64_t v) {
    if (v > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// The skin multipliers of the worn skin; INT and DEX have none (0). Skins outside 1 to 14
// take the 0.5 row.
inline Multipliers skin_multipliers(std::int32_t skin) {
    // STR, HEA, MAN, LUK per skin 0 to 14.
    static constexpr float kRows[15][4] = {
        {0.5f, 0.5f, 0.5f, 0.5f}, {0.7f, 0.7f, 0.4f, 0.4f}, {0.6f, 0.6f, 0.6f, 0.6f},
        {0.8f, 0.8f, 0.4f, 0.6f}, {1.0f, 0.6f, 0.6f, 0.6f}, {0.7f, 1.2f, 0.5f, 0.6f},
        {0.7f, 0.7f, 0.9f, 0.9f}, {1.0f, 1.0f, 0.7f, 0.7f}, {0.9f, 0.9f, 0.9f, 0.9f},
        {0.8f, 1.2f, 0.9f, 0.9f}, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.1f, 1.1f},
        {1.0f, 1.0f, 1.2f, 1.2f}, {1.5f, 1.3f, 0.9f, 0.9f}, {1.1f, 1.1f, 1.3f, 1.3f},
    };
    const float* row = kRows[(skin >= 1 && skin <= 14) ? skin : 0];
    Multipliers m{};
    m[index(StateID::STR)] = row[0];
    m[index(StateID::HEA)] = row[1];
    m[index(StateID::MAN)] = row[2];
    m[index(StateID::LUK)] = row[3];
    return m;
}

// The stat a trophy raises: trophies 0 to 17 by the table, every other index STR.
constexpr StateID trophy_stat(std::int32_t trophy) {
    constexpr StateID kTable[18] = {
        StateID::LUK, StateID::STR, StateID::MAN, StateID::HEA, StateID::LUK, StateID::STR,
        StateID::MAN, StateID::HEA, StateID::STR, StateID::STR, StateID::HEA, StateID::LUK,
        StateID::STR, StateID::MAN, StateID::HEA, StateID::LUK, StateID::MAN, StateID::HEA,
    };
    return (trophy >= 0 && trophy < 18) ? kTable[trophy] : StateID::STR;
}

inline constexpr std::int32_t kTrophies = 19;

// The bit of a trophy in the stored trophy set: 1 for trophy 0, 2^(i + 1) for 1 to 18.
constexpr std::uint32_t trophy_bit(std::int32_t trophy) {
    if (trophy < 0 || trophy >= kTrophies)
        return 0;
    return trophy == 0 ? 1u : (1u << (trophy + 1));
}

// +1 per owned trophy on the stat it raises.
constexpr Stats trophy_bonus(std::int32_t trophy_set) {
    Stats bonus{};
    for (std::int32_t i = 0; i < kTrophies; ++i)
        if (static_cast<std::uint32_t>(trophy_set) & trophy_bit(i))
            bonus[index(trophy_stat(i))] += 1;
    return bonus;
}

// Bought points plus four per strengthening level, per stat (INT and DEX have neither);
// divided by 4 in the totals. 64-bit: stored values are not trusted to stay small.
struct AddPoints {
    std::int64_t value[kStats] = {};
};
inline AddPoints add_points(std::int32_t pstr, std::int32_t wstr, std::int32_t phea,
                            std::int32_t whea, std::int32_t pman, std::int32_t wman,
                            std::int32_t pluk, std::int32_t wluk) {
    AddPoints a;
    a.value[index(StateID::STR)] = std::int64_t{pstr} + 4 * std::int64_t{wstr};
    a.value[index(StateID::HEA)] = std::int64_t{phea} + 4 * std::int64_t{whea};
    a.value[index(StateID::MAN)] = std::int64_t{pman} + 4 * std::int64_t{wman};
    a.value[index(StateID::LUK)] = std::int64_t{pluk} + 4 * std::int64_t{wluk};
    return a;
}

// The six totals:
//   STR: trophy + nearest(nearest(base * 0.5) * multiplier) + 1 + add / 4
//   others: nearest(multiplier * base) + trophy + add / 4
inline Stats totals(const Stats& base, const Multipliers& skin, const Stats& trophy,
                    const AddPoints& add) {
    Stats t{};
    for (std::size_t i = 0; i < kStats; ++i) {
        std::int64_t sum = 0;
        if (i == index(StateID::STR)) {
            float half = static_cast<float>(nearest(static_cast<float>(base[i]) * 0.5f));
            sum = std::int64_t{trophy[i]} + nearest(half * skin[i]) + 1 + add.value[i] / 4;
        } else {
            sum = std::int64_t{nearest(skin[i] * static_cast<float>(base[i]))} + trophy[i] +
                  add.value[i] / 4;
        }
        t[i] = clamp_to_int32(sum);
    }
    return t;
}

// The level left after the death penalty: nearest(level * 0.9) in float, for level 2 and
// up; lower levels are not reduced.
inline std::int32_t penalty_level(std::int32_t level) {
    if (level < 2)
        return level;
    return nearest(static_cast<float>(level) * 0.9f);
}

}  // namespace record
