#pragma once
// Scene objects, their transforms and their components.
//
// An Object has a name, a tag, an active flag, one Transform (position, rotation and scale
// relative to its parent) and components. Objects are created through the runtime
// (engine::create_object, Scene::create_object, engine::instantiate) and destroyed with
// engine::destroy; the runtime owns their memory.
//
// Component life cycle, as the game relies on it:
// * add_component<T>() runs awake() and, when the object is active and the component
//   enabled, on_enable() before it returns, also when called from another component's
//   callback. Inside a scene builder or a template factory both wait until the whole tree is
//   built, so that the builder can fill in fields first (see DeferredWake).
// * An inactive object's components wake when the object first becomes active.
// * start() runs once, before the first update() the component receives, in the start pass
//   of the frame after it was first enabled.
// * on_enable/on_disable fire only on real changes of "enabled and active in hierarchy".
// * destroy(): on_disable (when enabled) then on_destroy (when it woke); dead at once.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/ref.hpp"
#include "engine/routine.hpp"
#include "engine/types.hpp"

namespace engine {

class Object;
class Component;
class Scene;
class Runtime;

class Transform final : public Tracked {
  public:
    Object& object() const noexcept { return *owner_; }

    Vector3 local_position() const noexcept { return local_position_; }
    Quaternion local_rotation() const noexcept { return local_rotation_; }
    Vector3 local_scale() const noexcept { return local_scale_; }
    // Non-finite values are ignored (the transform keeps its previous value).
    void set_local_position(Vector3 p);
    void set_local_rotation(Quaternion q);
    void set_local_scale(Vector3 s);

    // World space, through the parent chain (a root's are its own, read inline).
    Vector3 position() const { return parent_ == nullptr ? local_position_ : world_position(); }
    Quaternion rotation() const { return parent_ == nullptr ? local_rotation_ : world_rotation(); }
    Vector3 lossy_scale() const;
    void set_position(Vector3 p);
    void set_rotation(Quaternion q);
    void set_position_and_rotation(Vector3 p, Quaternion q);

    // The object's axes in world space.
    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;
    Vector3 transform_point(Vector3 local_point) const;
    Vector3 inverse_transform_point(Vector3 world_point) const;
    Vector3 transform_direction(Vector3 local_direction) const;
    Vector3 inverse_transform_direction(Vector3 world_direction) const;
    // Moves by `delta`, in world axes or in the object's own axes.
    void translate(Vector3 delta, bool world_space = false);

    Transform* parent() const noexcept { return parent_; }
    // Re-parents (nullptr makes it a root). With keep_world the world position, rotation and
    // scale stay as they were; otherwise the local values stay. A parent inside this
    // transform's own subtree is refused (logged).
    void set_parent(Transform* parent, bool keep_world = true);
    Transform& root() noexcept;
    // Children in sibling order; destroyed children stay listed until the end of the frame.
    std::size_t child_count() const noexcept { return children_.size(); }
    Transform* child(std::size_t index) const noexcept {
        return index < children_.size() ? children_[index] : nullptr;
    }
    const std::vector<Transform*>& children() const noexcept { return children_; }
    // A live child by name, or a descendant by a path of names ("a/b/c"); inactive children
    // count. nullptr when there is none.
    Transform* find(std::string_view path) const;
    // True for this transform itself and for every transform below `ancestor`.
    bool is_child_of(const Transform& ancestor) const noexcept;
    std::size_t sibling_index() const noexcept;
    void set_sibling_index(std::size_t index);
    void set_as_first_sibling() { set_sibling_index(0); }
    void set_as_last_sibling();

  private:
    friend class Object;
    friend class Runtime;
    explicit Transform(Object& owner, detail::LifeBlock* life) : Tracked(life), owner_(&owner) {}
    void remove_child(Transform* child) noexcept;
    void add_child(Transform* child);
    Vector3 world_position() const;
    Quaternion world_rotation() const;

    Object* owner_;
    Transform* parent_ = nullptr;
    Vector3 local_position_{0.0f, 0.0f, 0.0f};
    Quaternion local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 local_scale_{1.0f, 1.0f, 1.0f};
    std::vector<Transform*> children_;
};

namespace detail {
// Which per-frame callbacks a component class overrides (only those are called).
enum CallbackMask : std::uint8_t {
    calls_update = 1,
    calls_fixed_update = 2,
    calls_late_update = 4,
    // Overrides read_ahead (asked a few turns before its update).
    reads_ahead = 8,
};
}  // namespace detail

class Component : public Tracked {
  public:
    Component() = default;
    virtual ~Component();

