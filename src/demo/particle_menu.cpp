/*
 * Keeps a single spawned effect in step with currentIndex. Navigate() makes the whole change: it
 * wraps the index, replaces the spawned object, then updates the gun and the texts, skipping those
 * whose reference is empty.
 */
#include "demo/particle_menu.hpp"

#include <cstdint>

#include <fmt/format.h>

#include "engine/runtime.hpp"

namespace demo {

int ParticleMenu::wrap_index(int current, int step, int count) {
    if (count <= 0)
        return 0;
    // In 64 bits: any int current and step add without overflow.
    std::int64_t r = (static_cast<std::int64_t>(current) + step) % count;
    // The remainder takes the sign of the sum: from entry 0 a step of -1 among 12 gives -1, and
    // adding 12 makes it 11.
    if (r < 0)
        r += count;
    return static_cast<int>(r);
}

std::string ParticleMenu::navigation_text(int index, int count) {
    return fmt::format("{} out of {}", static_cast<std::int64_t>(index) + 1, count);
}

void ParticleMenu::start() {
    Navigate(0);
    currentIndex = 0;
}

void ParticleMenu::Navigate(int step) {
    const int n = static_cast<int>(particleSystems.size());
    if (n <= 0)
        return;
    currentIndex = wrap_index(currentIndex, step, n);
    const ParticleExamples& entry = particleSystems[static_cast<std::size_t>(currentIndex)];

    // The old effect goes first, and the reference is cleared so that an entry without a factory
    // leaves none behind.
    engine::destroy(currentGO);
    currentGO.reset();
    if (entry.particleSystemGO.build) {
        const engine::Transform* spawn = spawnLocation.get();
        const engine::Vector3 at =
            (spawn != nullptr ? spawn->position() : engine::Vector3(0.0f)) + entry.particlePosition;
        currentGO =
            engine::instantiate(entry.particleSystemGO, at, engine::euler(entry.particleRotation));
    }

    if (engine::Object* gun = gunObject.get())
        gun->set_active(entry.isWeaponEffect);
    if (engine::Text* t = title.get())
        t->set_text(entry.title);
    if (engine::Text* t = description.get())
        t->set_text(entry.description);
    if (engine::Text* t = navigationDetails.get())
        t->set_text(navigation_text(currentIndex, n));
}

}  // namespace demo
