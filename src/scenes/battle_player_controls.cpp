// The battle scenes' player controls: the joystick bound to the unit registry's stick
// handlers, the run button bound to its run handlers, and the campfires of the player-built
// bonfires.

#include <cstddef>
#include <string_view>
#include <utility>

#include "engine/math.hpp"
#include "engine/ui.hpp"
#include "player/campfire.hpp"
#include "player/joystick.hpp"
#include "player/press_relay.hpp"
#include "scenes/battle_parts.hpp"
#include "scenes/scenes.hpp"
#include "world/battle_manager.hpp"

namespace scenes {

namespace {

// Bonfire levels of the player-built objects; the second one cooks.
constexpr int kBonfireLevel = 7;
// Only this level sets `IsEat` in `add_campfires`; the level below it gets a campfire with the
// flag false.
constexpr int kCookingFireLevel = 8;

// Counted from the (0, 0) anchor of the controls canvas, so the stick keeps its distance from that
// corner when the canvas changes size.
constexpr engine::Vector2 kJoystickPosition{200.0f, 200.0f};
constexpr engine::Vector2 kJoystickSize{240.0f, 240.0f};
// With the knob centred on the 240-wide base, this leaves (240 - 90) / 2 = 75 units of the base
// visible on each side.
constexpr engine::Vector2 kKnobSize{90.0f, 90.0f};
// The x offset is negative because the button is anchored at x = 1, the parent's far edge. On a
// parent 1920 wide, the pivot stands at 1920 - 360 = 1560.
constexpr engine::Vector2 kRunButtonPosition{-360.0f, 130.0f};
constexpr engine::Vector2 kRunButtonSize{120.0f, 120.0f};

// Looks at root objects only, so the registry must not be parented to anything. A root with the
// right name but no `BattleManager` is passed over and the search goes on; null means none was
// found.
world::BattleManager* registry_of(const engine::Scene& scene) {
    for (engine::Object* root : scene.root_objects()) {
        if (root->name() == kBattleManagerObject) {
            if (auto* manager = root->get_component<world::BattleManager>())
                return manager;
        }
    }
    return nullptr;
}

// The registry's handler `fn` as a listener that lives as long as the registry.
template <class Fn>
auto forward(const engine::Ref<world::BattleManager>& registry, Fn fn) {
    // The closure keeps its own copy of the Ref and resolves it on every call, so an event
    // arriving after the registry is gone is dropped. The variadic parameters let one wrapper
    // serve both the stick's vector event and the press events, which carry no arguments.
    return [registry, fn](auto... args) {
        if (world::BattleManager* bm = registry.get())
            fn(*bm, args...);
    };
}

void build_joystick(engine::Scene& scene, engine::Object& controls,
                    const engine::Ref<world::BattleManager>& registry) {
    engine::Object* o = scene.create_object("Joystick", &controls.transform());
    add_rect(*o, engine::Vector2(0.0f, 0.0f), kJoystickPosition, kJoystickSize);
    o->add_component<engine::Image>()->set_sprite("joystick_base");
    auto* stick = o->add_component<player::Joystick>();
    // The relay shares the joystick's object, so the same widget reports the stick's value and the
    // start and end of the press. The registry receives these as three separate calls:
    // `MoveBegin`, `JoyStickMove` and `MoveEnd`.
    auto* press = o->add_component<player::PressRelay>();

    engine::Object* knob = scene.create_object("Knob", &o->transform());
    // Anchored to the middle of the base with no offset, which is the knob's resting place.
    add_rect(*knob, engine::Vector2(0.5f, 0.5f), engine::Vector2(0.0f), kKnobSize);
    auto* knob_image = knob->add_component<engine::Image>();
    knob_image->set_sprite("joystick_knob");
    stick->SetJoystickGraphic(knob_image);

    stick->OnValueChange.add_listener(
        registry,
        forward(registry, [](world::BattleManager& bm, engine::Vector2 v) { bm.JoyStickMove(v); }));
    press->on_press().add_listener(
        registry, forward(registry, [](world::BattleManager& bm) { bm.MoveBegin(); }));
    press->on_release().add_listener(
        registry, forward(registry, [](world::BattleManager& bm) { bm.MoveEnd(); }));
}

void build_run_button(engine::Scene& scene, engine::Object& controls,
                      const engine::Ref<world::BattleManager>& registry) {
    engine::Object* o = scene.create_object("RunButton", &controls.transform());
    add_rect(*o, engine::Vector2(1.0f, 0.0f), kRunButtonPosition, kRunButtonSize);
    o->add_component<engine::Image>()->set_sprite("run_button");
    auto* press = o->add_component<player::PressRelay>();
    // Running lasts as long as the button is held: press and release are forwarded separately, and
    // no click handler is involved.
    press->on_press().add_listener(
        registry, forward(registry, [](world::BattleManager& bm) { bm.RunBegin(); }));
    press->on_release().add_listener(
        registry, forward(registry, [](world::BattleManager& bm) { bm.RunEnd(); }));
}

// The registry's bonfire templates carry a campfire (the meat bonfire cooks).
void add_campfires(world::BattleManager& registry) {
    // Levels count from 1 and templates from 0, so levels 7 and 8 are found at indices 6 and 7.
    for (int level : {kBonfireLevel, kCookingFireLevel}) {
        const auto index = static_cast<std::size_t>(level - 1);
        // A level beyond the end of the list, or one whose slot is empty, has nothing to wrap. The
        // bounds test must come first, since the second test indexes the list.
        if (index >= registry.ObjTemplates.size() || !registry.ObjTemplates[index])
            continue;
        engine::Template& t = *registry.ObjTemplates[index];
        // Wraps the template's builder: the old function is moved into the closure, then the
        // closure takes its place. Running this twice on one registry would wrap the wrapper and
        // give each bonfire two campfires. `cooks` is captured by value because `level` changes
        // with the loop.
        t.build = [base = std::move(t.build), cooks = level == kCookingFireLevel]() {
            // An empty old builder, or one that returns null, yields null here too, and no
            // campfire is added.
            engine::Object* root = base ? base() : nullptr;
            if (root != nullptr)
                root->add_component<player::CampFire>()->IsEat = cooks;
            return root;
        };
    }
}

}  // namespace

// Both anchors are set to the same point, so the rectangle does not stretch with its parent and
// the size delta is its full size.
engine::RectTransform* add_rect(engine::Object& o, engine::Vector2 anchor, engine::Vector2 position,
                                engine::Vector2 size) {
    auto* rect = o.add_component<engine::RectTransform>();
    rect->set_anchors(anchor, anchor);
    rect->set_size_delta(size);
    rect->set_anchored_position(position);
    return rect;
}

// Call this after the registry's object exists and its `ObjTemplates` are filled. Without a
// registry, nothing is built at all, neither stick nor button; with unfilled templates, the
// bonfires would get no campfires.
void build_battle_player_controls(engine::Scene& scene, engine::Object& controls) {
    world::BattleManager* manager = registry_of(scene);
    if (manager == nullptr)
        return;
    const engine::Ref<world::BattleManager> registry(manager);
    build_joystick(scene, controls, registry);
    build_run_button(scene, controls, registry);
    add_campfires(*manager);
}

}  // namespace scenes
