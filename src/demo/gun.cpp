/*
 * Links aiming and firing through one flag: GunAim::update() compares the pointer with the screen
 * borders, records the result in isOutOfBounds and turns the gun, and GunShoot::update() reads
 * that flag before it lets a press through. A shot then runs shoot(), handle_hit() and
 * spawn_effect(), which fill one ShotReport along the way, and listeners receive it at the end.
 * Effects that carry a DecalDestroyer remove themselves through a timed routine.
 */
#include "demo/gun.hpp"

#include "engine/app.hpp"
#include "engine/input.hpp"
#include "engine/math_transform.hpp"
#include "engine/runtime.hpp"
#include "engine/time.hpp"

namespace demo {

// ---- GunAim ----------------------------------------------------------------------------

void GunAim::start() {
    parentCamera = get_component_in_parent<engine::Camera>();
}

bool GunAim::is_inside(engine::Vector2 p, int width, int height) const {
    // In double: borders and sizes are any ints, and their differences must not overflow.
    const double x = p.x;
    const double y = p.y;
    // Strict on both sides: with a width of 800 and side borders of 10, x 10 and x 790 are outside
    // and x 789 is inside.
    return static_cast<double>(borderLeft) < x &&
           x < static_cast<double>(width) - static_cast<double>(borderRight) &&
           static_cast<double>(borderBottom) < y &&
           y < static_cast<double>(height) - static_cast<double>(borderTop);
}

void GunAim::update() {
    const engine::Vector2 pointer = engine::input().pointer_position();
    if (!is_inside(pointer, engine::app().screen_width(), engine::app().screen_height())) {
        // Leaving here keeps the gun's last rotation until the pointer comes back.
        isOutOfBounds = true;
        return;
    }
    isOutOfBounds = false;
    if (const engine::Camera* cam = parentCamera.get()) {
        engine::look_at(transform(),
                        cam->screen_to_world_point(engine::Vector3(pointer, kAimDepth)));
    }
}

// ---- GunShoot --------------------------------------------------------------------------

void GunShoot::start() {
    anim = get_component<engine::Animator>();
    gunAim = get_component_in_parent<GunAim>();
}

void GunShoot::update() {
    if (!engine::input().get_button_down(kFireButton))
        return;
    const float now = engine::time().time();
    // A press at exactly nextFire is dropped, not saved for later: after a shot at 10.0 with
    // fireRate 0.25, a press at 10.25 does nothing and a later one fires.
    if (!(now > nextFire))
        return;
    // Without an aim there are no borders to keep to.
    if (const GunAim* aim = gunAim.get(); aim != nullptr && aim->isOutOfBounds)
        return;
    // Set after the refusals above, so a press outside the borders does not start a new wait.
    nextFire = now + fireRate;
    shoot();
}

void GunShoot::shoot() {
    if (engine::ParticleSystem* p = muzzleFlash.get())
        p->play();
    if (engine::ParticleSystem* p = cartridgeEjection.get())
        p->play();
    if (engine::Animator* a = anim.get())
        a->set_trigger(kFireTrigger);

    ShotReport report;
    // Without a muzzle no ray is cast, yet listeners still get a report, with hit false.
    if (const engine::Transform* muzzle = gunEnd.get()) {
        if (const auto hit = engine::raycast(muzzle->position(), muzzle->forward(), weaponRange))
            handle_hit(*hit, report);
    }
    on_shot_.invoke(report);
}

// The pointers refer to this component's own templates, so they hold while it lives and
// fleshHitEffects is not changed.
std::vector<const engine::Template*> GunShoot::hit_effects_for(std::string_view material) const {
    if (material == "Sand")
        return {&sandHitEffect};
    if (material == "Stone")
        return {&stoneHitEffect};
    if (material == "Metal")
        return {&metalHitEffect};
    if (material == "Wood")
        return {&woodHitEffect};
    if (material == "WaterFilled")
        return {&waterLeakEffect, &metalHitEffect};
    if (material == "Meat" || material == "Character") {
        // An empty list has to leave before the draw, whose result indexes it.
        if (fleshHitEffects.empty())
            return {};
        const int i = engine::random().range_int(0, static_cast<int>(fleshHitEffects.size()));
        return {&fleshHitEffects[static_cast<std::size_t>(i)]};
    }
    return {};
}

void GunShoot::handle_hit(const engine::RaycastHit& hit, ShotReport& report) {
    report.hit = true;
    report.material = hit.material_name;
    if (const engine::Object* target = hit.object.get())
        report.target = target->name();
    for (const engine::Template* effect : hit_effects_for(hit.material_name))
        spawn_effect(hit, *effect, report);
}

void GunShoot::spawn_effect(const engine::RaycastHit& hit, const engine::Template& effect,
                            ShotReport& report) {
    engine::Transform* surface = hit.transform();
    // With nothing to build or nothing to attach to, the hit still counts, but report.effects
    // gains no entry.
    if (!effect.build || surface == nullptr)
        return;
    engine::Object* spawned =
        engine::instantiate(effect, hit.point, engine::look_rotation(hit.normal));
    if (spawned == nullptr)
        return;
    // Placed in the world first, then carried by the hit object as it moves.
    spawned->transform().set_parent(surface, true);
    report.effects.emplace_back(spawned);
}

// ---- DecalDestroyer --------------------------------------------------------------------

void DecalDestroyer::start() {
    start_routine("DestroyAfterLifetime", destroy_after_lifetime());
}

engine::Routine DecalDestroyer::destroy_after_lifetime() {
    co_await engine::seconds(lifeTime);
    engine::destroy(object());
}

}  // namespace demo
