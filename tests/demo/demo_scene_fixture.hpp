#pragma once
// The demonstration scene as the game builds it, loaded and run for one frame, and a click
// at a target of it as a player would aim it.

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "engine/input.hpp"
#include "engine/input_frame.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/testing.hpp"
#include "scenes/demo_scene.hpp"
#include "scenes/scenes.hpp"

namespace demo_test {

class DemoSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::testing::reset_engine();
        engine::reset_layer_state();
        engine::install_frame_passes();
        scenes::register_all();
        ASSERT_TRUE(engine::runtime().load_scene_now(scenes::kDemoScene));
        engine::testing::step_frames(1);
    }
    void TearDown() override {
        engine::testing::reset_engine();
        engine::reset_layer_state();
    }

    // Points at the centre of the object of that name, as the main camera sees it, and
    // clicks there in the next frame. The screen point, or nullopt without such an object.
    static std::optional<engine::Vector2> click_at(std::string_view object) {
        const engine::Object* target = scenes::find_scene_object(object);
        const engine::Camera* cam = engine::Camera::main();
        if (target == nullptr || cam == nullptr)
            return std::nullopt;
        const engine::Vector3 s = cam->world_to_screen_point(target->transform().position());
        const engine::Vector2 point(s.x, s.y);
        engine::input().queue_pointer_move(point);
        engine::input().queue_key_tap(engine::Input::pointer_key(0));
        return point;
    }
};

}  // namespace demo_test
