#pragma once
// The map window's markers: the own marker follows the main camera (which follows the local
// player) while the window is open, and the other players' markers are placed from each
// ranking list the battle server sends. The battle session reaches the minimap through
// `current`.
//
// Map position of a world position (x, z): (x * Ratio - PivotX, z * Ratio - PivotY, 0) in the
// marker's parent space.

#include <cstdint>
#include <vector>

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"

namespace world {

class mapPrinter : public engine::Component {
  public:
    static engine::Ref<mapPrinter> current;

    // The own marker.
    engine::Ref<engine::RectTransform> player;
    // What the own marker tracks; the main camera's transform, taken lazily.
    engine::Ref<engine::Transform> myplayer;
    // The other players' markers, index 0 (the leader) first.
    std::vector<engine::Ref<engine::Transform>> EnemyList;
    float PivotX = 200.0f;
    float PivotY = 200.0f;
    // Map units per world unit.
    float Ratio = 0.5f;
    // The map window; the own marker moves only while it is active.
    engine::Ref<engine::Object> obj;

    void awake() override;
    void update() override;

    // Hides every other-player marker.
    void EnemyMapClear();
    // Places marker `Index` at the map position of the world position (pos.x, pos.y), which
    // carries the server's x and z, and shows it. An index outside the markers, or a position
    // that is not finite, changes nothing.
    void EnemyMapSetting(std::int32_t Index, engine::Vector2 pos);
    // Hides marker `Index` (nothing when out of range).
    void MySpot(std::int32_t Index);

    engine::Vector3 map_position(float x, float z) const;

  private:
    engine::Transform* marker(std::int32_t index) const;
};

}  // namespace world
