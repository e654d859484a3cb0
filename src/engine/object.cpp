/*
 * Does the parent-relative arithmetic of transforms and hands everything that concerns more than
 * one object to the runtime. World values are worked out on each read by climbing the parent links
 * and nothing is cached, so a moved parent shows in its descendants at once. World setters go the
 * other way and turn their input into local values. Parenting, activation, scheduled calls and
 * routines pass through runtime(), whose reparent step is also here because it rewires both child
 * lists and then restores the world pose.
 */
#include "engine/object.hpp"

#include <algorithm>
#include <cmath>

#include "engine/log.hpp"
#include "engine/math.hpp"
#include "engine/runtime.hpp"

namespace engine {

namespace {

bool finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite(const Quaternion& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// Component-wise a / b, with 0 where b is 0 (a zero scale cannot be undone).
Vector3 safe_divide(Vector3 a, Vector3 b) {
    // The comparison also matches -0, so neither sign of zero yields an infinity or NaN.
    auto div = [](float x, float y) { return y == 0.0f ? 0.0f : x / y; };
    return {div(a.x, b.x), div(a.y, b.y), div(a.z, b.z)};
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Transform

void Transform::set_local_position(Vector3 p) {
    if (finite(p))
        local_position_ = p;
}

void Transform::set_local_rotation(Quaternion q) {
    // Normalizing on every write keeps rounding errors from building up and lets the readers treat
    // the value as a pure rotation.
    if (finite(q))
        local_rotation_ = normalized(q);
}

void Transform::set_local_scale(Vector3 s) {
    if (finite(s))
        local_scale_ = s;
}

Vector3 Transform::world_position() const {
    // Needs a parent: position() answers for roots itself and comes here only when parent_ is set.
    return parent_->transform_point(local_position_);
}

Quaternion Transform::world_rotation() const {
    return normalized(parent_->rotation() * local_rotation_);
}

Vector3 Transform::lossy_scale() const {
    if (parent_ == nullptr)
        return local_scale_;
    // Multiplies the scales axis by axis and ignores the rotations in between, so below a rotated
    // parent with uneven scale the result is only an approximation.
    return parent_->lossy_scale() * local_scale_;
}

void Transform::set_position(Vector3 p) {
    if (!finite(p))
        return;
    // The parent's inverse turns the world point into the local one. On an axis where the parent's
    // scale is 0 the local coordinate becomes 0, and the requested position cannot be reached
    // there.
    local_position_ = parent_ == nullptr ? p : parent_->inverse_transform_point(p);
}

void Transform::set_rotation(Quaternion q) {
    if (!finite(q))
        return;
    q = normalized(q);
    // World rotation is parent times local, so the parent's inverse goes on the left. With a
    // parent turned 30 degrees about y and a wanted 90, the local turn is 60.
    local_rotation_ = parent_ == nullptr ? q : normalized(glm::inverse(parent_->rotation()) * q);
}

void Transform::set_position_and_rotation(Vector3 p, Quaternion q) {
    set_position(p);
    set_rotation(q);
}

Vector3 Transform::forward() const {
    return rotation() * Vector3(0.0f, 0.0f, 1.0f);
}
Vector3 Transform::right() const {
    return rotation() * Vector3(1.0f, 0.0f, 0.0f);
}
Vector3 Transform::up() const {
    return rotation() * Vector3(0.0f, 1.0f, 0.0f);
}

Vector3 Transform::transform_point(Vector3 local_point) const {
    // Scale, then rotation, then offset. With scale 2, a quarter turn about y and position (5, 0,
    // 0), the point (1, 0, 0) becomes (2, 0, 0), then (0, 0, -2), then (5, 0, -2).
    const Vector3 in_parent = local_position_ + local_rotation_ * (local_scale_ * local_point);
    return parent_ == nullptr ? in_parent : parent_->transform_point(in_parent);
}

Vector3 Transform::inverse_transform_point(Vector3 world_point) const {
    // The ancestors are undone first, from the root down, and then this transform's own offset,
    // rotation and scale, the exact reverse of transform_point.
    const Vector3 in_parent =
        parent_ == nullptr ? world_point : parent_->inverse_transform_point(world_point);
    return safe_divide(glm::inverse(local_rotation_) * (in_parent - local_position_), local_scale_);
}

Vector3 Transform::transform_direction(Vector3 local_direction) const {
    // Only rotation applies, so the length of the direction is kept whatever the scale.
    return rotation() * local_direction;
}

Vector3 Transform::inverse_transform_direction(Vector3 world_direction) const {
    return glm::inverse(rotation()) * world_direction;
}

void Transform::translate(Vector3 delta, bool world_space) {
    if (!finite(delta))
        return;
    // A delta in own axes is rotated but not scaled: 1 along z moves one world unit forward even
    // on an object scaled by 3.
    set_position(position() + (world_space ? delta : rotation() * delta));
}

void Transform::set_parent(Transform* parent, bool keep_world) {
    runtime().reparent(*this, parent, keep_world);
}

Transform& Transform::root() noexcept {
    Transform* t = this;
    while (t->parent_ != nullptr)
        t = t->parent_;
    return *t;
}

Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        // For "a/b/c" the first round takes "a" and leaves "b/c". The last name has no slash, so
        // the path becomes empty and the loop ends after it. Empty parts, as in "a//b", are
        // skipped.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty())
            continue;
        const Transform* next = nullptr;
        // The first live match in sibling order is final. If two children share a name and only
        // the second has the next part below it, the search still fails.
        for (const Transform* c : at->children_) {
            if (c->alive() && c->owner_->name() == part) {
                next = c;
                break;
            }
        }
        if (next == nullptr)
            return nullptr;
        at = next;
    }
    // An empty path, or one made of slashes only, never leaves this transform and counts as not
    // found.
    return at == this ? nullptr : const_cast<Transform*>(at);
}

bool Transform::is_child_of(const Transform& ancestor) const noexcept {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t == &ancestor)
            return true;
    }
    return false;
}

