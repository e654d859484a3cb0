/*
 * Applies the angle and look maths to a Transform by reading its world or local rotation,
 * computing a new one and writing it back. Setters given non-finite angles, axes or targets leave
 * the transform untouched, and an unusable direction keeps the current rotation through
 * look_rotation_or.
 */
#include "engine/math_transform.hpp"

namespace engine {

Vector3 euler_angles(const Transform& t) {
    return engine::euler_angles(t.rotation());
}

void set_euler_angles(Transform& t, Vector3 degrees) {
    if (is_finite(degrees)) {
        t.set_rotation(euler(degrees));
    }
}

Vector3 local_euler_angles(const Transform& t) {
    return engine::euler_angles(t.local_rotation());
}

void set_local_euler_angles(Transform& t, Vector3 degrees) {
    if (is_finite(degrees)) {
        t.set_local_rotation(euler(degrees));
    }
}

void look_at(Transform& t, Vector3 target, Vector3 up) {
    if (!is_finite(target)) {
        return;
    }
    t.set_rotation(look_rotation_or(t.rotation(), target - t.position(), up));
}

void look_at(Transform& t, const Transform& target, Vector3 up) {
    look_at(t, target.position(), up);
}

void set_forward(Transform& t, Vector3 direction, Vector3 up) {
    t.set_rotation(look_rotation_or(t.rotation(), direction, up));
}

void rotate(Transform& t, Vector3 euler_degrees, bool world_space) {
    if (!is_finite(euler_degrees)) {
        return;
    }
    const Quaternion q = euler(euler_degrees);
    // Multiplying on the left turns about the world's axes, on the right about the transform's
    // own. Normalising each time keeps rounding errors from building up over many small turns.
    if (world_space) {
        t.set_rotation(normalized(q * t.rotation()));
    } else {
        t.set_local_rotation(normalized(t.local_rotation() * q));
    }
}

void rotate(Transform& t, Vector3 axis, float degrees, bool world_space) {
    if (!is_finite(axis) || !is_finite(degrees)) {
        return;
    }
    const Quaternion q = angle_axis(degrees, axis);
    if (world_space) {
        t.set_rotation(normalized(q * t.rotation()));
    } else {
        t.set_local_rotation(normalized(t.local_rotation() * q));
    }
}

}  // namespace engine
