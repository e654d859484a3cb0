/*
 * Toggles background renderers by their distance to the local player, and clears a renderer's
 * property block once at start. BackObjectCulling looks up its renderer in start() and update()
 * reuses that reference.
 */
#include "world/weather_scenery.hpp"

#include "engine/math.hpp"
#include "world/battle_manager.hpp"
#include "world/local_player.hpp"

namespace world {

void BackObjectCulling::start() {
    mRender = get_component<engine::Renderer>();
}

void BackObjectCulling::update() {
    const BattleManager* registry = BattleManager::current.get();
    const LocalPlayer* player = registry != nullptr ? registry->myPlayer.get() : nullptr;
    engine::Renderer* renderer = mRender.get();
    // Without a player the renderer keeps its last state.
    if (player == nullptr || renderer == nullptr)
        return;
    // Squared distances: this runs on many objects every frame.
    const float d2 = engine::sqr_length(player->transform().position() - transform().position());
    // The limit is 200 * 200 = 40000, inclusive.
    renderer->set_enabled(d2 <= kVisibleDistance * kVisibleDistance);
}

void MaterialBlockSet::start() {
    if (engine::Renderer* renderer = get_component<engine::Renderer>())
        renderer->clear_property_block();
}

}  // namespace world
