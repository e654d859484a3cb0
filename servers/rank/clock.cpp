#include "servers/rank/clock.hpp"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace rank_server {

WeekClock WeekClock::system() {
    return WeekClock{};
}

WeekClock WeekClock::fixed(std::int32_t week) {
    WeekClock c;
    c.kind_ = Kind::fixed;
    c.week_ = week;
    return c;
}

WeekClock WeekClock::file(std::string path) {
    WeekClock c;
    c.kind_ = Kind::file;
    c.path_ = std::move(path);
    return c;
}

std::int32_t week_of_day(std::int64_t days_since_epoch) {
    // Day 4 is Monday 1970-01-05; floor division keeps days before it in week 0 and below.
    const std::int64_t shifted = days_since_epoch + 3;
    const std::int64_t week = shifted >= 0 ? shifted / 7 : -((-shifted + 6) / 7);
    return static_cast<std::int32_t>(week);
}

std::optional<std::int32_t> parse_int32(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
    const bool negative = text.front() == '-';
    if (text.front() == '+' || negative)
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t WeekClock::now() const {
    switch (kind_) {
        case Kind::fixed:
            return week_;
        case Kind::file: {
            std::ifstream in(path_);
            std::stringstream text;
            if (in.is_open())
                text << in.rdbuf();
            if (!in.is_open() || in.bad())
                throw std::runtime_error(fmt::format("clock file {} cannot be read", path_));
            const auto week = parse_int32(text.str());
            if (!week || *week < 0)
                throw std::runtime_error(
                    fmt::format("clock file {} holds no week number from 0 to 2147483647", path_));
            return *week;
        }
        case Kind::system:
            break;
    }
    const auto days = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    return week_of_day(days.time_since_epoch().count());
}

}  // namespace rank_server
