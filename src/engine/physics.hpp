#pragma once
// Box colliders and the physics ray cast.
//
// A BoxCollider is a box of `size` around `center`, both in its object's local space; in
// the world it follows the transform's position, rotation and scale (rotated boxes are
// tested exactly). Only enabled colliders on objects active in the hierarchy take part.
//
// raycast() sees the colliders as they stand at the moment of the call (a moved transform
// counts at once), except static colliders (see set_static), which are filed once. Boxes
// are filed in a grid over x and z, so a cast only tests the boxes near its path; every
// cast compares each non-static collider with its transform, so maps with many thousands
// of floor tiles should mark them static.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/physics_geometry.hpp"

namespace engine {

class BoxCollider : public Component {
  public:
    Vector3 center() const { return center_; }
    Vector3 size() const { return size_; }
    // Non-finite values are ignored; negative sizes count by their magnitude.
    void set_center(Vector3 c);
    void set_size(Vector3 s);
    // The physic material's name ("Sand", "Metal", ...); empty for none.
    const std::string& material_name() const { return material_; }
    void set_material_name(std::string_view name) { material_ = std::string(name); }

    // The box in world space now.
    OrientedBox world_box() const;

    // A static collider (floor tiles, walls) is filed once, at the first cast after it is
    // enabled, and not compared with its transform again: casts stay cheap however many
    // there are. Call refresh() after moving one. Colliders are not static by default.
    bool is_static() const { return static_; }
    void set_static(bool on);
    // Files the collider anew at the next cast.
    void refresh();

    void on_enable() override;
    void on_disable() override;

  private:
    Vector3 center_{0.0f};
    Vector3 size_{1.0f};
    std::string material_;
    std::uint32_t id_ = 0;
    bool static_ = false;
};

struct RaycastHit {
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    float distance = 0.0f;
    Ref<BoxCollider> collider;
    Ref<Object> object;
    // The hit collider's physic material name (empty for none).
    std::string material_name;

    Transform* transform() const { return object ? &object->transform() : nullptr; }
};

inline constexpr float infinite_distance = std::numeric_limits<float>::infinity();
inline constexpr std::uint32_t all_layers = 0xffffffffu;

// The nearest collider that a ray from `origin` along `direction` meets within
// `max_distance`. The direction need not be unit length. A zero or non-finite direction, a
// non-finite origin, or a NaN or negative distance is a miss. A ray that starts inside a
// box does not hit that box. `layer_mask` selects object layers (bit n for layer n).
std::optional<RaycastHit> raycast(Vector3 origin, Vector3 direction,
                                  float max_distance = infinite_distance,
                                  std::uint32_t layer_mask = all_layers);

// Colliders taking part now (for tests and diagnostics).
std::size_t collider_count();

}  // namespace engine
