#include "world/play_zone.hpp"

#include <algorithm>

#include "engine/math.hpp"
#include "engine/time.hpp"
#include "world/battle_manager.hpp"
#include "world/local_player.hpp"

namespace world {

engine::Slot<std::optional<std::int32_t>()>& countdown_remaining() {
    static engine::Slot<std::optional<std::int32_t>()> slot;
    return slot;
}

void MagField::update() {
    const float dt = engine::time().delta_time();
    Outtimer += dt;
    if (Outtimer >= kCheckSeconds) {
        check_player();
        Outtimer = 0.0f;
    }
    follow_countdown();
    const float t = engine::clamp01(dt * kApproachPerSecond);
    const engine::Vector3 s = transform().local_scale();
    transform().set_local_scale(engine::Vector3(engine::lerp(s.x, Magsize, t),
                                                engine::lerp(s.y, Magsize, t),
                                                engine::lerp(s.z, Magsize, t)));
}

bool MagField::is_outside(engine::Vector3 position) const {
    return engine::distance(position, transform().position()) > transform().local_scale().x * 0.5f;
}

void MagField::check_player() {
    const BattleManager* registry = BattleManager::current.get();
    LocalPlayer* player = registry != nullptr ? registry->myPlayer.get() : nullptr;
    if (player == nullptr || !is_outside(player->transform().position()))
        return;
    player->IsOutField = true;
}

void MagField::follow_countdown() {
    const std::optional<std::int32_t> remaining = countdown_remaining()();
    // A whole number of minutes left (C++'s remainder keeps the sign of the count, which
    // runs on below zero once the world has ended). Past the end the zone stays at size 0:
    // a negative size would turn the circle inside out.
    if (remaining && *remaining != 0 && *remaining % 60 == 0)
        Magsize = std::max(0.0f, static_cast<float>(*remaining) * kSizePerSecond);
}

void MagStartger::start() {
    invoke("Act", kDelaySeconds, [this] { Act(); });
}

void MagStartger::Act() {
    if (engine::Object* zone = mag.get())
        zone->set_active(true);
}

}  // namespace world
