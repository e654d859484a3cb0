// The effect demonstration scene and its templates.

#include "scenes/demo_scene.hpp"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "demo/animation_view.hpp"
#include "demo/camera_movers.hpp"
#include "demo/fps_display.hpp"
#include "demo/gun.hpp"
#include "demo/particle_menu.hpp"
#include "engine/animator.hpp"
#include "engine/animator_controller.hpp"
#include "engine/math.hpp"
#include "engine/physics.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/time.hpp"
#include "engine/ui.hpp"
#include "scenes/scenes.hpp"

namespace scenes {

namespace {

using engine::Vector2;
using engine::Vector3;

// Name shared by gun_controller(), which registers under it, and by build_gun(), whose animator
// looks the controller up by it. The two must agree, and the same holds for the character's name
// below.
constexpr const char* kGunController = "demo_gun";
constexpr const char* kCharacterController = "demo_character";

// The burst plays for one second but its object stays for five, so a decal outlasts the particles
// by about four seconds.
constexpr float kHitEffectSeconds = 1.0f;
constexpr float kDecalLifetime = 5.0f;

// The row of targets in front of the gun.
constexpr float kTargetRowZ = 7.0f;
// The main camera stands at this same height, so the row is level with the eye.
constexpr float kTargetHeight = 1.5f;
// Centre to centre. With targets 1.2 wide, a spacing of 1.4 leaves gaps of 0.2; a size above the
// spacing would make neighbouring colliders overlap.
constexpr float kTargetSpacing = 1.4f;
constexpr float kTargetSize = 1.2f;
constexpr float kMovingTargetSize = 2.0f;

// The order here is the order in which the menu receives the entries. Each template name is used
// twice, to register the builder and to look the template up when the scene is built. The texts
// are literals, so views of them stay valid for the whole run. A thirteenth entry needs a larger
// kDemoEffectCount.
constexpr std::array<DemoEffect, kDemoEffectCount> kEffects{{
    {"FX_Campfire", "Campfire", "A small fire with rising embers and a thin smoke.", false},
    {"FX_BulletImpacts", "Bullet Impacts",
     "Aim with the mouse and click to fire: sand, stone, metal, wood, water-filled barrels "
     "and flesh each answer with their own impact.",
     true},
    {"FX_Explosion", "Explosion", "A burst of fire, a shock ring and falling debris.", false},
    {"FX_SmokePlume", "Smoke Plume", "A tall column of slowly spreading smoke.", false},
    {"FX_Sparks", "Sparks", "Showers of sparks from a grinding wheel.", false},
    {"FX_MuzzleFlashes", "Muzzle Flashes",
     "The gun's flash and ejected cartridges; fire at the moving target.", true},
    {"FX_MagicAura", "Magic Aura", "A ring of glowing motes that circles the ground.", false},
    {"FX_Rain", "Rain", "Falling rain with splashes where the drops land.", false},
    {"FX_Snow", "Snow", "Soft snowflakes drifting in the wind.", false},
    {"FX_Lightning", "Lightning", "Branching bolts with a flash of light.", false},
    {"FX_WaterSplash", "Water Splash", "A splash of water with foam and droplets.", false},
    {"FX_Fireworks", "Fireworks", "Rockets that burst into coloured stars.", false},
}};

// A target of the row: its name and physic material (empty for none).
struct TargetEntry {
    // Owned, because demo_target_name() returns a temporary string; the material can be a view,
    // since it points at constants.
    std::string name;
    std::string_view material;
};

// Moves its object to and fro along the world x axis around where it started.
class Sway : public engine::Component {
  public:
    // Reach to each side of the starting point: with 3.5 the whole path is 7 units long.
    float amplitude = 3.5f;
    // Seconds for one full swing, used as a divisor, so it must not be zero. With 8, the object is
    // at its far right at 2 seconds, back in the middle at 4 and at its far left at 6.
    float period = 8.0f;

