/*
 * Turns two wall-clock readings into the price of an absence: nothing, the end of the battle, or a
 * number of health losses.
 */
#include "battle/battle_session_pause.hpp"

#include <limits>

namespace battle {

ResumePenalty resume_penalty(std::int64_t start, std::int64_t now) {
    ResumePenalty p;
    if (start > now)
        return p;
    // now >= start; the difference fits in an unsigned 64-bit value.
    const std::uint64_t elapsed =
        static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(start);
    // That is 400,000,000 ticks; exactly 40 s away already ends the battle.
    constexpr std::uint64_t kEnd = 40 * static_cast<std::uint64_t>(kTicksPerSecond);
    if (elapsed >= kEnd) {
        p.kind = ResumePenalty::Kind::end_battle;
        return p;
    }
    p.kind = ResumePenalty::Kind::penalty;
    p.seconds = static_cast<std::int32_t>(elapsed / static_cast<std::uint64_t>(kTicksPerSecond));
    // Losses at 0, 4, 8, 12, 16 and 20 s.
    p.last_threshold = 0;
    // After 13 s the steps at 4, 8 and 12 s pass, so last_threshold is 3 and hp_losses() gives 4.
    for (int i = 1; i <= 5; ++i) {
        if (elapsed >=
            static_cast<std::uint64_t>(4 * i) * static_cast<std::uint64_t>(kTicksPerSecond)) {
            p.last_threshold = i;
        }
    }
    return p;
}

}  // namespace battle
