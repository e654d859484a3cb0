#pragma once
// The runtime: owns every scene object, steps frames and keeps the scheduled work.
//
// Runtime::step(dt) runs one frame in this order:
//   queued input and UI events (FramePhase::input hooks)
//   → starts → fixed steps (fixed_delta_time accumulator, scaled time) → updates
//   → due scheduled calls, routine resumes and delayed destroys
//   → navigation agents (FramePhase::navigation) → animators (FramePhase::animation)
//   → late updates → end-of-frame routines → sweep of destroyed objects → pending scene change.
// Every pass walks the components that existed when it began and skips the dead, so code
// may add, remove and destroy during any pass.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.hpp"
#include "engine/routine.hpp"
#include "engine/scene.hpp"
#include "engine/time.hpp"

namespace engine {

enum class FramePhase { input, navigation, animation };
using PhaseHookId = std::uint64_t;

namespace detail {
struct Invocation;
struct RoutineTask;
struct DelayedDestroy;
}  // namespace detail

class Runtime {
  public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // One frame of `dt` unscaled seconds (negative or non-finite counts as 0).
    void step(float dt);
    bool in_step() const noexcept { return in_step_; }
    // True while end-of-frame routines run.
    bool in_end_of_frame_pass() const noexcept { return in_end_of_frame_; }

    // Code of the wider platform layer that runs at fixed points of the frame.
    PhaseHookId add_phase_hook(FramePhase phase, std::function<void(float dt)> hook);
    void remove_phase_hook(PhaseHookId id);

    // Delivers on_application_pause to every live component that woke. Repeats of the
    // current state are dropped, and a component only hears a resume after it heard the
    // pause, so a resume never arrives without a pause before it.
    void application_pause(bool paused);
    bool application_paused() const noexcept { return paused_; }
    // on_application_quit to every live component, the preference store saved, and the
    // quit journalled (once).
    void quit();
    bool quit_requested() const noexcept { return quit_requested_; }

    // ---- objects ----
    Object* create_object(std::string_view name, Transform* parent = nullptr);
    Object* create_object(Scene& scene, std::string_view name, Transform* parent = nullptr);
    void destroy(Object* object, float delay = 0.0f);
    void destroy(Component* component, float delay = 0.0f);
    // The object's whole tree then survives scene loads.
    void dont_destroy_on_load(Object& object);

