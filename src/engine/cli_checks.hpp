#pragma once
// Checks of the programs' numeric command-line options, for CLI11: a number must be finite
// and inside its range ("nan" compares with no bound, so a plain range check lets it in).
// Header only: the programs that parse a command line link CLI11; the engine does not.

#include <string>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "engine/settings.hpp"

namespace engine {

// A finite number from `low` to `high`.
inline CLI::Validator finite_number(double low, double high) {
    const SettingEntry entry{"", SettingEntry::Type::number, low, high, "", "", ""};
    return CLI::Validator(
        [entry](std::string& text) -> std::string {
            const std::string why = value_problem(entry, text);
            if (why.empty())
                return {};
            return fmt::format("{} is {}; expected {}", text, why, accepted_values(entry));
        },
        fmt::format("finite number from {} to {}", low, high));
}

}  // namespace engine