std::size_t Transform::sibling_index() const noexcept {
    if (parent_ == nullptr)
        return 0;
    const auto& s = parent_->children_;
    // Destroyed siblings still in the list count towards the index.
    return static_cast<std::size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::set_sibling_index(std::size_t index) {
    if (parent_ == nullptr)
        return;
    auto& s = parent_->children_;
    auto it = std::find(s.begin(), s.end(), this);
    if (it == s.end())
        return;
    s.erase(it);
    // The index refers to the list without this transform. Moving A to 1 in A, B, C gives B, A, C;
    // an index of 3 is cut to 2 and puts A last, which set_as_last_sibling relies on.
    index = std::min(index, s.size());
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(index), this);
}

void Transform::set_as_last_sibling() {
    if (parent_ != nullptr)
        set_sibling_index(parent_->children_.size());
}

void Transform::add_child(Transform* child) {
    // Room for a few at once: a unit's children come one by one while it is built, and a
    // list that grows by copying leaves holes between the unit's parts on the heap.
    if (children_.capacity() == 0)
        children_.reserve(4);
    children_.push_back(child);
}

void Transform::remove_child(Transform* child) noexcept {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end())
        children_.erase(it);
}

void Runtime::reparent(Transform& child, Transform* parent, bool keep_world) {
    // Setting the same parent again changes nothing, not even the place among the siblings.
    if (!child.alive() || child.owner_->destroying_ || parent == child.parent_)
        return;
    if (parent != nullptr && (!parent->alive() || parent->owner_->destroying_)) {
        log_error("set_parent: the new parent of " + child.owner_->name() + " is destroyed");
        return;
    }
    // is_child_of is also true for the transform itself, so this refuses self-parenting as well as
    // cycles, which would make every climb to the root endless.
    if (parent != nullptr && parent->is_child_of(child)) {
        log_error("set_parent: " + child.owner_->name() + " cannot go below itself");
        return;
    }
    // Read before the links change, since the same getters would use the new parent afterwards.
    const Vector3 world_position = child.position();
    const Quaternion world_rotation = child.rotation();
    const Vector3 world_scale = child.lossy_scale();
    if (child.parent_ != nullptr)
        child.parent_->remove_child(&child);
    child.parent_ = parent;
    if (parent != nullptr)
        parent->add_child(&child);
    if (keep_world) {
        child.set_position(world_position);
        child.set_rotation(world_rotation);
        // Writes the local scale that gives the old world scale back: 6 under a parent of 3
        // becomes 2. An axis on which the parent has scale 0 gets 0.
        child.local_scale_ =
            parent == nullptr ? world_scale : safe_divide(world_scale, parent->lossy_scale());
    }
    if (parent != nullptr && parent->owner_->scene_ != child.owner_->scene_) {
        move_to_scene(*child.owner_, parent->owner_->scene_);
    }
    // Comes last because the active state in the hierarchy depends on the new parent.
    refresh_active(*child.owner_);
}

