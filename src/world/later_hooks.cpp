/*
 * One static hook table, built on first use, is shared by whoever connects a hook and by the
 * wrappers that call it. Each wrapper tests its hook first, because calling an empty std::function
 * throws std::bad_function_call.
 */
#include "world/later_hooks.hpp"

namespace world {

LaterHooks& later_hooks() {
    static LaterHooks hooks;
    return hooks;
}

bool hook_give_item(int item_type, int count) {
    auto& h = later_hooks().give_item;
    return h ? h(item_type, count) : false;
}

void hook_set_tip_index(int index) {
    if (auto& h = later_hooks().set_tip_index)
        h(index);
}

int hook_local_weapon() {
    auto& h = later_hooks().local_weapon;
    return h ? h() : 0;
}

void hook_set_camera_target(engine::Object& camera, engine::Transform& target) {
    if (auto& h = later_hooks().set_camera_target)
        h(camera, target);
}

}  // namespace world