    // Kept once, so that each update sets an absolute position from it. Adding to the current
    // position instead would let the object drift.
    void start() override { origin_ = transform().position(); }
    void update() override {
        // The phase comes from the engine's clock and not from the moment of start, so objects
        // with the same period sway in step. The factor is two pi, one full turn per period.
        const float phase = engine::time().time() / period * 6.2831853f;
        transform().set_position(origin_ + Vector3(amplitude * std::sin(phase), 0.0f, 0.0f));
    }

  private:
    Vector3 origin_{0.0f};
};

// Adds a system to an existing object and hands it back so the caller can keep it. Systems that
// wait for a shot pass false for play_on_awake; the browser and hit effects keep the default and
// start by themselves.
engine::ParticleSystem* add_particles(engine::Object& o, float duration, bool loop,
                                      bool play_on_awake = true) {
    auto* p = o.add_component<engine::ParticleSystem>();
    p->duration = duration;
    p->loop = loop;
    p->play_on_awake = play_on_awake;
    return p;
}

// An effect of the browser: a looping system with two parts beneath it.
engine::Object* build_effect(std::string_view name) {
    engine::Object* root = engine::create_object(name);
    add_particles(*root, 2.0f, true);
    // The parts loop every 1.5 seconds against the root's 2, so systems started together line up
    // again only every 6 seconds.
    for (const char* layer : {"Core", "Trail"}) {
        engine::Object* child = engine::create_object(layer, &root->transform());
        add_particles(*child, 1.5f, true);
    }
    return root;
}

// A hit effect: a short burst that removes itself after the decal's lifetime.
engine::Object* build_hit_effect(std::string_view name) {
    engine::Object* root = engine::create_object(name);
    add_particles(*root, kHitEffectSeconds, false);
    // Sits on the root, so the whole hit effect goes at once. The system does not loop; without
    // this component, spent effects would pile up with every shot.
    root->add_component<demo::DecalDestroyer>()->lifeTime = kDecalLifetime;
    return root;
}

std::shared_ptr<engine::AnimatorController> gun_controller() {
    auto c = std::make_shared<engine::AnimatorController>();
    c->name = kGunController;
    // The parameter takes its name from GunShoot's own constant, so the script and the controller
    // cannot come to use different names.
    c->add_parameter(std::string(demo::GunShoot::kFireTrigger),
                     engine::AnimatorParameterType::trigger);
    c->add_state("Idle", 1.0f, true);
    c->add_state("Fire", 0.15f);
    c->default_state = "Idle";
    // No source state is named and a transition to itself is allowed, so a trigger that arrives
    // during Fire's 0.15 seconds starts Fire afresh instead of being held back until Idle.
    c->add_transition("", "Fire")
        .when(std::string(demo::GunShoot::kFireTrigger), engine::AnimatorConditionMode::if_true)
        .can_transition_to_self = true;
    // No condition here: the exit time alone brings the gun back to Idle.
    c->add_transition("Fire", "Idle").at_exit_time(1.0f);
    return c;
}

// One bool parameter and one state per animation of the viewer, entered from idle.
std::shared_ptr<engine::AnimatorController> character_controller() {
    auto c = std::make_shared<engine::AnimatorController>();
    c->name = kCharacterController;
    c->add_state("Idle", 2.0f, true);
    c->default_state = "Idle";
    // The viewer's own list drives the loop, so an animation added there gets its parameter, state
    // and transitions here without further change.
    for (std::string_view name : demo::Animation_view::animation_names()) {
        const std::string n(name);
        c->add_parameter(n, engine::AnimatorParameterType::bool_value);
        c->add_state(n, 1.0f);
        // Entered from Idle only, so one animation never cuts into another. A bool, unlike a
        // trigger, is not used up by the transition: while it stays true, the character leaves
        // Idle for the same state again.
        c->add_transition("Idle", n).when(n, engine::AnimatorConditionMode::if_true);
        c->add_transition(n, "Idle").at_exit_time(1.0f);
    }
    return c;
}

// Looks the template up by name and returns a copy. For an unregistered name the result keeps the
// name but has nothing to build from, so the scene can still be assembled.
engine::Template template_or_empty(std::string_view name) {
    const engine::Template* t = engine::find_template(name);
    return t != nullptr ? *t : engine::Template{std::string(name), {}};
}

// A UI element under `parent`, anchored at a fraction of the screen.
engine::Object* add_ui(engine::Scene& scene, std::string_view name, engine::Transform& parent,
                       Vector2 anchor, Vector2 position, Vector2 size) {
    engine::Object* o = scene.create_object(name, &parent);
    auto* rect = o->add_component<engine::RectTransform>();
    // Both anchors are the same point, so the element keeps its given size on any screen, and its
    // position is an offset from that point. The title, at the top centre with y -40, sits 40
    // units below the top edge.
    rect->set_anchors(anchor, anchor);
    rect->set_size_delta(size);
    rect->set_anchored_position(position);
    return o;
}

engine::Text* add_text(engine::Scene& scene, std::string_view name, engine::Transform& parent,
                       Vector2 anchor, Vector2 position, Vector2 size) {
    return add_ui(scene, name, parent, anchor, position, size)->add_component<engine::Text>();
}

engine::Button* add_button(engine::Scene& scene, std::string_view name, engine::Transform& parent,
                           Vector2 anchor, Vector2 position) {
    engine::Object* o = add_ui(scene, name, parent, anchor, position, Vector2(160.0f, 60.0f));
    o->add_component<engine::Image>();
    return o->add_component<engine::Button>();
}

// Width and height follow `size`, while the depth is fixed at 0.5. An empty material name marks a
// target without a physic material.
engine::Object* add_target(engine::Scene& scene, const TargetEntry& entry, Vector3 at, float size) {
    engine::Object* o = scene.create_object(entry.name);
    o->transform().set_position(at);
    auto* box = o->add_component<engine::BoxCollider>();
    box->set_size(Vector3(size, size, 0.5f));
    box->set_material_name(entry.material);
    return o;
}

// The gun under the main camera, with its muzzle and its two particle systems.
engine::Object* build_gun(engine::Scene& scene, engine::Object& camera) {
    engine::Object* gun = scene.create_object(kDemoGunObject, &camera.transform());
    // Relative to the camera: a little to the right, below and ahead, so the gun moves along with
    // the view.
    gun->transform().set_local_position(Vector3(0.25f, -0.25f, 0.5f));
    // The aim comes first, so that the shot of a frame sees that frame's aim.
    auto* aim = gun->add_component<demo::GunAim>();
    aim->borderLeft = 200;
    aim->borderRight = 100;
    aim->borderTop = 150;
    aim->borderBottom = 150;
    gun->add_component<engine::Animator>()->set_controller(kGunController);
    auto* shoot = gun->add_component<demo::GunShoot>();

    engine::Object* muzzle = scene.create_object("GunEnd", &gun->transform());
    // Relative to the gun, which puts the muzzle at (0.25, -0.22, 0.85) from the camera while the
    // gun is unturned. The flash hangs beneath it and follows the aim; the cartridges leave from
    // the gun's side with an offset of their own.
    muzzle->transform().set_local_position(Vector3(0.0f, 0.03f, 0.35f));
    engine::Object* flash = scene.create_object("MuzzleFlash", &muzzle->transform());
    engine::Object* cartridge = scene.create_object("CartridgeEjection", &gun->transform());
    cartridge->transform().set_local_position(Vector3(0.05f, 0.1f, 0.1f));

    shoot->gunEnd = muzzle->transform();
    // Both systems are short, do not loop and stay silent when the scene wakes; GunShoot holds
    // them for its shots.
    shoot->muzzleFlash = add_particles(*flash, 0.05f, false, false);
    shoot->cartridgeEjection = add_particles(*cartridge, 0.5f, false, false);
    // The hit templates are looked up while the scene is being built, so they have to be
    // registered by then; a later registration would leave the gun with empty ones.
    shoot->sandHitEffect = template_or_empty(kDemoSandHit);
    shoot->stoneHitEffect = template_or_empty(kDemoStoneHit);
    shoot->metalHitEffect = template_or_empty(kDemoMetalHit);
    shoot->woodHitEffect = template_or_empty(kDemoWoodHit);
    shoot->waterLeakEffect = template_or_empty(kDemoWaterLeak);
    for (std::string_view name : kDemoFleshHits)
        shoot->fleshHitEffects.push_back(template_or_empty(name));
    return gun;
}

void build_targets(engine::Scene& scene) {
    engine::Object* ground = scene.create_object("Ground");
    // The box is 1 high and centred at -0.5, so its top lies at height 0, where the character
    // stands.
    ground->transform().set_position(Vector3(0.0f, -0.5f, kTargetRowZ));
    ground->add_component<engine::BoxCollider>()->set_size(Vector3(60.0f, 1.0f, 60.0f));

    std::vector<TargetEntry> row;
    for (std::string_view material : kDemoTargetMaterials)
        row.push_back({demo_target_name(material), material});
    row.push_back({std::string(kDemoPlainTarget), {}});
    // Centres the row on x = 0. Seven materials and the plain target make 8 entries, so the first
    // stands at -1.4 * 7 / 2 = -4.9 and the last at +4.9. The row must be complete before this is
    // worked out.
    const float first = -kTargetSpacing * static_cast<float>(row.size() - 1) * 0.5f;
    for (std::size_t i = 0; i < row.size(); ++i) {
        add_target(
            scene, row[i],
            Vector3(first + kTargetSpacing * static_cast<float>(i), kTargetHeight, kTargetRowZ),
            kTargetSize);
    }
    // Behind and above the row: it spans heights 2.3 to 4.3, while the row's targets end at 2.1,
    // so it stays in sight as it sways.
    engine::Object* moving =
        add_target(scene, {std::string(kDemoMovingTarget), "Metal"},
                   Vector3(0.0f, kTargetHeight + 1.8f, kTargetRowZ + 2.0f), kMovingTargetSize);
    moving->add_component<Sway>();
}

// The character with its animator and viewer, and the camera that follows it.
void build_character(engine::Scene& scene) {
    engine::Object* character = scene.create_object(kDemoCharacter);
    // Well to the left of the row, whose outer edge is at x = -5.5.
    character->transform().set_position(Vector3(-12.0f, 0.0f, 4.0f));
    character->add_component<engine::Animator>()->set_controller(kCharacterController);
    character->add_component<demo::Animation_view>();

    engine::Object* follow = scene.create_object(kDemoFollowCamera);
    follow->transform().set_position(Vector3(-9.0f, 3.0f, -3.0f));
    follow->add_component<engine::Camera>();
    auto* mover = follow->add_component<demo::Blue_CameraControll>();
    mover->new_Position = character;
    mover->offset_Vector = Vector3(0.0f, 1.6f, -4.0f);
    mover->smooth_speed = 0.125f;
}

// Builds the scene in order of need: the camera before the gun that hangs from it, the slider
// before the scroller that reads it, and the menu last, since it refers to the gun, the spawn
// point and the texts.
void build_demo(engine::Scene& scene) {
    engine::Object* camera = scene.create_object(kCameraObject);
    // Only this camera gets the tag; the follow and scroll cameras below go without.
    camera->set_tag("MainCamera");
    camera->add_component<engine::Camera>();
    camera->transform().set_position(Vector3(0.0f, kTargetHeight, 0.0f));
    engine::Object* gun = build_gun(scene, *camera);

    engine::Object* spawn = scene.create_object(kDemoSpawnPoint);
    spawn->transform().set_position(Vector3(0.0f, 0.3f, 4.5f));
    build_targets(scene);
    build_character(scene);

    scene.create_object("EventSystem")->add_component<engine::EventSystem>();
    engine::Object* canvas = scene.create_object("Canvas");
    canvas->add_component<engine::Canvas>();
    engine::Transform& ui = canvas->transform();
    const Vector2 top(0.5f, 1.0f);
    const Vector2 bottom(0.5f, 0.0f);
    engine::Text* title = add_text(scene, "Title", ui, top, {0.0f, -40.0f}, {900.0f, 50.0f});
    engine::Text* description =
        add_text(scene, "Description", ui, top, {0.0f, -100.0f}, {1200.0f, 70.0f});
    engine::Text* navigation =
        add_text(scene, "NavigationDetails", ui, bottom, {0.0f, 70.0f}, {300.0f, 40.0f});
    // The buttons are 160 wide, so this one ends at x = -170 and the text between them begins at
    // -150, which leaves 20 units free on each side.
    engine::Button* previous = add_button(scene, kDemoPreviousButton, ui, bottom, {-250.0f, 70.0f});
    engine::Button* next = add_button(scene, kDemoNextButton, ui, bottom, {250.0f, 70.0f});
    auto* fps = scene.create_object("FPS")->add_component<demo::FPSDisplay>();
    fps->fpsText =
        add_text(scene, kDemoFpsText, ui, {1.0f, 1.0f}, {-120.0f, -30.0f}, {220.0f, 40.0f});

    auto* slider =
        add_ui(scene, kDemoSpeedSlider, ui, {1.0f, 0.0f}, {-160.0f, 70.0f}, {260.0f, 30.0f})
            ->add_component<engine::Slider>();
    slider->set_max_value(10.0f);
    slider->set_value_without_notify(0.5f);
    engine::Object* scroll = scene.create_object(kDemoScrollCamera);
    scroll->transform().set_position(Vector3(0.0f, 3.0f, 24.0f));
    // Facing back down the row: its left is the world's +x.
    scroll->transform().set_rotation(engine::euler(0.0f, 180.0f, 0.0f));
    scroll->add_component<engine::Camera>();
    auto* scroller = scroll->add_component<demo::CameraScroll>();
    scroller->speedSlider = slider;
    // Read back from the slider, so that the handle and the actual speed agree from the start;
    // change the starting speed at the slider.
    scroller->moveSpeed = slider->value();

    auto* menu = scene.create_object(kDemoMenuObject)->add_component<demo::ParticleMenu>();
    for (const DemoEffect& e : kEffects) {
        demo::ParticleExamples entry;
        entry.title = e.title;
        entry.description = e.description;
        entry.isWeaponEffect = e.weapon;
        // Resolved now and stored in the entry, so the menu does not depend on the names later on.
        entry.particleSystemGO = template_or_empty(e.template_name);
        menu->particleSystems.push_back(std::move(entry));
    }
    menu->gunObject = gun;
    menu->spawnLocation = spawn->transform();
    menu->title = title;
    menu->description = description;
    menu->navigationDetails = navigation;

    // The listeners outlive this function, so each keeps its own copy of the reference and asks it
    // for the menu at every click. If the menu is gone, the click does nothing.
    const engine::Ref<demo::ParticleMenu> browser(menu);
    previous->on_click().add_listener(browser, [browser] {
        if (demo::ParticleMenu* m = browser.get())
            m->Navigate(-1);
    });
    next->on_click().add_listener(browser, [browser] {
        if (demo::ParticleMenu* m = browser.get())
            m->Navigate(+1);
    });
}

}  // namespace

// The plain target does not get its name here: an empty material would give just "Target".
std::string demo_target_name(std::string_view material) {
    return std::string(material) + "Target";
}

// The table is a constant of the program, so the returned reference never expires.
const std::array<DemoEffect, kDemoEffectCount>& demo_effects() {
    return kEffects;
}

// Must run before the scene is built, because build_demo() finds its controllers and templates by
// name. The scene's builder is only stored here, not run.
void register_demo_scene() {
    engine::register_animator_controller(gun_controller());
    engine::register_animator_controller(character_controller());
    for (const DemoEffect& e : kEffects) {
        const std::string_view name = e.template_name;
        // The builder captures the view by value; its characters are literals, so it can run long
        // after this loop has ended.
        engine::register_template(name, [name] { return build_effect(name); });
    }
    std::vector<std::string_view> hits = {kDemoSandHit, kDemoStoneHit, kDemoMetalHit, kDemoWoodHit,
                                          kDemoWaterLeak};
    // Five single hits and three flesh hits, eight templates in all, share one builder and differ
    // only in name.
    hits.insert(hits.end(), kDemoFleshHits.begin(), kDemoFleshHits.end());
    for (std::string_view name : hits)
        engine::register_template(name, [name] { return build_hit_effect(name); });
    engine::register_scene(kDemoScene, "EffectDemo", build_demo);
}

}  // namespace scenes
