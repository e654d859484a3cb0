/*
 * Keeps the enabled box colliders in a grid and finds the nearest one along a ray. Enabling,
 * disabling and changing a collider only update the records here; boxes are computed and filed by
 * sync(), which each valid cast runs before it queries the grid. One shared World holds the
 * records and the grid, tied together by the collider's id.
 */
#include "engine/physics.hpp"

#include <cmath>
#include <unordered_map>

namespace engine {

namespace {

struct Filed {
    Ref<BoxCollider> collider;
    OrientedBox box;
    // False until sync() has filed the current box; refresh() clears it again to force a new
    // filing.
    bool placed = false;
};

// The colliders taking part, filed by id in the grid.
struct World {
    std::unordered_map<std::uint32_t, Filed> colliders;
    BoxGrid grid{16.0f};
    std::uint32_t next_id = 1;
};

World& world() {
    static World w;
    return w;
}

bool same_box(const OrientedBox& a, const OrientedBox& b) {
    return a.center == b.center && a.half_extents == b.half_extents && a.rotation == b.rotation;
}

// Brings every filed box up to date with its transform.
void sync() {
    World& w = world();
    for (auto it = w.colliders.begin(); it != w.colliders.end();) {
        BoxCollider* c = it->second.collider.get();
        if (c == nullptr) {
            w.grid.remove(it->first);
            it = w.colliders.erase(it);
            continue;
        }
        // A static collider is skipped once placed, so moving its transform goes unnoticed until
        // refresh() or a new enable clears the flag.
        if (it->second.placed && c->is_static()) {
            ++it;
            continue;
        }
        const OrientedBox box = c->world_box();
        // Exact comparison is enough: an object that did not move computes the same numbers, and
        // the grid update is saved.
        if (!it->second.placed || !same_box(box, it->second.box)) {
            it->second.box = box;
            it->second.placed = true;
            w.grid.update(it->first, box.bounds());
        }
        ++it;
    }
}

}  // namespace

void BoxCollider::set_center(Vector3 c) {
    if (is_finite(c)) {
        center_ = c;
        refresh();
    }
}

void BoxCollider::set_size(Vector3 s) {
    if (is_finite(s)) {
        size_ = glm::abs(s);
        refresh();
    }
}

OrientedBox BoxCollider::world_box() const {
    const Transform& t = transform();
    // The absolute value keeps the extents positive under a mirrored scale. Size (2, 4, 2) with
    // scale (1, 0.5, -1) gives half extents (1, 1, 1).
    return OrientedBox{t.transform_point(center_), glm::abs(t.lossy_scale() * size_) * 0.5f,
                       t.rotation()};
}

void BoxCollider::set_static(bool on) {
    static_ = on;
    refresh();
}

void BoxCollider::refresh() {
    // A disabled collider has no record, and then there is nothing to mark.
    const auto it = world().colliders.find(id_);
    if (it != world().colliders.end()) {
        it->second.placed = false;
    }
}

void BoxCollider::on_enable() {
    World& w = world();
    // Id 0 means none given yet. An id is kept through later disables and enables, and the counter
    // skips 0 when it wraps.
    if (id_ == 0) {
        id_ = w.next_id++;
        if (w.next_id == 0) {
            w.next_id = 1;
        }
    }
    // Filed at the next cast, when the builder has placed it.
    w.colliders[id_] = Filed{Ref<BoxCollider>(this), OrientedBox{}, false};
}

void BoxCollider::on_disable() {
    World& w = world();
    w.colliders.erase(id_);
    w.grid.remove(id_);
}

std::optional<RaycastHit> raycast(Vector3 origin, Vector3 direction, float max_distance,
                                  std::uint32_t layer_mask) {
    // NaN needs its own test because it would pass the comparison with 0. An infinite distance is
    // accepted.
    if (!is_finite(origin) || !is_finite(direction) || std::isnan(max_distance) ||
        max_distance < 0.0f) {
        return std::nullopt;
    }
    const Vector3 dir = normalized(direction);
    if (dir == Vector3(0.0f)) {
        return std::nullopt;
    }
    sync();
    World& w = world();
    std::optional<RaycastHit> best;
    BoxCollider* best_collider = nullptr;
    w.grid.query_ray(origin, dir, max_distance, [&](std::uint32_t id) -> float {
        const auto it = w.colliders.find(id);
        if (it == w.colliders.end()) {
            return -1.0f;
        }
        BoxCollider* c = it->second.collider.get();
        if (c == nullptr) {
            return -1.0f;
        }
        const int layer = c->object().layer();
        // Layer 3 needs bit value 8 in the mask. Layers outside 0 to 31 have no bit, so the mask
        // does not filter them, and the range test keeps the shift defined.
        if (layer >= 0 && layer < 32 && (layer_mask & (1u << layer)) == 0) {
            return -1.0f;
        }
        const auto hit = ray_box(origin, dir, it->second.box, max_distance);
        if (!hit) {
            return -1.0f;
        }
        // The grid's visiting order is not relied on: the nearest hit is kept, and of equal
        // distances the first one seen.
        if (!best || hit->distance < best->distance) {
            best = RaycastHit{origin + dir * hit->distance, hit->normal, hit->distance, {}, {}, {}};
            best_collider = c;
        }
        return hit->distance;
    });
    if (best && best_collider != nullptr) {
        // References and the material name are filled in once for the winner rather than for each
        // closer candidate.
        best->collider = Ref<BoxCollider>(best_collider);
        best->object = Ref<Object>(&best_collider->object());
        best->material_name = best_collider->material_name();
    }
    return best;
}

std::size_t collider_count() {
    return world().colliders.size();
}

}  // namespace engine
