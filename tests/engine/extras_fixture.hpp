#pragma once
// A fresh engine and a fresh layer state for each test.

#include <gtest/gtest.h>

#include "engine/input_frame.hpp"
#include "engine/runtime.hpp"
#include "engine/testing.hpp"

namespace engine {

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::reset_engine();
        reset_layer_state();
        install_frame_passes();
    }
    void TearDown() override {
        testing::reset_engine();
        reset_layer_state();
    }
    static void step(float dt = 0.02f) { runtime().step(dt); }
};

}  // namespace engine
