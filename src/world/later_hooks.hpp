#pragma once
// Calls from the battle world into managers that are built later or elsewhere (the
// backpack, the tips, the local player's equipment, the follow camera). Each is a replaceable
// function that does nothing (or answers a neutral value) until its manager connects it;
// tests may also set them to watch the calls.

#include <cstdint>
#include <functional>

#include "engine/object.hpp"

namespace world {

struct LaterHooks {
    // The backpack's GetItem(item type, count); false when the bag is full.
    std::function<bool(int item_type, int count)> give_item;
    // The in-battle tips' SetTipIndex(index); the tip panel connects it when it wakes.
    std::function<void(int index)> set_tip_index;
    // The item number in the local player's equipment slot 0 (0 none, 1-5 axes, 6-10 swords).
    std::function<int()> local_weapon;
    // The follow camera on `camera` takes `target` as what it follows.
    std::function<void(engine::Object& camera, engine::Transform& target)> set_camera_target;
};

LaterHooks& later_hooks();

// The calls the world makes; each does nothing while its hook is unset.
bool hook_give_item(int item_type, int count);
void hook_set_tip_index(int index);
int hook_local_weapon();
void hook_set_camera_target(engine::Object& camera, engine::Transform& target);

}  // namespace world
