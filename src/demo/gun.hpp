#pragma once
// The demonstration gun. GunAim turns the gun toward the pointer while the pointer is inside
// the screen's borders; GunShoot fires on a press of "Fire1" at most once per fireRate
// seconds, plays the muzzle flash and the cartridge ejection, and leaves at the hit the
// effect of the hit surface's physic material as a child of the hit object, so that it moves
// with it. DecalDestroyer, on the hit-effect templates, removes a hit effect after its
// lifetime.

#include <string>
#include <string_view>
#include <vector>

#include "engine/animator.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/render.hpp"
#include "engine/routine.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace demo {

class GunAim : public engine::Component {
  public:
    // Distance from the camera of the point the gun looks at.
    static constexpr float kAimDepth = 5.0f;

    // Screen margins in pixels, measured from each edge.
    int borderLeft = 0;
    int borderRight = 0;
    int borderTop = 0;
    int borderBottom = 0;
    engine::Ref<engine::Camera> parentCamera;
    bool isOutOfBounds = false;

    void start() override;
    void update() override;

    bool GetIsOutOfBounds() const { return isOutOfBounds; }
    // Whether a pointer at `p` (pixels, origin bottom left) lies strictly inside the borders
    // of a screen of `width` × `height`: a point on a border line is outside.
    bool is_inside(engine::Vector2 p, int width, int height) const;
};

// What one shot did, for whoever shows it.
struct ShotReport {
    bool hit = false;
    // The hit object's name and its collider's physic material (empty for none).
    std::string target;
    std::string material;
    // The hit effects it left, in the order they were spawned.
    std::vector<engine::Ref<engine::Object>> effects;
};

class GunShoot : public engine::Component {
  public:
    static constexpr std::string_view kFireButton = "Fire1";
    static constexpr std::string_view kFireTrigger = "Fire";

    // Seconds between two shots.
    float fireRate = 0.25f;
    float weaponRange = 20.0f;
    // The muzzle: shots leave from its position along its forward axis.
    engine::Ref<engine::Transform> gunEnd;
    engine::Ref<engine::ParticleSystem> muzzleFlash;
    engine::Ref<engine::ParticleSystem> cartridgeEjection;
    engine::Template metalHitEffect;
    engine::Template sandHitEffect;
    engine::Template stoneHitEffect;
    engine::Template waterLeakEffect;
    // One of them, chosen at random, for each hit on meat or a character.
    std::vector<engine::Template> fleshHitEffects;
    engine::Template woodHitEffect;
    // The time of the earliest next shot.
    float nextFire = 0.0f;
    engine::Ref<engine::Animator> anim;
    engine::Ref<GunAim> gunAim;

    void start() override;
    void update() override;

    // Raised after every shot, hit or miss.
    engine::Signal<const ShotReport&>& on_shot() { return on_shot_; }

    // The templates a hit on a surface of this physic material leaves, in spawn order (none
    // for an unlisted name; a draw of the random source for meat and characters).
    std::vector<const engine::Template*> hit_effects_for(std::string_view material) const;

  private:
    void shoot();
    void handle_hit(const engine::RaycastHit& hit, ShotReport& report);
    void spawn_effect(const engine::RaycastHit& hit, const engine::Template& effect,
                      ShotReport& report);

    engine::Signal<const ShotReport&> on_shot_;
};

class DecalDestroyer : public engine::Component {
  public:
    // Seconds from its start until its object is destroyed.
    float lifeTime = 5.0f;

    void start() override;

  private:
    engine::Routine destroy_after_lifetime();
};

}  // namespace demo
