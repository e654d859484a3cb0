#pragma once
// The week the rank server counts in: from the system clock (weeks since the Monday
// 1970-01-05, UTC, that week being 1), a fixed number, or a file that holds the number and is
// read again for every request, so that a test can move the clock while the server runs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rank_server {

class WeekClock {
  public:
    static WeekClock system();
    static WeekClock fixed(std::int32_t week);
    static WeekClock file(std::string path);

    // The current week. A clock file that cannot be read or does not hold a whole number from
    // 0 to 2147483647 is an error naming the file (std::runtime_error).
    std::int32_t now() const;

  private:
    enum class Kind { system, fixed, file };
    Kind kind_ = Kind::system;
    std::int32_t week_ = 0;
    std::string path_;
};

// Weeks since 1970-01-05 (a Monday), plus one, for a count of days since 1970-01-01.
std::int32_t week_of_day(std::int64_t days_since_epoch);

// A whole number from the text: white space around it allowed, one optional sign, digits,
// nothing else; empty when the text is anything else or outside the int32 range.
std::optional<std::int32_t> parse_int32(std::string_view text);

}  // namespace rank_server
