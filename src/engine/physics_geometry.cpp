/*
 * Tests rays against rotated boxes and keeps a grid over x and z so that a ray query tries few of
 * them. ray_box turns the ray into the box's own frame and cuts it against three pairs of planes.
 * BoxGrid files each id under the cells its bounds cover, or in large_ when there are too many or
 * they lie too far out. query_ray visits large_ first, then follows walk from cell to cell and
 * ends once cells begin beyond the nearest hit. The ranges stored in an Entry must stay as place
 * left them until unplace has used them.
 */
#include "engine/physics_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace engine {

namespace {

constexpr float infinity = std::numeric_limits<float>::infinity();
// Cells are indexed within this range, so that far-away boxes cannot overflow an index.
constexpr float max_cell_index = 1.0e6f;
// A box covering more cells than this is tested by every query instead of being filed.
constexpr long long max_cells_per_box = 1024;

bool finite_box(const Aabb& b) {
    return is_finite(b.min) && is_finite(b.max);
}

}  // namespace

// Each world axis adds up the absolute share of the three rotated half extents. Half extents (2,
// 1, 1) turned 90 degrees about y give about (1, 1, 2).
Aabb OrientedBox::bounds() const {
    // Half extents of the rotated box along the world axes.
    const glm::mat3 m = glm::mat3_cast(rotation);
    Vector3 e(0.0f);
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) {
            e[row] += std::fabs(m[col][row]) * half_extents[col];
        }
    }
    return Aabb{center - e, center + e};
}

std::optional<RayBoxHit> ray_box(Vector3 origin, Vector3 direction, const OrientedBox& box,
                                 float max_distance) {
    // Turning the ray into the box's frame makes the box axis-aligned there. Rotation keeps
    // lengths, so distances found in that frame hold in the world too.
    const Quaternion inv = glm::inverse(box.rotation);
    const Vector3 o = inv * (origin - box.center);
    const Vector3 d = inv * direction;
    // A negative half extent would swap the low and high planes, and the parallel test below would
    // then reject each point.
    const Vector3 h = glm::abs(box.half_extents);
    // The ray is inside the box between the latest entry and the earliest exit over the three
    // axes. From (-5, 0, 0) along +x with half extents of 1, the x planes give 4 and 6 and the
    // other axes are parallel and inside, so the hit is at 4 with normal (-1, 0, 0).
    float t_enter = -infinity;
    float t_exit = infinity;
    int axis = -1;
    float sign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            // Parallel to this slab: inside is [min, max), so that a ray along the face
            // two boxes share belongs to one of them only.
            if (o[i] < -h[i] || o[i] >= h[i]) {
                return std::nullopt;
            }
            continue;
        }
        float t1 = (-h[i] - o[i]) / d[i];
        float t2 = (h[i] - o[i]) / d[i];
        if (t1 > t2) {
            std::swap(t1, t2);
        }
        // The axis entered last is the face that is hit, and its normal points against the ray. On
        // a tie the earlier axis keeps the hit.
        if (t1 > t_enter) {
            t_enter = t1;
            axis = i;
            sign = d[i] > 0.0f ? -1.0f : 1.0f;
        }
        t_exit = std::min(t_exit, t2);
        if (t_enter > t_exit) {
            return std::nullopt;
        }
    }
    // A box wholly behind the origin also has a negative entry and is dropped here. An entry at
    // exactly 0 still counts as a hit.
    if (axis < 0 || t_enter < 0.0f || t_enter > max_distance) {
        return std::nullopt;  // no direction, starts inside, or beyond reach
    }
    Vector3 n(0.0f);
    n[axis] = sign;
    return RayBoxHit{t_enter, box.rotation * n};
}

// --- the grid --------------------------------------------------------------------------

BoxGrid::BoxGrid(float cell_size) : cell_size_(cell_size > 0.0f ? cell_size : 16.0f) {}

// Floor, not truncation, keeps cells equally wide across zero: with cells of 16, -0.5 falls in
// cell -1, 15.9 in 0 and 16 in 1. The clamp comes before the cast because converting a float
// outside int's range is undefined.
int BoxGrid::cell_of(float v) const {
    const float c = std::floor(v / cell_size_);
    return static_cast<int>(clamp(c, -max_cell_index, max_cell_index));
}

