#pragma once
// Vector, quaternion and colour maths with the conventions the game was written against:
// a left-handed space with x to the right, y up and z forward; angles in degrees; Euler
// angles applied z first, then x, then y (roll, pitch, yaw), read back in [0, 360).
//
// GLM does the arithmetic; these helpers fix the conventions (clamped interpolation, the
// small-length cutoff of normalisation, angles that never take acos of a value past 1).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "engine/types.hpp"

namespace engine {

// Axes of the space (left-handed, y up).
inline constexpr Vector3 axis_right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 axis_up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 axis_forward{0.0f, 0.0f, 1.0f};

inline constexpr float deg_to_rad = 0.017453292519943295f;
inline constexpr float rad_to_deg = 57.29577951308232f;
// Lengths at or below this count as zero when normalising.
inline constexpr float normalize_epsilon = 1e-5f;
// A quaternion whose squared length is this close to 1 counts as unit length (a few units in
// the last place of a float: what a normalisation leaves behind).
inline constexpr float unit_length_tolerance = 1e-6f;

Quaternion identity_rotation();

// --- scalars ---------------------------------------------------------------------------
float clamp(float value, float low, float high);
int clamp(int value, int low, int high);
float clamp01(float value);
// value - floor(value / length) * length, kept inside [0, length].
float repeat(float value, float length);
// a + (b - a) * t with t clamped to [0, 1].
float lerp(float a, float b, float t);
float lerp_unclamped(float a, float b, float t);
// Where value lies between a and b, clamped to [0, 1]; 0 when a equals b.
float inverse_lerp(float a, float b, float value);
float move_towards(float current, float target, float max_delta);
// The shortest signed difference target - current, in (-180, 180].
float delta_angle(float current, float target);
bool is_finite(float v);
bool is_finite(Vector2 v);
bool is_finite(Vector3 v);
bool is_finite(const Quaternion& q);

// --- vectors ---------------------------------------------------------------------------
// The small ones are inline: units call them several times each per frame.
inline float length(Vector2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
inline float length(Vector3 v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
inline float sqr_length(Vector2 v) {
    return v.x * v.x + v.y * v.y;
}
inline float sqr_length(Vector3 v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}
inline float distance(Vector2 a, Vector2 b) {
    return length(a - b);
}
inline float distance(Vector3 a, Vector3 b) {
    return length(a - b);
}
inline float dot(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}
inline float dot(Vector3 a, Vector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vector3 cross(Vector3 a, Vector3 b);
// Unit length, or the zero vector when the length is at most normalize_epsilon.
Vector2 normalized(Vector2 v);
Vector3 normalized(Vector3 v);
// Lengths above max_length are scaled down to it.
Vector2 clamp_length(Vector2 v, float max_length);
Vector3 clamp_length(Vector3 v, float max_length);
Vector2 lerp(Vector2 a, Vector2 b, float t);
Vector3 lerp(Vector3 a, Vector3 b, float t);
Vector3 lerp_unclamped(Vector3 a, Vector3 b, float t);
// A step of at most max_delta from current towards target, landing on it exactly.
Vector2 move_towards(Vector2 current, Vector2 target, float max_delta);
Vector3 move_towards(Vector3 current, Vector3 target, float max_delta);
// Unsigned angle in degrees between two directions (0 when either is near zero).
float angle(Vector2 from, Vector2 to);
float angle(Vector3 from, Vector3 to);
// Signed angle about `axis` (positive is clockwise looking down the axis, as a left-handed
// space turns).
float signed_angle(Vector3 from, Vector3 to, Vector3 axis);
Vector3 project_on_plane(Vector3 v, Vector3 plane_normal);
// x and z kept, y set to 0.
inline Vector3 horizontal(Vector3 v) {
    return Vector3(v.x, 0.0f, v.z);
}

// --- quaternions -----------------------------------------------------------------------
// Rotation from Euler angles in degrees: z about forward, then x about right, then y about up.
Quaternion euler(float x, float y, float z);
Quaternion euler(Vector3 degrees);
// The Euler angles of a rotation, each in [0, 360). At pitch ±90 the roll reads 0.
Vector3 euler_angles(const Quaternion& q);
Quaternion angle_axis(float degrees, Vector3 axis);
// The rotation whose forward is `forward` and whose up is as near `up` as possible. A zero
// or non-finite forward gives the identity; a forward parallel to `up` turns from the
// forward axis by the shortest arc.
Quaternion look_rotation(Vector3 forward, Vector3 up = axis_up);
// As look_rotation, but a zero or non-finite forward keeps `current`.
Quaternion look_rotation_or(const Quaternion& current, Vector3 forward, Vector3 up = axis_up);
Quaternion from_to_rotation(Vector3 from, Vector3 to);
// Spherical interpolation along the shorter arc, t clamped to [0, 1].
Quaternion slerp(const Quaternion& a, const Quaternion& b, float t);
// Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
Quaternion lerp(const Quaternion& a, const Quaternion& b, float t);
// Angle in degrees between two rotations: 2·acos(|dot|) with the dot clamped to 1.
float angle(const Quaternion& a, const Quaternion& b);
// angle(a, b) > degrees, without the arc cosine: the angle grows as |dot| falls. Inline, so
// that the cosine of a constant threshold is worked out when compiling.
inline bool angle_exceeds(const Quaternion& a, const Quaternion& b, float degrees) {
    if (degrees < 0.0f)
        return true;
    const float d = std::fabs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z);
    if (d > 1.0f - 1e-6f)
        return false;  // angle() reads 0 there
    // 2·acos(d)·rad_to_deg > degrees  <=>  d < cos(degrees / 2 in radians)
    return d < std::cos(degrees * 0.5f * deg_to_rad);
}
Quaternion rotate_towards(const Quaternion& from, const Quaternion& to, float max_degrees);
Quaternion inverse(const Quaternion& q);
// Unit length; a quaternion of about zero length (or a non-finite one) gives the identity.
// Inline: every transform's rotation goes through it.
inline Quaternion normalized(const Quaternion& q) {
    const float sq = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    // Unit length within float rounding already (the result of an earlier normalisation):
    // dividing by its length would change no component by more than its last bits.
    if (std::fabs(sq - 1.0f) <= unit_length_tolerance)
        return q;
    const float len = std::sqrt(sq);
    if (!(len > 1e-12f) || !std::isfinite(len))
        return Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    return Quaternion(q.w / len, q.x / len, q.y / len, q.z / len);
}
float dot(const Quaternion& a, const Quaternion& b);
Vector3 rotate(const Quaternion& q, Vector3 v);

// --- colours ---------------------------------------------------------------------------
// Channel-wise interpolation of all four channels, t clamped to [0, 1].
Color lerp(const Color& a, const Color& b, float t);

// --- animation curves ------------------------------------------------------------------
// One key of a curve: the tangents are slopes (value per unit of time) on either side. An
// infinite tangent holds the key's value until the next key (a step).
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float in_tangent = 0.0f;
    float out_tangent = 0.0f;
};

// A curve of keys sorted by time, evaluated by cubic Hermite pieces; before the first key
// it reads the first value and after the last key the last value. An empty curve reads 0.
class AnimationCurve {
  public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve linear(float t0, float v0, float t1, float v1);
    // From (t0, v0) to (t1, v1) with flat tangents at both ends.
    static AnimationCurve ease_in_out(float t0, float v0, float t1, float v1);
    static AnimationCurve constant(float t0, float t1, float value);

    float evaluate(float time) const;

    // Keeps the keys sorted; a non-finite time or value is dropped. Returns the key's index,
    // or -1 when it was dropped.
    int add_key(const Keyframe& key);
    // A key whose tangents are set smooth from its neighbours (see smooth_tangents).
    int add_key(float time, float value);
    void clear() { keys_.clear(); }
    // Each key's tangents become the slope to its neighbours: linear pieces.
    void set_linear_tangents();
    // Each key's tangents become the slope between its two neighbours (flat at the ends).
    void set_smooth_tangents();

    const std::vector<Keyframe>& keys() const { return keys_; }
    std::size_t size() const { return keys_.size(); }

  private:
    void sort_keys();
    std::vector<Keyframe> keys_;
};

}  // namespace engine
