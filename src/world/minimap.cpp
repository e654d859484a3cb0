/*
 * Turns world positions into marker positions and shows or hides the markers. The own marker is
 * polled in update from the tracked transform, while the others change only when a caller passes
 * an index and a position. Both paths go through map_position, so Ratio and the pivots shift them
 * alike.
 */
#include "world/minimap.hpp"

#include <cstddef>

#include "engine/current.hpp"
#include "engine/log.hpp"
#include "engine/math_transform.hpp"
#include "engine/render.hpp"

namespace world {

engine::Ref<mapPrinter> mapPrinter::current;

void mapPrinter::awake() {
    engine::claim_current(current, this, engine::LogLevel::error, "Not Single mapPrinter");
    // Markers start hidden and appear one by one through EnemyMapSetting.
    EnemyMapClear();
}

// With the default values, world (100, 300) becomes (100 * 0.5 - 200, 300 * 0.5 - 200) = (-150,
// -50).
engine::Vector3 mapPrinter::map_position(float x, float z) const {
    return engine::Vector3(x * Ratio - PivotX, z * Ratio - PivotY, 0.0f);
}

void mapPrinter::update() {
    const engine::Object* window = obj.get();
    if (window == nullptr || !window->active_in_hierarchy())
        return;
    const engine::Transform* tracked = myplayer.get();
    if (tracked == nullptr) {
        // The frame that finds the camera only stores it; the marker moves from the next update
        // on. A lost camera is looked up again the same way.
        if (engine::Camera* cam = engine::Camera::main())
            myplayer = cam->transform();
        return;
    }
    engine::RectTransform* own = player.get();
    if (own == nullptr)
        return;
    const engine::Vector3 at = tracked->position();
    own->transform().set_local_position(map_position(at.x, at.z));
    const float yaw = engine::euler_angles(*tracked).y;
    // The heading about the world's vertical axis becomes a rotation about the map's z axis, with
    // the sign reversed.
    own->transform().set_rotation(engine::euler(0.0f, 0.0f, -yaw));
}

// A null result covers both an index out of range and an entry whose marker is unset or gone, so
// callers need one test.
engine::Transform* mapPrinter::marker(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= EnemyList.size())
        return nullptr;
    return EnemyList[static_cast<std::size_t>(index)].get();
}

void mapPrinter::EnemyMapClear() {
    for (const engine::Ref<engine::Transform>& m : EnemyList) {
        if (engine::Transform* t = m.get())
            t->object().set_active(false);
    }
}

void mapPrinter::EnemyMapSetting(std::int32_t Index, engine::Vector2 pos) {
    engine::Transform* t = marker(Index);
    const engine::Vector3 at = map_position(pos.x, pos.y);
    if (t == nullptr || !engine::is_finite(at))
        return;
    t->set_local_position(at);
    t->object().set_active(true);
}

void mapPrinter::MySpot(std::int32_t Index) {
    if (engine::Transform* t = marker(Index))
        t->object().set_active(false);
}

}  // namespace world