void BoxGrid::place(std::uint32_t id, Entry& e) {
    e.large = false;
    if (!finite_box(e.bounds)) {
        e.x0 = 0;
        e.x1 = -1;  // no cell: a box at no finite place is never met
        return;
    }
    e.x0 = cell_of(e.bounds.min.x);
    e.x1 = cell_of(e.bounds.max.x);
    e.z0 = cell_of(e.bounds.min.z);
    e.z1 = cell_of(e.bounds.max.z);
    // Counted in 64 bits, since two spans of about two million cells multiply to more than an int
    // holds. With cells of 16, bounds from 0 to 512 on both axes cover 33 by 33 cells, 1089 in
    // all, and so go to large_.
    const long long count =
        (static_cast<long long>(e.x1) - e.x0 + 1) * (static_cast<long long>(e.z1) - e.z0 + 1);
    // An index at the limit may have been clamped and then no longer tells where the box is.
    const auto at_limit = [](int c) { return std::abs(c) >= static_cast<int>(max_cell_index); };
    if (count > max_cells_per_box || at_limit(e.x0) || at_limit(e.x1) || at_limit(e.z0) ||
        at_limit(e.z1)) {
        // Too big, or too far out to file: every query tests it.
        e.large = true;
        large_.push_back(id);
        return;
    }
    for (int x = e.x0; x <= e.x1; ++x) {
        for (int z = e.z0; z <= e.z1; ++z) {
            cells_[key(x, z)].push_back(id);
        }
    }
    // A maximum below the minimum marks an empty extent. The extent grows here and is reset by
    // clear(); removing boxes does not shrink it.
    if (max_x_ < min_x_) {
        min_x_ = e.x0;
        max_x_ = e.x1;
        min_z_ = e.z0;
        max_z_ = e.z1;
    } else {
        min_x_ = std::min(min_x_, e.x0);
        max_x_ = std::max(max_x_, e.x1);
        min_z_ = std::min(min_z_, e.z0);
        max_z_ = std::max(max_z_, e.z1);
    }
}

// Works from the cell range and large flag stored by place, not from the bounds, so it must run
// before place overwrites them. A non-finite box has an empty x range and nothing to take out.
void BoxGrid::unplace(std::uint32_t id, const Entry& e) {
    if (e.large) {
        large_.erase(std::remove(large_.begin(), large_.end(), id), large_.end());
        return;
    }
    for (int x = e.x0; x <= e.x1; ++x) {
        for (int z = e.z0; z <= e.z1; ++z) {
            const auto it = cells_.find(key(x, z));
            if (it == cells_.end()) {
                continue;
            }
            auto& ids = it->second;
            ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
            if (ids.empty()) {
                cells_.erase(it);
            }
        }
    }
}

void BoxGrid::insert(std::uint32_t id, const Aabb& bounds) {
    // Without this, inserting an id that is already filed would leave it in its old cells as well.
    remove(id);
    Entry& e = entries_[id];
    e.bounds = bounds;
    place(id, e);
}

void BoxGrid::remove(std::uint32_t id) {
    const auto it = entries_.find(id);
    if (it == entries_.end()) {
        return;
    }
    unplace(id, it->second);
    entries_.erase(it);
}

void BoxGrid::update(std::uint32_t id, const Aabb& bounds) {
    const auto it = entries_.find(id);
    if (it == entries_.end()) {
        insert(id, bounds);
        return;
    }
    Entry& e = it->second;
    // Large boxes take the long way, since their cell ranges are not what they are filed under.
    if (finite_box(bounds) && finite_box(e.bounds) && !e.large) {
        // Same cells: only the bounds change.
        if (cell_of(bounds.min.x) == e.x0 && cell_of(bounds.max.x) == e.x1 &&
            cell_of(bounds.min.z) == e.z0 && cell_of(bounds.max.z) == e.z1) {
            e.bounds = bounds;
            return;
        }
    }
    unplace(id, e);
    e.bounds = bounds;
    place(id, e);
}

void BoxGrid::clear() {
    entries_.clear();
    cells_.clear();
    large_.clear();
    min_x_ = min_z_ = 0;
    max_x_ = max_z_ = -1;
}

