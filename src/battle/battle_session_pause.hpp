#pragma once
// The price of leaving the battle with the application paused, measured on the device's wall
// clock (ticks of 100 ns).

#include <cstdint>

namespace battle {

inline constexpr std::int64_t kTicksPerSecond = 10'000'000;

struct ResumePenalty {
    enum class Kind {
        none,        // the clock went back during the pause: nothing happens
        end_battle,  // 40 s or more away: die screen, connection closed
        penalty,     // under 40 s: the steps below
    };
    Kind kind = Kind::none;
    // Whole seconds away (0 to 39) for a penalty.
    std::int32_t seconds = 0;
    // Whether the health loss of the threshold 4·i seconds (i from 0 to 5) applies; the one
    // at 0 s always does for a penalty.
    bool hp_loss_at(int threshold_index) const { return threshold_index <= last_threshold; }
    // The highest threshold index reached, -1 when no penalty applies.
    int last_threshold = -1;
    // The number of one-point health losses to send (1 to 6 for a penalty).
    int hp_losses() const { return last_threshold + 1; }
};

// start: the wall-clock reading when the application paused (0 before any pause); now: the
// reading at the resume. Differences that would overflow count as a long absence.
ResumePenalty resume_penalty(std::int64_t start, std::int64_t now);

}  // namespace battle