    Object& object() const noexcept { return *owner_; }
    Transform& transform() const noexcept;
    const std::string& name() const noexcept;

    bool enabled() const noexcept { return enabled_; }
    // Fires on_enable/on_disable when the effective state really changes.
    void set_enabled(bool on);
    // Enabled, and its object active in the hierarchy.
    bool is_active_and_enabled() const noexcept { return live_enabled_; }

    // ---- life cycle (override what is needed) ----
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixed_update() {}
    virtual void late_update() {}
    // Asks for memory the next update() will read (prefetch hints, nothing else): the update
    // pass calls it a few components before this one's turn, so that what lies elsewhere on
    // the heap (another unit's transform, say) is on its way when update() needs it.
    virtual void read_ahead() const noexcept {}
    virtual void on_disable() {}
    virtual void on_destroy() {}
    virtual void on_application_pause(bool /*paused*/) {}
    virtual void on_application_quit() {}

    // ---- scheduled calls (scaled time; run while disabled or inactive; end on destroy) --
    void invoke(std::string_view name, float delay, std::function<void()> fn);
    // First call after `first_delay`, then every `period` seconds (period must be > 0).
    void invoke_repeating(std::string_view name, float first_delay, float period,
                          std::function<void()> fn);
    // Cancels every pending call of that name / of this component.
    void cancel_invoke(std::string_view name);
    void cancel_invoke();
    bool is_invoking(std::string_view name) const;
    bool is_invoking() const;

    // ---- routines (stop on destroy and on deactivation of the object) ----
    // Runs the routine up to its first wait. Refused (logged, 0 returned) while the object
    // is inactive or the component dead.
    RoutineId start_routine(std::string_view name, Routine routine);
    RoutineId start_routine(Routine routine);
    void stop_routine(std::string_view name);
    void stop_routine(RoutineId id);
    void stop_all_routines();
    bool is_routine_running(std::string_view name) const;

    // ---- lookups on the own object ----
    template <class T>
    T* get_component() const;
    template <class T>
    std::vector<T*> get_components() const;
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const;
    template <class T>
    T* get_component_in_parent(bool include_inactive = false) const;

  private:
    friend class Object;
    friend class Runtime;

    Object* owner_ = nullptr;
    // One byte of flags: a unit's frame reads a dozen components, and the fewer bytes their
    // common part takes, the more of their own first fields share its cache line.
    bool enabled_ : 1 = true;
    bool awoken_ : 1 = false;
    bool started_ : 1 = false;
    bool live_enabled_ : 1 = false;  // on_enable delivered and not yet undone
    bool destroying_ : 1 = false;
    bool wake_deferred_ : 1 = false;
    bool start_queued_ : 1 = false;
    bool pause_delivered_ : 1 = false;
    std::uint8_t callbacks_ = 0;
    // Set once the component starts a routine: a stop (which every deactivation and destroy
    // asks for) of a component that never started one walks no routine list.
    bool started_routines_ : 1 = false;
    // Scheduled calls of this component still pending: a cancel or a look-up finds none
    // without walking every scheduled call.
    std::uint32_t pending_invocations_ = 0;
    // Where the component stands in each per-frame pass it takes part in (update, fixed
    // update, late update).
    std::uint32_t pass_slot_[3] = {0, 0, 0};
};

namespace detail {
template <class T>
constexpr std::uint8_t callback_mask() {
    std::uint8_t mask = 0;
    if constexpr (requires { &T::update; }) {
        if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>)
            mask |= calls_update;
    } else {
        mask |= calls_update;
    }
    if constexpr (requires { &T::fixed_update; }) {
        if constexpr (!std::is_same_v<decltype(&T::fixed_update), void (Component::*)()>)
            mask |= calls_fixed_update;
    } else {
        mask |= calls_fixed_update;
    }
    if constexpr (requires { &T::late_update; }) {
        if constexpr (!std::is_same_v<decltype(&T::late_update), void (Component::*)()>)
            mask |= calls_late_update;
    } else {
        mask |= calls_late_update;
    }
    if constexpr (!std::is_same_v<decltype(&T::read_ahead), void (Component::*)() const noexcept>)
        mask |= reads_ahead;
    return mask;
}
}  // namespace detail

