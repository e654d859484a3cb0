#pragma once
// Frame time, the wall clock and the random source: services that tests replace or steer.

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <random>

namespace engine {

// Frame time as the runtime advances it (dt is handed to Runtime::step).
class Time {
  public:
    // Seconds of this frame in scaled time (the fixed step inside fixed_update).
    float delta_time() const noexcept {
        return in_fixed_step_ ? fixed_delta_ : static_cast<float>(delta_);
    }
    float unscaled_delta_time() const noexcept { return static_cast<float>(unscaled_delta_); }
    // Scaled seconds since the start (the fixed-step clock inside fixed_update).
    float time() const noexcept;
    double time_as_double() const noexcept { return time_; }
    float unscaled_time() const noexcept { return static_cast<float>(unscaled_time_); }
    double unscaled_time_as_double() const noexcept { return unscaled_time_; }
    float fixed_time() const noexcept { return static_cast<float>(fixed_time_); }
    float time_scale() const noexcept { return time_scale_; }
    // 0 stops scaled time; negative or non-finite values are refused (logged).
    void set_time_scale(float scale);
    float fixed_delta_time() const noexcept { return fixed_delta_; }
    void set_fixed_delta_time(float seconds);
    // Frames stepped so far (1 during the first step).
    std::int64_t frame_count() const noexcept { return frame_count_; }
    bool in_fixed_step() const noexcept { return in_fixed_step_; }

  private:
    friend class Runtime;
    double delta_ = 0.0;
    double unscaled_delta_ = 0.0;
    double time_ = 0.0;
    double unscaled_time_ = 0.0;
    double fixed_time_ = 0.0;
    float time_scale_ = 1.0f;
    float fixed_delta_ = 0.02f;
    std::int64_t frame_count_ = 0;
    bool in_fixed_step_ = false;
};

Time& time();

// Wall-clock time in 100-nanosecond ticks since 0001-01-01 00:00 UTC. It reads the system
// clock until a test sets it; a set clock stands still except when advanced, and the runtime
// advances it by the unscaled frame time of every step.
class WallClock {
  public:
    static constexpr std::int64_t ticks_per_second = 10'000'000;
    // Ticks at 1970-01-01 00:00 UTC.
    static constexpr std::int64_t unix_epoch_ticks = 621'355'968'000'000'000;

    std::int64_t now_ticks() const;
    double now_unix_seconds() const;
    void set_ticks(std::int64_t ticks) noexcept;
    void advance_ticks(std::int64_t ticks) noexcept;
    void advance_seconds(double seconds) noexcept;
    void use_system_clock() noexcept { manual_ = false; }
    bool is_manual() const noexcept { return manual_; }

  private:
    bool manual_ = false;
    std::int64_t ticks_ = 0;
};

WallClock& wall_clock();

// The random source: a seeded generator, or values a test scripts in advance.
class Random {
  public:
    // An integer in [lo, hi); lo when hi <= lo.
    int range_int(int lo, int hi);
    // A float in [lo, hi], both ends included (lo when hi <= lo).
    float range_float(float lo, float hi);
    // A float in [0, 1].
    float value();
    void seed(std::uint32_t seed);
    // The next draws return these values (clamped into the requested range) in order, then
    // the generator takes over again.
    void script(std::initializer_list<double> values);
    void clear_script() { scripted_.clear(); }
    std::size_t scripted_left() const noexcept { return scripted_.size(); }

  private:
    double unit();  // [0, 1]
    std::mt19937 generator_{12345u};
    std::deque<double> scripted_;
};

Random& random();

}  // namespace engine
