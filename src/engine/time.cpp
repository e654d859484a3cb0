/*
 * Implements the clocks and the random source, each reached through one process-wide instance
 * built on first use. Frame time is only validated and read here, since the runtime, as a friend,
 * advances it. The wall clock follows the system until it is set by hand, and then moves only when
 * told to. Random draws use up queued script values first and fall back to the generator once the
 * queue is empty.
 */
#include "engine/time.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "engine/log.hpp"

namespace engine {

float Time::time() const noexcept {
    return static_cast<float>(in_fixed_step_ ? fixed_time_ : time_);
}

void Time::set_time_scale(float scale) {
    if (!std::isfinite(scale) || scale < 0.0f) {
        log_error("time scale must be a finite number of at least 0");
        return;
    }
    time_scale_ = scale;
}

void Time::set_fixed_delta_time(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0001f) {
        log_error("fixed delta time must be at least 0.0001 s");
        return;
    }
    fixed_delta_ = seconds;
}

Time& time() {
    static Time instance;
    return instance;
}

// ---------------------------------------------------------------------------------------

std::int64_t WallClock::now_ticks() const {
    if (manual_)
        return ticks_;
    using namespace std::chrono;
    const auto since_epoch = system_clock::now().time_since_epoch();
    // Nanoseconds over 100 are ticks: one second past the epoch, 1'000'000'000 ns, adds
    // 10'000'000.
    return unix_epoch_ticks + duration_cast<nanoseconds>(since_epoch).count() / 100;
}

double WallClock::now_unix_seconds() const {
    // The epoch is subtracted as integers, before the conversion to double, so the huge offset
    // since year 1 costs no precision.
    return static_cast<double>(now_ticks() - unix_epoch_ticks) / ticks_per_second;
}

void WallClock::set_ticks(std::int64_t ticks) noexcept {
    manual_ = true;
    ticks_ = ticks;
}

void WallClock::advance_ticks(std::int64_t ticks) noexcept {
    if (!manual_)
        return;
    // Saturate rather than overflow.
    if (ticks > 0 && ticks_ > std::numeric_limits<std::int64_t>::max() - ticks) {
        ticks_ = std::numeric_limits<std::int64_t>::max();
    } else if (ticks < 0 && ticks_ < std::numeric_limits<std::int64_t>::min() - ticks) {
        ticks_ = std::numeric_limits<std::int64_t>::min();
    } else {
        ticks_ += ticks;
    }
}

void WallClock::advance_seconds(double seconds) noexcept {
    if (!std::isfinite(seconds))
        return;
    const double t = std::nearbyint(seconds * ticks_per_second);
    // Just inside the int64 limit of about 9.22e18, past which the cast would be undefined. Such
    // an advance is dropped, not saturated.
    if (t >= 9.2e18 || t <= -9.2e18)
        return;
    advance_ticks(static_cast<std::int64_t>(t));
}

WallClock& wall_clock() {
    static WallClock instance;
    return instance;
}

// ---------------------------------------------------------------------------------------

double Random::unit() {
    if (!scripted_.empty()) {
        const double v = scripted_.front();
        scripted_.pop_front();
        return v;
    }
    // Both ends reachable.
    return static_cast<double>(generator_() - std::mt19937::min()) /
           static_cast<double>(std::mt19937::max() - std::mt19937::min());
}

int Random::range_int(int lo, int hi) {
    // An empty or reversed range uses up neither a scripted value nor a generator draw.
    if (hi <= lo)
        return lo;
    if (!scripted_.empty()) {
        const double v = scripted_.front();
        scripted_.pop_front();
        if (!(v >= lo))
            return lo;  // NaN too
        // For range_int(0, 3) a scripted 1.7 gives 1 and 9 gives 2. Comparing as doubles first
        // keeps the cast below within int range.
        if (v >= static_cast<double>(hi) - 1.0)
            return hi - 1;
        return static_cast<int>(std::floor(v));
    }
    std::uniform_int_distribution<long long> dist(lo, static_cast<long long>(hi) - 1);
    return static_cast<int>(dist(generator_));
}

float Random::range_float(float lo, float hi) {
    if (!(hi > lo))
        return lo;
    if (!scripted_.empty()) {
        const double v = scripted_.front();
        scripted_.pop_front();
        if (!(v >= lo))
            return lo;
        if (v >= hi)
            return hi;
        return static_cast<float>(v);
    }
    const float r = lo + static_cast<float>(unit()) * (hi - lo);
    // Rounding in the line above can land just outside the range.
    return std::clamp(r, lo, hi);
}

float Random::value() {
    return std::clamp(static_cast<float>(unit()), 0.0f, 1.0f);
}

void Random::seed(std::uint32_t seed) {
    // Queued script values survive a reseed and are still drawn first.
    generator_.seed(seed);
}

void Random::script(std::initializer_list<double> values) {
    scripted_.insert(scripted_.end(), values.begin(), values.end());
}

Random& random() {
    static Random instance;
    return instance;
}

}  // namespace engine
