/*
 * Puts the engine's process-wide services back to a known state and steps the runtime for tests.
 */
#include "engine/testing.hpp"

#include <cmath>
#include <vector>

#include "engine/app.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/runtime.hpp"
#include "engine/time.hpp"

namespace engine::testing {

namespace {
std::vector<std::function<void()>>& reset_hooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
}  // namespace

void add_reset_hook(std::function<void()> hook) {
    if (hook)
        reset_hooks().push_back(std::move(hook));
}

void reset_engine() {
    runtime().reset();
    journal().clear();
    set_prefs(nullptr);
    random().clear_script();
    random().seed(12345u);
    wall_clock().set_ticks(default_clock_ticks);
    app().reset();
    for (const auto& hook : reset_hooks())
        hook();
}

void step_frames(int frames, float dt) {
    for (int i = 0; i < frames; ++i)
        runtime().step(dt);
}

void step_seconds(float seconds, float dt) {
    // The negated test refuses a NaN dt too; with a zero dt the loop below would not end.
    if (!(dt > 0.0f) || !std::isfinite(seconds))
        return;
    // The float 0.02 lies just below 0.02, so fifty steps sum to slightly under 1 s; the
    // microsecond of slack saves a fifty-first.
    const double until = time().unscaled_time_as_double() + seconds - 1e-6;
    while (time().unscaled_time_as_double() < until)
        runtime().step(dt);
}

}  // namespace engine::testing