void BoxGrid::walk(Vector3 origin, Vector3 direction, float max_distance,
                   const std::function<bool(float, int, int)>& f) const {
    if (max_x_ < min_x_) {
        return;  // nothing filed
    }
    // The high edges use the index plus one because a cell reaches from its index to the next,
    // times the cell size.
    const float lo_x = static_cast<float>(min_x_) * cell_size_;
    const float hi_x = static_cast<float>(max_x_ + 1) * cell_size_;
    const float lo_z = static_cast<float>(min_z_) * cell_size_;
    const float hi_z = static_cast<float>(max_z_ + 1) * cell_size_;
    const float dx = direction.x;
    const float dz = direction.z;
    if (std::fabs(dx) < 1e-9f && std::fabs(dz) < 1e-9f) {
        // A vertical ray stays in one cell.
        const int x = cell_of(origin.x);
        const int z = cell_of(origin.z);
        if (x >= min_x_ && x <= max_x_ && z >= min_z_ && z <= max_z_) {
            f(0.0f, x, z);
        }
        return;
    }
    // Clip the ray to the occupied region in the x-z plane.
    float t0 = 0.0f;
    float t1 = max_distance;
    const auto clip = [&](float o, float d, float lo, float hi) {
        if (std::fabs(d) < 1e-9f) {
            return o >= lo && o <= hi;
        }
        float a = (lo - o) / d;
        float b = (hi - o) / d;
        if (a > b) {
            std::swap(a, b);
        }
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        return t0 <= t1;
    };
    if (!clip(origin.x, dx, lo_x, hi_x) || !clip(origin.z, dz, lo_z, hi_z)) {
        return;
    }
    const float sx = origin.x + dx * t0;
    const float sz = origin.z + dz * t0;
    // The entry point can lie on the region's far edge: with cells 0 to 3 of size 16, a ray coming
    // in at x = 64 computes cell 4 and is put back into 3.
    int x = std::clamp(cell_of(sx), min_x_, max_x_);
    int z = std::clamp(cell_of(sz), min_z_, max_z_);
    const int step_x = dx > 0.0f ? 1 : -1;
    const int step_z = dz > 0.0f ? 1 : -1;
    // Crossings are measured from the ray's origin, so they compare directly with t0 and t1. From
    // x = 4 in cell 0 with dx = 0.5, the first crossing is at (16 - 4) / 0.5 = 24 and the next 32
    // later.
    const auto first_cross = [&](int cell, int step, float o, float d) {
        if (std::fabs(d) < 1e-9f) {
            return infinity;
        }
        const float boundary = static_cast<float>(step > 0 ? cell + 1 : cell) * cell_size_;
        return (boundary - o) / d;
    };
    float next_x = first_cross(x, step_x, origin.x, dx);
    float next_z = first_cross(z, step_z, origin.z, dz);
    const float delta_x = std::fabs(dx) < 1e-9f ? infinity : cell_size_ / std::fabs(dx);
    const float delta_z = std::fabs(dz) < 1e-9f ? infinity : cell_size_ / std::fabs(dz);
    float t = t0;
    // Each step moves one cell in a fixed direction, so a path through the region has fewer cells
    // than its width plus its depth. The bound ends the loop whatever rounding does.
    const long long limit = (static_cast<long long>(max_x_) - min_x_ + 1) +
                            (static_cast<long long>(max_z_) - min_z_ + 1) + 2;
    for (long long n = 0; n < limit; ++n) {
        if (!f(t, x, z)) {
            return;
        }
        if (next_x < next_z) {
            t = next_x;
            next_x += delta_x;
            x += step_x;
        } else {
            t = next_z;
            next_z += delta_z;
            z += step_z;
        }
        if (t > t1 || x < min_x_ || x > max_x_ || z < min_z_ || z > max_z_) {
            return;
        }
    }
}

void BoxGrid::query_ray(Vector3 origin, Vector3 direction, float max_distance,
                        const std::function<float(std::uint32_t)>& visit) {
    // Raising the stamp makes all entries unvisited without touching them. When it wraps to 0, old
    // marks could match again, so they are cleared and counting resumes at 1; 0 stays the mark of
    // a new entry.
    if (++stamp_ == 0) {
        for (auto& [id, e] : entries_) {
            e.stamp = 0;
        }
        stamp_ = 1;
    }
    float best = infinity;
    const auto consider = [&](std::uint32_t id) {
        const auto it = entries_.find(id);
        if (it == entries_.end() || it->second.stamp == stamp_) {
            return;
        }
        it->second.stamp = stamp_;
        const float d = visit(id);
        if (d >= 0.0f && d < best) {
            best = d;
        }
    };
    // A visit only reads: the lists stay as they are during the query.
    for (const std::uint32_t id : large_) {
        consider(id);
    }
    walk(origin, direction, max_distance, [&](float t, int x, int z) {
        // A box spans several cells, so a hit found from one cell may lie farther along. The walk
        // goes on until a cell starts beyond it, as a nearer box may be filed in between.
        if (t > best) {
            return false;
        }
        const auto it = cells_.find(key(x, z));
        if (it != cells_.end()) {
            for (const std::uint32_t id : it->second) {
                consider(id);
            }
        }
        return true;
    });
}

}  // namespace engine
