#pragma once
// Ray tests against boxes and a uniform grid over the x-z plane that finds the boxes a ray
// may meet, for the physics ray cast.

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/math.hpp"

namespace engine {

struct Aabb {
    Vector3 min{0.0f};
    Vector3 max{0.0f};
};

// A box in world space: centre, half extents along its own axes, and its rotation.
struct OrientedBox {
    Vector3 center{0.0f};
    Vector3 half_extents{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};

    Aabb bounds() const;
};

struct RayBoxHit {
    float distance = 0.0f;
    Vector3 normal{0.0f};
};

// Where a ray (unit `direction`) enters the box within [0, max_distance]. A ray that starts
// inside the box does not meet it (the box is hit only from outside). A ray running exactly
// along a face counts as inside on the box's low side and outside on its high side, so that
// of two boxes sharing a face (floor tiles side by side) only one is met there.
std::optional<RayBoxHit> ray_box(Vector3 origin, Vector3 direction, const OrientedBox& box,
                                 float max_distance);

// Entries by id in the cells of a grid over x and z. Boxes that would cover very many cells
// are kept in a separate list that every query visits.
class BoxGrid {
  public:
    explicit BoxGrid(float cell_size = 16.0f);

    void insert(std::uint32_t id, const Aabb& bounds);
    void remove(std::uint32_t id);
    void update(std::uint32_t id, const Aabb& bounds);
    void clear();
    std::size_t size() const { return entries_.size(); }

    // Visits the ids whose cells the ray crosses, in order of the cells along the ray, each
    // id once per query. `visit(id)` returns the distance of a hit (or a negative value for
    // none); the walk stops once the next cell starts beyond the nearest hit found. A visit must
    // not change the grid.
    void query_ray(Vector3 origin, Vector3 direction, float max_distance,
                   const std::function<float(std::uint32_t)>& visit);

  private:
    struct Entry {
        Aabb bounds;
        int x0 = 0, z0 = 0, x1 = 0, z1 = 0;
        bool large = false;
        std::uint32_t stamp = 0;
    };
    static std::uint64_t key(int x, int z) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
               static_cast<std::uint32_t>(z);
    }
    int cell_of(float v) const;
    void place(std::uint32_t id, Entry& e);
    void unplace(std::uint32_t id, const Entry& e);
    // Calls f(distance_at_cell_entry, x, z) for the occupied region's cells along the ray,
    // nearest first; f returns false to stop.
    void walk(Vector3 origin, Vector3 direction, float max_distance,
              const std::function<bool(float, int, int)>& f) const;

    float cell_size_;
    std::unordered_map<std::uint32_t, Entry> entries_;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells_;
    std::vector<std::uint32_t> large_;
    std::uint32_t stamp_ = 0;
    // Extent of the occupied cells, so that rays without a distance limit end.
    int min_x_ = 0, min_z_ = 0, max_x_ = -1, max_z_ = -1;
};

}  // namespace engine
