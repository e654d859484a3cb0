#pragma once
// The main camera for tests of what follows or reads it.

#include "engine/render.hpp"
#include "engine/runtime.hpp"

namespace camera_test {

// A camera on a new object tagged "MainCamera", so that engine::Camera::main() finds it.
inline engine::Camera* make_main_camera() {
    engine::Object* o = engine::create_object("Main Camera");
    o->set_tag("MainCamera");
    return o->add_component<engine::Camera>();
}

}  // namespace camera_test
