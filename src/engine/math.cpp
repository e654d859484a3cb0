/*
 * Implements the engine's maths on GLM: scalar and vector helpers, rotations, colour blending and
 * keyframe curves. The two- and three-dimensional overloads of normalising, length clamping,
 * stepping and angles forward to shared templates, so both sizes treat edge cases alike. Rotation
 * builders return the identity or a given rotation when a direction is too short to use. The free
 * functions hold no state; AnimationCurve keeps a key list that must stay sorted with distinct
 * times, because the tangent setters and evaluate divide by the gap between neighbouring keys.
 */
#include "engine/math.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Degrees brought into [0, 360); rounding that would land on 360 reads 0.
float wrap_degrees(float d) {
    // fmod keeps the sign of its input, so -30 stays -30 here and becomes 330 below, while 725
    // becomes 5.
    float w = std::fmod(d, 360.0f);
    if (w < 0.0f) {
        w += 360.0f;
    }
    if (w >= 360.0f) {
        w -= 360.0f;
    }
    return w == 0.0f ? 0.0f : w;  // no negative zero
}

// Below `low` gives low, else above `high` gives high (so an inverted range favours low).
template <class T>
T clamp_between(T value, T low, T high) {
    if (value < low) {
        return low;
    }
    if (value > high) {
        return high;
    }
    return value;
}

template <class V>
V normalized_vector(V v) {
    const float len = std::sqrt(glm::dot(v, v));
    // The negated comparison also catches a NaN length. Components whose squares overflow give an
    // infinite length and so the zero vector too.
    if (!(len > normalize_epsilon) || !std::isfinite(len)) {
        return V(0.0f);
    }
    return v / len;
}

template <class V>
V clamp_vector_length(V v, float max_length) {
    const float sq = glm::dot(v, v);
    if (sq > max_length * max_length && sq > 0.0f) {
        return v / std::sqrt(sq) * max_length;
    }
    return v;
}

template <class V>
V move_vector_towards(V current, V target, float max_delta) {
    const V diff = target - current;
    const float dist = std::sqrt(glm::dot(diff, diff));
    // The zero test keeps diff / dist from dividing by zero. A negative max_delta does not snap to
    // a distant target but moves away from it.
    if (dist == 0.0f || (max_delta >= 0.0f && dist <= max_delta)) {
        return target;
    }
    return current + diff / dist * max_delta;
}

template <class V>
float vector_angle(V from, V to) {
    const float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (!(denom >= 1e-15f)) {
        return 0.0f;
    }
    return std::acos(clamp_between(glm::dot(from, to) / denom, -1.0f, 1.0f)) * rad_to_deg;
}

// t may lie outside 0 to 1 and then carries on along the arc: slerp clamps it first,
// rotate_towards only caps it at 1.
Quaternion slerp_unclamped(const Quaternion& a, const Quaternion& b, float t) {
    Quaternion to = b;
    float cos_theta = glm::dot(a, b);
    // q and -q are the same rotation. A negative dot means the blend would take the long way
    // round, so one end is negated.
    if (cos_theta < 0.0f) {
        to = -b;
        cos_theta = -cos_theta;
    }
    if (cos_theta > 0.9995f) {
        // Nearly the same rotation: a normalised straight blend avoids dividing by sin(0).
        return glm::normalize(Quaternion(a.w + (to.w - a.w) * t, a.x + (to.x - a.x) * t,
                                         a.y + (to.y - a.y) * t, a.z + (to.z - a.z) * t));
    }
    // theta is half the turn between the rotations. For two that are 120 degrees apart it is 60,
    // and at t 0.5 both weights are sin 30 / sin 60, about 0.577.
    const float theta = std::acos(std::min(cos_theta, 1.0f));
    const float sin_theta = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / sin_theta;
    const float wb = std::sin(t * theta) / sin_theta;
    return glm::normalize(Quaternion(a.w * wa + to.w * wb, a.x * wa + to.x * wb,
                                     a.y * wa + to.y * wb, a.z * wa + to.z * wb));
}

}  // namespace