class Object final : public Tracked {
  public:
    ~Object();

    const std::string& name() const noexcept { return name_; }
    void set_name(std::string_view name) { name_ = std::string(name); }
    const std::string& tag() const noexcept { return tag_; }
    void set_tag(std::string_view tag) { tag_ = std::string(tag); }
    bool compare_tag(std::string_view tag) const noexcept { return tag_ == tag; }
    int layer() const noexcept { return layer_; }
    void set_layer(int layer) noexcept { layer_ = layer; }

    bool active_self() const noexcept { return active_self_; }
    bool active_in_hierarchy() const noexcept { return active_in_hierarchy_; }
    void set_active(bool on);

    Transform& transform() noexcept { return transform_; }
    const Transform& transform() const noexcept { return transform_; }
    Scene* scene() const noexcept { return scene_; }

    // Creates, attaches and (see above) wakes a component. nullptr when the object is dead.
    template <class T, class... Args>
    T* add_component(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        auto made = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = made.get();
        return attach(std::move(made), detail::callback_mask<T>()) ? raw : nullptr;
    }

    // The first live component that is a T (derived types count), or nullptr.
    template <class T>
    T* get_component() const {
        for (const auto& c : components_) {
            if (!c->alive())
                continue;
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (!c->alive())
                continue;
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
        }
        return out;
    }
    // This object first, then its subtree depth first; objects that are not active in the
    // hierarchy are skipped unless include_inactive.
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const {
        T* found = nullptr;
        visit_subtree(include_inactive, [&](const Object& o) {
            found = o.get_component<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) const {
        std::vector<T*> out;
        visit_subtree(include_inactive, [&](const Object& o) {
            for (T* t : o.get_components<T>())
                out.push_back(t);
            return true;
        });
        return out;
    }
    // This object first, then its ancestors.
    template <class T>
    T* get_component_in_parent(bool include_inactive = false) const {
        for (const Transform* t = &transform_; t != nullptr; t = t->parent()) {
            const Object& o = t->object();
            if (!o.alive() || (!include_inactive && !o.active_in_hierarchy()))
                continue;
            if (T* found = o.get_component<T>())
                return found;
        }
        return nullptr;
    }

    // Every attached component, destroyed ones included until the end of the frame.
    const std::vector<std::unique_ptr<Component>>& components() const noexcept {
        return components_;
    }

  private:
    friend class Runtime;
    friend class Transform;
    Object(std::string name, Scene* scene);

    bool attach(std::unique_ptr<Component> component, std::uint8_t callbacks);
    // Calls fn(object) over live objects of the subtree (pre-order) until it returns false.
    void visit_subtree(bool include_inactive, const std::function<bool(const Object&)>& fn) const;

    // The transform and the flags first: a frame reads them for every unit, the rest seldom.
    Transform transform_;
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool destroying_ = false;
    int layer_ = 0;
    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::vector<std::unique_ptr<Component>> components_;
};

namespace detail {
// Walks a transform tree depth first, parents before children, in sibling order, without
// recursion. `visit(object)` returns whether to go below that object.
template <class Visit>
void walk_subtree(const Transform& root, Visit&& visit) {
    std::vector<const Transform*> stack{&root};
    while (!stack.empty()) {
        const Transform* t = stack.back();
        stack.pop_back();
        if (!visit(t->object()))
            continue;
        const auto& kids = t->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.push_back(*it);
    }
}
}  // namespace detail

template <class T>
T* Component::get_component() const {
    return owner_->get_component<T>();
}
template <class T>
std::vector<T*> Component::get_components() const {
    return owner_->get_components<T>();
}
template <class T>
T* Component::get_component_in_children(bool include_inactive) const {
    return owner_->get_component_in_children<T>(include_inactive);
}
template <class T>
T* Component::get_component_in_parent(bool include_inactive) const {
    return owner_->get_component_in_parent<T>(include_inactive);
}

inline Transform& Component::transform() const noexcept {
    return owner_->transform();
}
inline const std::string& Component::name() const noexcept {
    return owner_->name();
}

}  // namespace engine
