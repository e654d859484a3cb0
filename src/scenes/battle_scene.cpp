// The battle scenes (2, 5, 6), and the registry of every scene.

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "engine/physics.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"
#include "player/my_player.hpp"
#include "scenes/battle_parts.hpp"
#include "scenes/demo_scene.hpp"
#include "scenes/quest_scenes.hpp"
#include "scenes/scenes.hpp"
#include "world/battle_manager.hpp"
#include "world/object_pool.hpp"
#include "world/unit_kinds.hpp"

namespace scenes {

namespace {

constexpr const char* kRockTag = "Rock";
// Rocks are centred at half this height, so a box 4 high has its centre at y = 2 and its base on
// the floor at 0.
constexpr float kRockHeight = 4.0f;
// Monster levels whose templates the scene holds itself; the others load by name.
constexpr int kSceneMonsterLevels = 3;

// The list is created on first use, so a step can be added even during static initialisation
// elsewhere. Adding, clearing and building all share this one list, which outlives any single
// scene.
std::vector<BattleSceneStep>& battle_steps() {
    static std::vector<BattleSceneStep> steps;
    return steps;
}

bool in_any(const std::vector<Area>& areas, float x, float z) {
    for (const Area& a : areas) {
        if (a.contains(x, z))
            return true;
    }
    return false;
}

// Floor tiles of box colliders tagged "F" (top face at height 0) over the map, leaving out
// the water, and rocks standing on the floor.
void build_floor(engine::Scene& scene, const MapLayout& map) {
    engine::Object* ground = scene.create_object("Ground");
    // Rounded up so that a map whose size is no multiple of the tile is still covered to its edge.
    // With a width of 50 and a tile of 20, 2.5 becomes 3 columns and the floor reaches 60. The
    // tile size must be greater than zero.
    const int columns = static_cast<int>(std::ceil(map.width / map.tile));
    const int rows = static_cast<int>(std::ceil(map.depth / map.tile));
    for (int i = 0; i < columns; ++i) {
        for (int k = 0; k < rows; ++k) {
            const float cx = (static_cast<float>(i) + 0.5f) * map.tile;
            const float cz = (static_cast<float>(k) + 0.5f) * map.tile;
            // The centre alone decides whether a tile is water. A tile that merely overlaps a
            // pool's edge is kept whole, so the shoreline follows the tile grid and not the exact
            // area.
            if (in_any(map.water, cx, cz))
                continue;
            engine::Object* tile = scene.create_object("Floor", &ground->transform());
            tile->set_tag(world::kFloorTag);
            // Half the box's height of 1, so the tile spans -1 to 0. Changing the thickness means
            // changing this offset as well, or the walking surface leaves height 0.
            tile->transform().set_position(engine::Vector3(cx, -0.5f, cz));
            tile->add_component<engine::BoxCollider>()->set_size(
                engine::Vector3(map.tile, 1.0f, map.tile));
        }
    }
    for (const Area& r : map.rocks) {
        engine::Object* rock = scene.create_object("Rock", &ground->transform());
        rock->set_tag(kRockTag);
        // Centre and size both come from the area's corners. A rock from 118 to 124 on both axes
        // gets its centre at (121, 2, 121) and a box of 6 by 4 by 6.
        rock->transform().set_position(
            engine::Vector3((r.x0 + r.x1) * 0.5f, kRockHeight * 0.5f, (r.z0 + r.z1) * 0.5f));
        rock->add_component<engine::BoxCollider>()->set_size(
            engine::Vector3(r.x1 - r.x0, kRockHeight, r.z1 - r.z0));
    }
}

engine::Object* add_image(engine::Scene& scene, std::string_view name, engine::Transform* parent,
                          bool active) {
    engine::Object* o = scene.create_object(name, parent);
    o->add_component<engine::Image>();
    o->set_active(active);
    return o;
}

engine::Button* add_button(engine::Scene& scene, std::string_view name, engine::Transform* parent) {
    engine::Object* o = scene.create_object(name, parent);
    o->add_component<engine::Image>();
    return o->add_component<engine::Button>();
}

// Builds any of the battle maps; the index selects the layout and the NPC spots and is passed on
// to the extra steps. The order matters: canvases, screens and the filled registry come first
// because the part builders below look them up or attach to them.
void build_battle(engine::Scene& scene, int build_index) {
    const MapLayout map = map_layout(build_index);
    build_floor(scene, map);

    engine::Object* camera = scene.create_object(kCameraObject);
    camera->set_tag("MainCamera");
    camera->add_component<engine::Camera>();
    // Starts just behind the middle of the map: on the 800 by 800 maps this is (400, 2.5, 397.25).
    camera->transform().set_position(
        engine::Vector3(map.width * 0.5f, 2.5f, map.depth * 0.5f - 2.75f));

    scene.create_object("EventSystem")->add_component<engine::EventSystem>();

    // The HUD's canvas; the session's screens; the attack buttons.
    engine::Object* hud = scene.create_object(kHudObject);
    hud->add_component<engine::Canvas>();
    engine::Object* screens = scene.create_object(kScreensObject);
    // Sorted above the controls canvas at 5, so the die, loading and full images cover the buttons
    // when shown.
    screens->add_component<engine::Canvas>()->set_sort_order(10);
    // These must exist before the session and match end are built, since both find them by name.
    // All three start hidden.
    add_image(scene, "DieImage", &screens->transform(), false);
    add_image(scene, "LoadingImage", &screens->transform(), false);
    add_image(scene, "FullImage", &screens->transform(), false);
    engine::Object* controls = scene.create_object(kControlsObject);
    controls->add_component<engine::Canvas>()->set_sort_order(5);
    engine::Button* attack = add_button(scene, kAttackButtonObject, &controls->transform());
    engine::Button* skill = add_button(scene, kSkillButtonObject, &controls->transform());

    engine::Object* pool_object = scene.create_object(kEffectPoolObject);
    auto* pool = pool_object->add_component<world::ObjectPool>();
    for (std::string_view name : effect_template_names())
        pool->templates.emplace_back(name);
    pool->amountToBuffer = {10, 10, 5, 5, 5};

    engine::Object* manager_object = scene.create_object(kBattleManagerObject);
    auto* manager = manager_object->add_component<world::BattleManager>();
    manager->skillBtn = skill;
    manager->camTrans = camera;
    // Level 1 goes to slot 0 and level 3 to slot 2. A level with no registered template leaves its
    // slot untouched.
    for (int level = 1; level <= kSceneMonsterLevels; ++level) {
        if (const engine::Template* t =
                engine::find_template(world::default_monster_template_name(level))) {
            manager->MonsterTemplates[static_cast<std::size_t>(level - 1)] = *t;
        }
    }
    // The loop below assigns by index, so the slots must exist first. A level whose template isn't
    // found keeps its empty slot, which `add_campfires` checks for.
    manager->ObjTemplates.resize(kObjectLevels);
    for (int level = 1; level <= kObjectLevels; ++level) {
        if (const engine::Template* t = engine::find_template(object_template_name(level))) {
            manager->ObjTemplates[static_cast<std::size_t>(level - 1)] = *t;
        }
    }
    if (const engine::Template* t = engine::find_template(kPlayerTemplate))
        manager->playerTemplate = *t;
    manager->local_player_factory = &player::MyPlayer::add_to;

    const engine::Ref<world::BattleManager> registry(manager);
    // Attack and skill differ only in the number given to `AnimIndex`, 1 or 2. The Ref is resolved
    // at each click, so a click without a living registry has no effect.
    attack->on_click().add_listener(registry, [registry] {
        if (world::BattleManager* bm = registry.get())
            bm->AnimIndex(1);
    });
    skill->on_click().add_listener(registry, [registry] {
        if (world::BattleManager* bm = registry.get())
            bm->AnimIndex(2);
    });

    build_battle_session_and_hud(scene, *hud, *screens);
    build_battle_chat_and_ranking(scene, *hud);
    build_battle_weather_and_camera(scene, *hud, *camera);
    // Finds the registry by name among the scene's roots and wraps its bonfire templates, so it
    // can't move above the block that creates the registry and fills `ObjTemplates`.
    build_battle_player_controls(scene, *controls);
    build_battle_backpack(scene, *hud);
    build_battle_craft(scene, *hud);
    build_battle_match_end(scene, *screens);
    build_battle_npcs(scene, *hud, build_index);

    // Iterates over a copy, so a step may itself add or clear steps without invalidating this
    // loop. Such changes take effect with the next battle scene built.
    const std::vector<BattleSceneStep> steps = battle_steps();
    for (const BattleSceneStep& step : steps)
        step(scene, build_index);
}

}  // namespace

MapLayout map_layout(int build_index) {
    MapLayout map;
    switch (build_index) {
        case kBattleScene:
            map.width = 800.0f;
            map.depth = 800.0f;
            // Each area lists its lower x and z, then its upper x and z: the first pool covers x
            // 300 to 400 and z 450 to 550. Swapping the middle two values would describe a
            // different area.
            map.water = {{300.0f, 450.0f, 400.0f, 550.0f}, {600.0f, 100.0f, 650.0f, 200.0f}};
            map.rocks = {{118.0f, 118.0f, 124.0f, 124.0f},
                         {398.0f, 198.0f, 404.0f, 204.0f},
                         {638.0f, 638.0f, 644.0f, 644.0f}};
            break;
        case kBattleColdScene:
            map.width = 800.0f;
            map.depth = 800.0f;
            map.water = {{500.0f, 200.0f, 600.0f, 300.0f}, {150.0f, 600.0f, 250.0f, 650.0f}};
            map.rocks = {{198.0f, 398.0f, 204.0f, 404.0f}, {598.0f, 598.0f, 604.0f, 604.0f}};
            break;
        case kBattleSmallScene:
            map.width = 600.0f;
            map.depth = 400.0f;
            map.water = {{250.0f, 150.0f, 350.0f, 250.0f}};
            map.rocks = {{148.0f, 98.0f, 154.0f, 104.0f}, {448.0f, 248.0f, 454.0f, 254.0f}};
            break;
        // An index that is no battle scene returns the layout with its default members.
        default:
            break;
    }
    return map;
}

// Empty functions are dropped here, which is why `build_battle` can call each step without testing
// it. Steps run in the order added, and one added twice runs twice.
void add_battle_scene_step(BattleSceneStep step) {
    if (step)
        battle_steps().push_back(std::move(step));
}

// Affects only battle scenes built afterwards; whatever earlier steps put into a scene stays
// there.
void clear_battle_scene_steps() {
    battle_steps().clear();
}

// Searches the active scene in two passes. All roots are compared first, so a root wins over a
// nested object of the same name, wherever that one sits. Returns null when nothing matches.
engine::Object* find_scene_object(std::string_view name) {
    for (engine::Object* root : engine::active_scene().root_objects()) {
        if (root->name() == name)
            return root;
    }
    for (engine::Object* root : engine::active_scene().root_objects()) {
        // An explicit stack replaces recursion. Children are compared when their parent is popped,
        // and the last one pushed is opened first: with children B and C under a root, both are
        // compared, then C's children, then B's. Among nested duplicates, the match is therefore
        // not necessarily the first in hierarchy order.
        std::vector<engine::Transform*> stack{&root->transform()};
        while (!stack.empty()) {
            engine::Transform* t = stack.back();
            stack.pop_back();
            for (engine::Transform* child : t->children()) {
                // Skipping a dead child also skips everything below it, since it is never pushed.
                if (child == nullptr || !child->alive())
                    continue;
                if (child->object().name() == name)
                    return &child->object();
                stack.push_back(child);
            }
        }
    }
    return nullptr;
}

// Call this before loading any battle scene. The templates are registered here too, and
// `build_battle` looks them up by name; one that is missing gives no error, just an unfilled slot.
void register_all() {
    register_battle_templates();
    register_lobby_scenes();
    // The builder is only stored here and runs later with the scene it is given. The three battle
    // scenes share `build_battle` and differ by the index passed in.
    engine::register_scene(kBattleScene, "Battle",
                           [](engine::Scene& s) { build_battle(s, kBattleScene); });
    engine::register_scene(kBattleSmallScene, "BattleSmall",
                           [](engine::Scene& s) { build_battle(s, kBattleSmallScene); });
    engine::register_scene(kBattleColdScene, "BattleCold",
                           [](engine::Scene& s) { build_battle(s, kBattleColdScene); });
    register_demo_scene();
}

}  // namespace scenes