Quaternion identity_rotation() {
    return Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
}

// --- scalars ---------------------------------------------------------------------------

float clamp(float value, float low, float high) {
    return clamp_between(value, low, high);
}

int clamp(int value, int low, int high) {
    return clamp_between(value, low, high);
}

float clamp01(float value) {
    return clamp(value, 0.0f, 1.0f);
}

float repeat(float value, float length) {
    if (!(length > 0.0f) || !std::isfinite(length) || !std::isfinite(value)) {
        return 0.0f;
    }
    // floor rounds down for negative values too, so repeat(-30, 360) is -30 + 360 = 330. The clamp
    // absorbs rounding at the ends, where length itself can be returned.
    return clamp(value - std::floor(value / length) * length, 0.0f, length);
}

float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}

float lerp_unclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

float inverse_lerp(float a, float b, float value) {
    if (a == b) {
        return 0.0f;
    }
    return clamp01((value - a) / (b - a));
}

float move_towards(float current, float target, float max_delta) {
    if (std::fabs(target - current) <= max_delta) {
        return target;
    }
    return current + (target > current ? max_delta : -max_delta);
}

float delta_angle(float current, float target) {
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, which becomes -20.
    // Exactly 180 stays positive.
    float d = repeat(target - current, 360.0f);
    if (d > 180.0f) {
        d -= 360.0f;
    }
    return d;
}

