#pragma once
// Transform helpers with the maths conventions (degrees, Euler order z, x, y).

#include "engine/math.hpp"
#include "engine/object.hpp"

namespace engine {

// World-space Euler angles of the transform's rotation, each in [0, 360).
Vector3 euler_angles(const Transform& t);
void set_euler_angles(Transform& t, Vector3 degrees);
Vector3 local_euler_angles(const Transform& t);
void set_local_euler_angles(Transform& t, Vector3 degrees);

// Turns the transform so that its forward points at `target` (its up as near `up` as
// possible). A target at the transform's own position leaves the rotation as it was.
void look_at(Transform& t, Vector3 target, Vector3 up = axis_up);
void look_at(Transform& t, const Transform& target, Vector3 up = axis_up);
// Turns the transform so that its forward is `direction` (zero keeps the rotation).
void set_forward(Transform& t, Vector3 direction, Vector3 up = axis_up);

// Rotates by Euler angles, about the transform's own axes (local) or the world's.
void rotate(Transform& t, Vector3 euler_degrees, bool world_space = false);
// Rotates about an axis by an angle in degrees.
void rotate(Transform& t, Vector3 axis, float degrees, bool world_space = false);

}  // namespace engine