    // First live, active object with that tag (creation order), or nullptr.
    Object* find_with_tag(std::string_view tag) const;
    std::vector<Object*> find_all_with_tag(std::string_view tag) const;
    // A live active object by name, or by a path from a root ("Canvas/Panel").
    Object* find_object(std::string_view name_or_path) const;
    template <class T>
    T* find_object_of_type(bool include_inactive = false) const {
        for (Component* c : components_) {
            if (!c->alive() || (!include_inactive && !c->object().active_in_hierarchy()))
                continue;
            if (auto* t = dynamic_cast<T*>(c))
                return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> find_objects_of_type(bool include_inactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_) {
            if (!c->alive() || (!include_inactive && !c->object().active_in_hierarchy()))
                continue;
            if (auto* t = dynamic_cast<T*>(c))
                out.push_back(t);
        }
        return out;
    }
    std::size_t live_object_count() const;
    std::size_t live_component_count() const;
    // Every object not yet swept (dead ones included), in creation order.
    const std::vector<std::unique_ptr<Object>>& objects() const noexcept { return objects_; }

    // ---- scenes ----
    void register_scene(int build_index, std::string_view name, SceneBuilder builder);
    int scene_index(std::string_view name) const;
    bool load_scene(int build_index);
    std::shared_ptr<SceneLoadOperation> load_scene_async(int build_index);
    // Switches at once (for front ends and tests); inside a frame it waits for the frame's
    // end like load_scene.
    bool load_scene_now(int build_index);
    Scene& active_scene() noexcept { return *active_scene_; }
    Scene& persistent_scene() noexcept { return *persistent_scene_; }
    // Frames an asynchronous load takes before the scene activates.
    void set_async_load_frames(int frames) { async_frames_ = frames < 1 ? 1 : frames; }

    // ---- templates and resources ----
    void register_template(std::string_view name, ObjectFactory factory);
    const Template* find_template(std::string_view name) const;
    void register_resource(std::string_view name, ObjectFactory factory);
    const Template* load_resource(std::string_view name) const;
    Object* instantiate(const Template& source, const Vector3* position, const Quaternion* rotation,
                        Transform* parent);

    void begin_deferred_wake() noexcept { ++deferred_depth_; }
    void end_deferred_wake();

    // Drops everything (objects without their callbacks, scenes, registries, scheduled work,
    // time) and starts over with an empty scene. Phase hooks stay.
    void reset();

    // ---- used by components (not by game code) ----
    bool attach_component(Object& object, Component& component, std::uint8_t callbacks);
    void set_component_enabled(Component& component, bool on);
    void set_object_active(Object& object, bool on);
    void reparent(Transform& child, Transform* parent, bool keep_world);
    void add_invocation(Component& owner, std::string_view name, double delay, double period,
                        std::function<void()> fn);
    void cancel_invocations(Component& owner, const std::string_view* name);
    bool has_invocation(const Component& owner, const std::string_view* name) const;
    RoutineId start_routine(Component& owner, std::string_view name, Routine routine);
    void stop_routines(const Component& owner, const std::string_view* name, RoutineId id);
    bool routine_running(const Component& owner, std::string_view name) const;

  private:
    void run_start_pass();
    void run_fixed_steps();
    // The components of one per-frame pass in the order they were attached, and a byte per
    // entry that says whether it runs now (enabled, active and started): a pass reads the
    // bytes and touches only the components that run.
    struct PassList {
        std::vector<Component*> items;
        std::vector<std::uint8_t> runs;
    };
    void run_update_list(PassList& list, std::uint8_t kind);
    void refresh_runs(const Component& c);
    void add_to_pass(PassList& list, int pass, Component& c);
    void sweep_pass(PassList& list, int pass);
    void run_invocations();
    void run_routines(bool end_of_frame_pass);
    void run_delayed_destroys();
    void run_hooks(FramePhase phase, float dt);
    void sweep();
    void apply_pending_scene_change();
    void switch_scene(int build_index);

    void wake_component(Component& c);
    void enable_component(Component& c);
    void disable_component(Component& c);
    void refresh_active(Object& object);
    void destroy_objects_now(const std::vector<Object*>& roots);
    void destroy_component_now(Component& c);
    void resume_task(detail::RoutineTask& task);
    void kill_tasks_of(const Component& owner);
    void move_to_scene(Object& root, Scene* scene);
    void free_everything();

    template <class Fn>
    void guarded(Component& c, const char* what, Fn&& fn);

    bool in_step_ = false;
    bool paused_ = false;
    bool quit_requested_ = false;
    bool sweep_needed_ = false;
    bool tasks_dirty_ = false;
    bool hooks_dirty_ = false;
    int hooks_running_ = 0;
    bool in_end_of_frame_ = false;
    int deferred_depth_ = 0;
    int async_frames_ = 3;
    double fixed_accumulator_ = 0.0;
    std::uint64_t next_id_ = 1;

    std::unique_ptr<Scene> active_scene_;
    std::unique_ptr<Scene> persistent_scene_;
    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<Component*> components_;
    PassList update_list_;
    PassList fixed_list_;
    PassList late_list_;
    std::vector<Component*> start_queue_;
    std::vector<Ref<Component>> deferred_wake_;
    // Scheduled calls: each in a slot of its own (a free slot is reused), and a heap of the
    // pending ones by due time, so that a frame looks only at the calls that are due.
    struct DueInvocation {
        double due = 0.0;
        std::uint64_t seq = 0;
        std::uint32_t slot = 0;
        std::uint32_t generation = 0;
    };
    std::vector<std::unique_ptr<detail::Invocation>> invocations_;
    std::vector<std::uint32_t> free_invocations_;
    std::vector<std::uint32_t> finished_invocations_;
    std::vector<DueInvocation> due_invocations_;
    std::vector<DueInvocation> ready_invocations_;
    std::uint64_t invocation_seq_ = 0;
    std::size_t live_invocations_ = 0;
    void push_due(const detail::Invocation& inv, std::uint32_t slot);
    void release_finished_invocations();
    void rebuild_due_heap();
    std::vector<std::unique_ptr<detail::RoutineTask>> tasks_;
    std::vector<detail::DelayedDestroy> delayed_destroys_;

    struct SceneEntry {
        std::string name;
        SceneBuilder builder;
    };
    std::map<int, SceneEntry> scenes_;
    int pending_scene_ = -1;
    bool has_pending_scene_ = false;
    std::vector<std::shared_ptr<SceneLoadOperation>> async_loads_;
    std::map<std::string, Template, std::less<>> templates_;
    std::map<std::string, Template, std::less<>> resources_;

    struct Hook {
        PhaseHookId id;
        FramePhase phase;
        std::function<void(float)> fn;
    };
    std::vector<Hook> hooks_;
};

Runtime& runtime();

// ---- shorthands for the process-wide runtime ----
inline Object* create_object(std::string_view name, Transform* parent = nullptr) {
    return runtime().create_object(name, parent);
}
inline void destroy(Object* object, float delay = 0.0f) {
    runtime().destroy(object, delay);
}
inline void destroy(Object& object, float delay = 0.0f) {
    runtime().destroy(&object, delay);
}
inline void destroy(Component* component, float delay = 0.0f) {
    runtime().destroy(component, delay);
}
inline void destroy(Component& component, float delay = 0.0f) {
    runtime().destroy(&component, delay);
}
template <class T>
void destroy(const Ref<T>& target, float delay = 0.0f) {
    if (T* t = target.get())
        runtime().destroy(t, delay);
}
inline void dont_destroy_on_load(Object& object) {
    runtime().dont_destroy_on_load(object);
}
inline Object* find_with_tag(std::string_view tag) {
    return runtime().find_with_tag(tag);
}
inline std::vector<Object*> find_all_with_tag(std::string_view tag) {
    return runtime().find_all_with_tag(tag);
}
inline Object* find_object(std::string_view name_or_path) {
    return runtime().find_object(name_or_path);
}
template <class T>
T* find_object_of_type(bool include_inactive = false) {
    return runtime().find_object_of_type<T>(include_inactive);
}
template <class T>
std::vector<T*> find_objects_of_type(bool include_inactive = false) {
    return runtime().find_objects_of_type<T>(include_inactive);
}

}  // namespace engine