bool is_finite(float v) {
    return std::isfinite(v);
}
bool is_finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
bool is_finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool is_finite(const Quaternion& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// --- vectors ---------------------------------------------------------------------------

Vector3 cross(Vector3 a, Vector3 b) {
    return glm::cross(a, b);
}

Vector2 normalized(Vector2 v) {
    return normalized_vector(v);
}

Vector3 normalized(Vector3 v) {
    return normalized_vector(v);
}

Vector2 clamp_length(Vector2 v, float max_length) {
    return clamp_vector_length(v, max_length);
}

Vector3 clamp_length(Vector3 v, float max_length) {
    return clamp_vector_length(v, max_length);
}

Vector2 lerp(Vector2 a, Vector2 b, float t) {
    return a + (b - a) * clamp01(t);
}
Vector3 lerp(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * clamp01(t);
}
Vector3 lerp_unclamped(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * t;
}

Vector2 move_towards(Vector2 current, Vector2 target, float max_delta) {
    return move_vector_towards(current, target, max_delta);
}

Vector3 move_towards(Vector3 current, Vector3 target, float max_delta) {
    return move_vector_towards(current, target, max_delta);
}

float angle(Vector2 from, Vector2 to) {
    return vector_angle(from, to);
}

float angle(Vector3 from, Vector3 to) {
    return vector_angle(from, to);
}

float signed_angle(Vector3 from, Vector3 to, Vector3 axis) {
    const float unsigned_angle = angle(from, to);
    // The cross product points along or against the axis depending on the direction of the turn:
    // forward to right about up gives +90. A zero product counts as positive.
    return dot(axis, cross(from, to)) < 0.0f ? -unsigned_angle : unsigned_angle;
}

Vector3 project_on_plane(Vector3 v, Vector3 plane_normal) {
    const float sq = sqr_length(plane_normal);
    if (sq < std::numeric_limits<float>::epsilon()) {
        return v;
    }
    return v - plane_normal * (dot(v, plane_normal) / sq);
}

// --- quaternions -----------------------------------------------------------------------

Quaternion angle_axis(float degrees, Vector3 axis) {
    const Vector3 n = normalized(axis);
    if (n == Vector3(0.0f)) {
        return identity_rotation();
    }
    const float half = degrees * deg_to_rad * 0.5f;
    const float s = std::sin(half);
    return Quaternion(std::cos(half), n.x * s, n.y * s, n.z * s);
}

Quaternion euler(float x, float y, float z) {
    // Quaternion products act from right to left, so the rightmost factor turns first.
    // euler_angles assumes this same order when it reads the angles back.
    return angle_axis(y, axis_up) * angle_axis(x, axis_right) * angle_axis(z, axis_forward);
}

Quaternion euler(Vector3 degrees) {
    return euler(degrees.x, degrees.y, degrees.z);
}

Vector3 euler_angles(const Quaternion& q_in) {
    const Quaternion q = normalized(q_in);
    // Columns of the rotation matrix R = Ry·Rx·Rz.
    const Vector3 f = q * axis_forward;
    const Vector3 r = q * axis_right;
    const Vector3 u = q * axis_up;
    // Forward works out as (sin y cos x, -sin x, cos y cos x), so pitch comes from its y and yaw
    // from its x and z. Roll comes from the heights of right and up, cos x sin z and cos x cos z.
    const float sin_x = clamp(-f.y, -1.0f, 1.0f);
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // Beyond this limit, within about 0.26 degrees of vertical, cos x is so small that rounding
    // would dominate the atan2 arguments for yaw and roll.
    if (std::fabs(sin_x) < 0.99999f) {
        x = std::asin(sin_x);
        y = std::atan2(f.x, f.z);
        z = std::atan2(r.y, u.y);
    } else {
        // Looking straight up or down: yaw and roll turn about one axis; roll reads 0.
        x = sin_x > 0.0f ? glm::half_pi<float>() : -glm::half_pi<float>();
        // Yaw takes up the whole remaining turn: euler(90, 50, 20) reads back as (90, 30, 0),
        // which is the same rotation.
        y = std::atan2(-r.z, r.x);
        z = 0.0f;
    }
    return Vector3(wrap_degrees(x * rad_to_deg), wrap_degrees(y * rad_to_deg),
                   wrap_degrees(z * rad_to_deg));
}

Quaternion from_to_rotation(Vector3 from, Vector3 to) {
    const Vector3 a = normalized(from);
    const Vector3 b = normalized(to);
    if (a == Vector3(0.0f) || b == Vector3(0.0f)) {
        return identity_rotation();
    }
    const float d = dot(a, b);
    if (d > 1.0f - 1e-6f) {
        return identity_rotation();
    }
    // For opposite directions the cross product vanishes, and any axis perpendicular to a gives a
    // valid half turn. Up supplies one unless a runs along up itself, and then right does.
    if (d < -1.0f + 1e-6f) {
        Vector3 axis = cross(a, axis_up);
        if (sqr_length(axis) < 1e-6f) {
            axis = cross(a, axis_right);
        }
        return angle_axis(180.0f, axis);
    }
    const Vector3 c = cross(a, b);
    // s is twice the cosine of half the angle, so w is s / 2, and the cross product divided by s
    // has the sine of half the angle as its length. At right angles d is 0, s about 1.414 and w
    // about 0.707.
    const float s = std::sqrt((1.0f + d) * 2.0f);
    return glm::normalize(Quaternion(s * 0.5f, c.x / s, c.y / s, c.z / s));
}

Quaternion look_rotation(Vector3 forward, Vector3 up) {
    return look_rotation_or(identity_rotation(), forward, up);
}

namespace {

// look_rotation for a level forward (y 0) and the world's up: a turn about the vertical
// axis. Its half-angle quaternion is (1 + cos, 0, sin, 0) scaled to unit length, which for an
// unnormalised (x, z) of length len is (len + z, 0, x, 0); facing backwards, where len + z
// loses its precision, the same rotation reads (x, 0, len - z, 0) (scaled by (len - z) / x).
// Both keep the sign the general form gives (w >= 0 facing forwards, y >= 0 facing back).
Quaternion level_look_rotation(const Quaternion& current, float x, float z) {
    const float len = std::sqrt(x * x + z * z);
    if (!(len > normalize_epsilon) || !std::isfinite(len)) {
        return current;
    }
    // Facing straight back, (0, -1), the first form would be all zeros and normalise to the
    // identity; the second gives (0, 0, 2, 0), a half turn about up.
    return normalized(z >= 0.0f ? Quaternion(len + z, 0.0f, x, 0.0f)
                                : Quaternion(x, 0.0f, len - z, 0.0f));
}

}  // namespace

Quaternion look_rotation_or(const Quaternion& current, Vector3 forward, Vector3 up) {
    if (forward.y == 0.0f && up == axis_up) {
        return level_look_rotation(current, forward.x, forward.z);
    }
    const Vector3 f = normalized(forward);
    if (f == Vector3(0.0f)) {
        return current;
    }
    Vector3 u = normalized(up);
    if (u == Vector3(0.0f)) {
        u = axis_up;
    }
    Vector3 r = cross(u, f);
    // u and f have unit length, so this is the squared sine of the angle between them; the limit
    // means within about 1e-5 radians of parallel or opposite.
    if (sqr_length(r) < 1e-10f) {
        // Forward along up: no unique roll, take the shortest turn from the forward axis.
        return from_to_rotation(axis_forward, f);
    }
    r = glm::normalize(r);
    // The given up need not be perpendicular to f, but quat_cast needs an orthonormal basis, so up
    // is rebuilt from the other two axes.
    const Vector3 real_up = cross(f, r);
    const glm::mat3 basis(r, real_up, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(basis));
}

Quaternion slerp(const Quaternion& a, const Quaternion& b, float t) {
    return slerp_unclamped(a, b, clamp01(t));
}

Quaternion lerp(const Quaternion& a, const Quaternion& b, float t) {
    const float k = clamp01(t);
    Quaternion to = b;
    if (glm::dot(a, b) < 0.0f) {
        to = -b;
    }
    const Quaternion blended(a.w + (to.w - a.w) * k, a.x + (to.x - a.x) * k, a.y + (to.y - a.y) * k,
                             a.z + (to.z - a.z) * k);
    return normalized(blended);
}

float angle(const Quaternion& a, const Quaternion& b) {
    // The dot product is the cosine of half the angle, hence the factor 2 below. Its absolute
    // value makes q and -q count as equal.
    const float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    // Rotations closer than roughly 0.16 degrees read as exactly 0. angle_exceeds uses the same
    // cutoff, so the two must change together.
    if (d > 1.0f - 1e-6f) {
        return 0.0f;
    }
    return std::acos(d) * 2.0f * rad_to_deg;
}

Quaternion rotate_towards(const Quaternion& from, const Quaternion& to, float max_degrees) {
    const float a = angle(from, to);
    if (a == 0.0f) {
        return to;
    }
    // With 90 degrees to go and a limit of 30, t is 1/3. The zero case has returned already, so
    // the division is defined.
    return slerp_unclamped(from, to, std::min(1.0f, max_degrees / a));
}

Quaternion inverse(const Quaternion& q) {
    return glm::inverse(q);
}

float dot(const Quaternion& a, const Quaternion& b) {
    return glm::dot(a, b);
}

Vector3 rotate(const Quaternion& q, Vector3 v) {
    return q * v;
}

// --- colours ---------------------------------------------------------------------------

Color lerp(const Color& a, const Color& b, float t) {
    const float k = clamp01(t);
    Color c = a;
    c.r = a.r + (b.r - a.r) * k;
    c.g = a.g + (b.g - a.g) * k;
    c.b = a.b + (b.b - a.b) * k;
    c.a = a.a + (b.a - a.a) * k;
    return c;
}

// --- animation curves ------------------------------------------------------------------

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys)
    : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    // Adding keys one at a time accepts them in any order. Of two keys with the same time, the one
    // listed first stays.
    for (const Keyframe& k : keys) {
        add_key(k);
    }
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
    AnimationCurve c;
    c.add_key(Keyframe{t0, v0, 0.0f, 0.0f});
    c.add_key(Keyframe{t1, v1, 0.0f, 0.0f});
    c.set_linear_tangents();
    return c;
}

