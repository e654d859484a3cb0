#pragma once
// The effect browser: one effect of a list stands at the spawn point at a time, with its
// title, its description and "i out of n"; the previous and next buttons step through the
// list, wrapping at both ends. The gun is shown exactly with the effects that use it.

#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace demo {

// One effect of the browser.
struct ParticleExamples {
    std::string title;
    std::string description;
    // The gun is shown with this effect.
    bool isWeaponEffect = false;
    // The effect to spawn (a template without a factory spawns nothing).
    engine::Template particleSystemGO;
    // Offset from the spawn point.
    engine::Vector3 particlePosition{0.0f};
    // Euler angles in degrees.
    engine::Vector3 particleRotation{0.0f};
};

class ParticleMenu : public engine::Component {
  public:
    std::vector<ParticleExamples> particleSystems;
    engine::Ref<engine::Object> gunObject;
    int currentIndex = 0;
    // The effect now spawned.
    engine::Ref<engine::Object> currentGO;
    // Without one, effects stand at their offset from the world's origin.
    engine::Ref<engine::Transform> spawnLocation;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> description;
    engine::Ref<engine::Text> navigationDetails;

    void start() override;

    // Moves `step` entries through the list (negative: backwards), wrapping at both ends,
    // and shows that entry. Does nothing while the list is empty.
    void Navigate(int step);

    // (current + step) modulo count, always in [0, count); 0 when count is not positive.
    static int wrap_index(int current, int step, int count);
    // "3 out of 12".
    static std::string navigation_text(int index, int count);
};

}  // namespace demo
