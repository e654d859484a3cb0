// Templates of the battle scenes' units and effects, and the animator controllers of their
// attack, hit and death motions.

#include <array>
#include <memory>
#include <string>

#include "battle/chat.hpp"
#include "engine/animator.hpp"
#include "engine/animator_controller.hpp"
#include "engine/audio.hpp"
#include "engine/navigation.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"
#include "scenes/scenes.hpp"
#include "world/battle_manager.hpp"
#include "world/cam_follow.hpp"
#include "world/network_obj.hpp"
#include "world/obj_sound_player.hpp"
#include "world/object_pool.hpp"
#include "world/object_state.hpp"
#include "world/spawn_ranges.hpp"

namespace scenes {

namespace {

using engine::AnimatorConditionMode;
using engine::AnimatorParameterType;

constexpr const char* kUnitController = "unit";
constexpr const char* kResourceController = "resource";
// Seconds from the start of an attack motion to its hit.
constexpr float kAttackHitDelay = 0.4f;
constexpr float kAttackLength = 1.0f;
constexpr float kDeathLength = 2.0f;
constexpr float kEffectSeconds = 1.0f;

std::vector<engine::AnimatorParameter> unit_parameters() {
    return {
        {"AnimState", AnimatorParameterType::int_value, 0.0f},
        {"Atk", AnimatorParameterType::bool_value, 0.0f},
        {"Run", AnimatorParameterType::bool_value, 0.0f},
        {"Die", AnimatorParameterType::trigger, 0.0f},
        {"hit", AnimatorParameterType::trigger, 0.0f},
    };
}

// Monsters and players: idle, run, an attack that lands its hit after a delay and repeats
// while "Atk" holds, and the death motion on "Die".
std::shared_ptr<engine::AnimatorController> unit_controller() {
    auto c = std::make_shared<engine::AnimatorController>();
    c->name = kUnitController;
    c->parameters = unit_parameters();
    c->states = {
        {"Idle", 1.0f, true, 1.0f, {}, {}},
        {"Run", 0.8f, true, 1.0f, {}, {}},
        {"Attack", kAttackLength, false, 1.0f, {}, {world::AnimAttack::factory(kAttackHitDelay)}},
        {"Die", kDeathLength, false, 1.0f, {}, {}},
    };
    c->default_state = "Idle";
    const engine::AnimatorCondition atk_on{"Atk", AnimatorConditionMode::if_true, 0.0f};
    const engine::AnimatorCondition atk_off{"Atk", AnimatorConditionMode::if_false, 0.0f};
    const engine::AnimatorCondition run_on{"Run", AnimatorConditionMode::if_true, 0.0f};
    const engine::AnimatorCondition run_off{"Run", AnimatorConditionMode::if_false, 0.0f};
    c->transitions = {
        {"", "Die", {{"Die", AnimatorConditionMode::if_true, 0.0f}}, false, 1.0f, false},
        {"Idle", "Attack", {atk_on}, false, 1.0f, false},
        {"Run", "Attack", {atk_on}, false, 1.0f, false},
        {"Idle", "Run", {run_on, atk_off}, false, 1.0f, false},
        {"Run", "Idle", {run_off}, false, 1.0f, false},
        {"Attack", "Attack", {atk_on}, true, 1.0f, false},
        {"Attack", "Run", {atk_off, run_on}, true, 1.0f, false},
        {"Attack", "Idle", {atk_off}, true, 1.0f, false},
    };
    return c;
}

// World resources and bonfires: a shake on "hit", and the death motion.
std::shared_ptr<engine::AnimatorController> resource_controller() {
    auto c = std::make_shared<engine::AnimatorController>();
    c->name = kResourceController;
    c->parameters = unit_parameters();
    c->states = {
        {"Idle", 1.0f, true, 1.0f, {}, {}},
        {"Hit", 0.5f, false, 1.0f, {}, {}},
        {"Die", kDeathLength, false, 1.0f, {}, {}},
    };
    c->default_state = "Idle";
    c->transitions = {
        {"", "Die", {{"Die", AnimatorConditionMode::if_true, 0.0f}}, false, 1.0f, false},
        {"", "Hit", {{"hit", AnimatorConditionMode::if_true, 0.0f}}, false, 1.0f, true},
        {"Hit", "Idle", {}, true, 1.0f, false},
    };
    return c;
}

// A silent source on its own child, for a unit's sound component.
engine::AudioSource* add_sound(engine::Object& root, std::string_view name, std::string_view clip) {
    engine::Object* o = engine::create_object(name, &root.transform());
    auto* source = o->add_component<engine::AudioSource>();
    source->play_on_awake = false;
    source->set_clip(clip);
    return source;
}

// A unit's own components are added before its children, so that what every frame reads of
// the unit lies together on the heap; these add the children of its sounds and of its state.
void add_sounds(engine::Object& root, world::ObjSoundPlayer& sounds) {
    sounds.Footaudio = add_sound(root, "Foot", "footstep");
    sounds.Swingaudio = add_sound(root, "Swing", "swing");
    sounds.Hitaudio = add_sound(root, "Hit", "hit");
}

// The hit-point bar above a unit: a slider on a child that faces the camera, hidden until a
// loss shows it.
engine::Slider* add_hp_bar(engine::Object& root, float height) {
    engine::Object* bar = engine::create_object("HpBar", &root.transform());
    bar->transform().set_local_position(engine::Vector3(0.0f, height, 0.0f));
    bar->add_component<world::BillBoard>();
    auto* slider = bar->add_component<engine::Slider>();
    bar->set_active(false);
    return slider;
}

world::ObjectState* add_state(engine::Object& root, int name_index) {
    auto* state = root.add_component<world::ObjectState>();
    state->nameIndex = name_index;
    return state;
}

// Monster levels 1 to 15: faster and larger with the level.
engine::Object* build_monster(int level) {
    engine::Object* root = engine::create_object(world::default_monster_template_name(level));
    auto* unit = root->add_component<world::NetworkObj>();
    unit->ObjType = world::kKindMonster;
    auto* nav = root->add_component<engine::NavMeshAgent>();
    nav->set_speed(2.5f + 0.1f * static_cast<float>(level));
    nav->set_stopping_distance(0.1f);
    auto* anim = root->add_component<engine::Animator>();
    anim->set_controller(kUnitController);
    auto* sounds = root->add_component<world::ObjSoundPlayer>();
    auto* state = add_state(*root, 0);
    state->ObjSize = level >= 13 ? 2.0f : 1.5f;
    add_sounds(*root, *sounds);
    state->HpSlider = add_hp_bar(*root, 2.2f);
    return root;
}

struct ResourceKind {
    const char* name;
    int name_message;
    int hit_item_type;
};
// Levels 1-6 and 9 are struck for materials; 7 and 8 are the player-built bonfires.
constexpr std::array<ResourceKind, kObjectLevels> kResources{{
    {"FruitTree", 386, 0},
    {"WoodTree", 387, 1},
    {"StoneRock", 388, 2},
    {"GoldRock", 392, 3},
    {"DiamondRock", 393, 4},
    {"AmethystRock", 394, 5},
    {"Bonfire", 310, -1},
    {"MeatBonfire", 310, -1},
    {"FruitBush", 386, 0},
}};

engine::Object* build_world_object(int level) {
    const ResourceKind& kind = kResources[static_cast<std::size_t>(level - 1)];
    engine::Object* root = engine::create_object(kind.name);
    auto* unit = root->add_component<world::NetworkObj>();
    const bool built = level == 7 || level == 8;
    unit->ObjType = built ? world::kKindUserObject : world::kKindResource;
    auto* anim = root->add_component<engine::Animator>();
    anim->set_controller(kResourceController);
    auto* strike = root->add_component<engine::AudioSource>();
    strike->play_on_awake = false;
    strike->set_clip("strike");
    auto* state = add_state(*root, kind.name_message);
    state->hitItemType = kind.hit_item_type;
    state->HpSlider = add_hp_bar(*root, 3.0f);
    return root;
}

// The player: no unit component of its own (the registry adds the local player's or a
// remote player's); the camera follows its pelvis; it wears its equipment.
engine::Object* build_player() {
    engine::Object* root = engine::create_object(kPlayerTemplate);
    root->set_tag("Player");
    auto* nav = root->add_component<engine::NavMeshAgent>();
    nav->set_speed(4.0f);
    nav->set_stopping_distance(0.1f);
    auto* anim = root->add_component<engine::Animator>();
    anim->set_controller(kUnitController);
    auto* sounds = root->add_component<world::ObjSoundPlayer>();
    auto* state = add_state(*root, 0);
    add_sounds(*root, *sounds);
    state->HpSlider = add_hp_bar(*root, 2.2f);
    engine::Object* pelvis = engine::create_object("BarbarianPelvis", &root->transform());
    pelvis->transform().set_local_position(engine::Vector3(0.0f, 1.0f, 0.0f));
    // The name label and the chat bubble above the head, facing the camera.
    if (battle::Chatting* chat = battle::add_player_chat(*root)) {
        for (engine::Text* piece : {chat->IDText.get(), chat->MsgText.get()}) {
            if (piece != nullptr)
                piece->object().add_component<world::BillBoard>();
        }
    }
    add_character_equipment(*root);
    return root;
}

engine::Object* build_damage_text() {
    engine::Object* root = engine::create_object("Dmgtx");
    root->add_component<world::DamageText>();
    root->add_component<world::effectDisable>()->lifetimer = kEffectSeconds;
    engine::Object* label = engine::create_object("Text", &root->transform());
    label->add_component<engine::Text>();
    return root;
}

engine::Object* build_effect(std::string_view name) {
    engine::Object* root = engine::create_object(name);
    root->add_component<world::effectDisable>()->lifetimer = kEffectSeconds;
    return root;
}

}  // namespace

std::string_view object_template_name(int level) {
    if (level < 1 || level > kObjectLevels)
        return {};
    return kResources[static_cast<std::size_t>(level - 1)].name;
}

const std::vector<std::string_view>& effect_template_names() {
    static const std::vector<std::string_view> names{world::kDamageTextTemplate, "HitNormal",
                                                     "HitArea", "Heal", "HitSkill"};
    return names;
}

void register_battle_templates() {
    engine::register_audio_clip("footstep", 0.4f);
    engine::register_audio_clip("swing", 0.6f);
    engine::register_audio_clip("hit", 0.3f);
    engine::register_audio_clip("strike", 0.3f);
    engine::register_audio_clip(kBackpackClip, 0.2f);
    engine::register_animator_controller(unit_controller());
    engine::register_animator_controller(resource_controller());

    // Monsters are loaded by resource name (the configured names, or the built-in ones);
    // they are also templates, so that a scene can fill its entries directly.
    const std::vector<std::string> names = world::monster_template_names();
    for (int level = 1; level <= world::kMonsterLevels; ++level) {
        auto factory = [level] { return build_monster(level); };
        engine::register_resource(names[static_cast<std::size_t>(level - 1)], factory);
        engine::register_template(world::default_monster_template_name(level), factory);
    }
    for (int level = 1; level <= kObjectLevels; ++level) {
        engine::register_template(object_template_name(level),
                                  [level] { return build_world_object(level); });
    }
    engine::register_template(kPlayerTemplate, build_player);
    engine::register_template(world::kDamageTextTemplate, build_damage_text);
    for (std::size_t i = 1; i < effect_template_names().size(); ++i) {
        const std::string_view name = effect_template_names()[i];
        engine::register_template(name, [name] { return build_effect(name); });
    }
}

}  // namespace scenes