AnimationCurve AnimationCurve::ease_in_out(float t0, float v0, float t1, float v1) {
    return AnimationCurve{Keyframe{t0, v0, 0.0f, 0.0f}, Keyframe{t1, v1, 0.0f, 0.0f}};
}

AnimationCurve AnimationCurve::constant(float t0, float t1, float value) {
    return AnimationCurve{Keyframe{t0, value, 0.0f, 0.0f}, Keyframe{t1, value, 0.0f, 0.0f}};
}

void AnimationCurve::sort_keys() {
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

int AnimationCurve::add_key(const Keyframe& key) {
    if (!std::isfinite(key.time) || !std::isfinite(key.value) || std::isnan(key.in_tangent) ||
        std::isnan(key.out_tangent)) {
        return -1;
    }
    // The search relies on sorted keys and finds the first one not earlier than the new key. That
    // is where a duplicate time would sit, and otherwise where inserting keeps the order.
    const auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                                     [](const Keyframe& k, float t) { return k.time < t; });
    if (it != keys_.end() && it->time == key.time) {
        return -1;  // one key per time
    }
    const auto pos = keys_.insert(it, key);
    return static_cast<int>(pos - keys_.begin());
}

int AnimationCurve::add_key(float time, float value) {
    return add_key(Keyframe{time, value, 0.0f, 0.0f});
}