// ---------------------------------------------------------------------------------------
// Object

Object::Object(std::string name, Scene* scene)
    : transform_(*this, life_block()), scene_(scene), name_(std::move(name)) {
    // Room for a unit's components at once, for the same reason as a transform's children.
    components_.reserve(6);
}

Object::~Object() = default;

void Object::set_active(bool on) {
    runtime().set_object_active(*this, on);
}

// The object owns the component from the push onwards. A refused component is destroyed with the
// parameter, and add_component then returns nullptr.
bool Object::attach(std::unique_ptr<Component> component, std::uint8_t callbacks) {
    if (!alive() || destroying_) {
        log_error("add_component on a destroyed object: " + name_);
        return false;
    }
    Component& c = *component;
    c.owner_ = this;
    components_.push_back(std::move(component));
    // Runs after the owner and the list entry are set, so callbacks fired from here can reach the
    // object and find the component on it.
    return runtime().attach_component(*this, c, callbacks);
}

void Object::visit_subtree(bool include_inactive,
                           const std::function<bool(const Object&)>& fn) const {
    bool go_on = true;
    detail::walk_subtree(transform_, [&](const Object& o) {
        // Returning false only prunes the subtree below an object, while siblings already on the
        // walk's stack still come up. The flag turns those away once fn has asked to stop. An
        // inactive object hides its whole subtree unless include_inactive is set.
        if (!go_on || !o.alive() || (!include_inactive && !o.active_in_hierarchy()))
            return false;
        go_on = fn(o);
        return go_on;
    });
}

// ---------------------------------------------------------------------------------------
// Component

Component::~Component() = default;

void Component::set_enabled(bool on) {
    runtime().set_component_enabled(*this, on);
}

void Component::invoke(std::string_view name, float delay, std::function<void()> fn) {
    // A period of 0 goes with a single call; invoke_repeating refuses that value, so the two kinds
    // cannot be confused.
    runtime().add_invocation(*this, name, delay, 0.0, std::move(fn));
}

void Component::invoke_repeating(std::string_view name, float first_delay, float period,
                                 std::function<void()> fn) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(period > 0.0f) || !std::isfinite(period)) {
        log_error("invoke_repeating: the period must be above 0: " + std::string(name));
        return;
    }
    runtime().add_invocation(*this, name, first_delay, period, std::move(fn));
}

void Component::cancel_invoke(std::string_view name) {
    runtime().cancel_invocations(*this, &name);
}

void Component::cancel_invoke() {
    // A null name selects every call of this component.
    runtime().cancel_invocations(*this, nullptr);
}

bool Component::is_invoking(std::string_view name) const {
    return runtime().has_invocation(*this, &name);
}

bool Component::is_invoking() const {
    return runtime().has_invocation(*this, nullptr);
}

RoutineId Component::start_routine(std::string_view name, Routine routine) {
    return runtime().start_routine(*this, name, std::move(routine));
}

RoutineId Component::start_routine(Routine routine) {
    return runtime().start_routine(*this, {}, std::move(routine));
}

void Component::stop_routine(std::string_view name) {
    runtime().stop_routines(*this, &name, 0);
}

void Component::stop_routine(RoutineId id) {
    // Id 0 is what a refused start returns. Passed on with a null name it would be the same
    // request as stop_all_routines.
    if (id != 0)
        runtime().stop_routines(*this, nullptr, id);
}

void Component::stop_all_routines() {
    runtime().stop_routines(*this, nullptr, 0);
}

bool Component::is_routine_running(std::string_view name) const {
    return runtime().routine_running(*this, name);
}

}  // namespace engine
