#pragma once
// Helpers for tests of code built on the engine (any test folder may include this).
//
//     TEST(Lobby, ShowsGold) {
//         engine::testing::reset_engine();
//         ...
//         engine::testing::step_frames(3);
//     }

#include <cstdint>
#include <functional>

namespace engine::testing {

// 2024-01-01 00:00:00 UTC in wall-clock ticks: where the clock stands after reset_engine().
inline constexpr std::int64_t default_clock_ticks = 638'396'640'000'000'000;

// A fresh engine: every object gone (without callbacks), empty scene, template and resource
// registries, time back to zero with scale 1, a cleared journal, a fresh in-memory
// preference store, the random source reseeded with its script emptied, the wall clock set
// to default_clock_ticks (it then advances with each step), application services back to
// their defaults. Frame hooks of the wider platform layer stay installed.
void reset_engine();

// Process-wide state of the wider platform layer (input queues, render settings, named
// controllers, ...) registers its own reset here, so reset_engine() clears it too.
void add_reset_hook(std::function<void()> hook);

// Steps `frames` frames of `dt` seconds each.
void step_frames(int frames, float dt = 1.0f / 60.0f);
// Steps frames of `dt` until at least `seconds` of unscaled time have passed.
void step_seconds(float seconds, float dt = 0.02f);

}  // namespace engine::testing