void AnimationCurve::set_linear_tangents() {
    const std::size_t n = keys_.size();
    // Keys (0, 0), (2, 4) and (3, 4) give the middle one an in slope of 2 and an out slope of 0.
    // add_key refuses equal times, so no gap is zero.
    for (std::size_t i = 0; i < n; ++i) {
        Keyframe& k = keys_[i];
        if (i > 0) {
            const Keyframe& p = keys_[i - 1];
            k.in_tangent = (k.value - p.value) / (k.time - p.time);
        } else {
            k.in_tangent = 0.0f;
        }
        if (i + 1 < n) {
            const Keyframe& q = keys_[i + 1];
            k.out_tangent = (q.value - k.value) / (q.time - k.time);
        } else {
            k.out_tangent = 0.0f;
        }
    }
}

void AnimationCurve::set_smooth_tangents() {
    const std::size_t n = keys_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Keyframe& k = keys_[i];
        float slope = 0.0f;
        if (i > 0 && i + 1 < n) {
            const Keyframe& p = keys_[i - 1];
            const Keyframe& q = keys_[i + 1];
            slope = (q.value - p.value) / (q.time - p.time);
        }
        k.in_tangent = slope;
        k.out_tangent = slope;
    }
}

float AnimationCurve::evaluate(float time) const {
    if (keys_.empty()) {
        return 0.0f;
    }
    const Keyframe& first = keys_.front();
    const Keyframe& last = keys_.back();
    if (!(time > first.time)) {  // also a NaN time
        return first.value;
    }
    if (time >= last.time) {
        return last.value;
    }
    // time lies strictly between the first and last key here, so the search stops neither at the
    // beginning nor at the end, and next - 1 is valid.
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                       [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    const float dt = k1.time - k0.time;
    // An infinite tangent on either side of the piece would turn the sum below into infinity or
    // NaN.
    if (!std::isfinite(k0.out_tangent) || !std::isfinite(k1.in_tangent)) {
        return k0.value;  // a stepped key holds until the next
    }
    const float s = (time - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Tangents are per unit of time while s runs from 0 to 1, hence the factor dt. For
    // ease_in_out(0, 0, 1, 1) at 0.25 only the h01 term is left: 3 * 0.0625 - 2 * 0.015625 =
    // 0.15625.
    return h00 * k0.value + h10 * dt * k0.out_tangent + h01 * k1.value + h11 * dt * k1.in_tangent;
}

}  // namespace engine
