#pragma once
// A fresh engine and layer state for each test of the demonstration scene's components.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/input.hpp"
#include "engine/input_frame.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/testing.hpp"

namespace demo_test {

class DemoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::testing::reset_engine();
        engine::reset_layer_state();
        engine::install_frame_passes();
    }
    void TearDown() override {
        engine::testing::reset_engine();
        engine::reset_layer_state();
    }
    static void step(float dt = 0.02f) { engine::runtime().step(dt); }
    // A press and release of "Fire1" (the primary pointer button) in the next frame.
    static void click() { engine::input().queue_key_tap(engine::Input::pointer_key(0)); }
};

// Registers a template that builds an empty object of that name, and returns it.
inline engine::Template plain_template(std::string_view name) {
    const std::string n(name);
    engine::register_template(n, [n] { return engine::create_object(n); });
    return *engine::find_template(n);
}

}  // namespace demo_test
