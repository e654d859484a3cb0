#pragma once
// The Animator component: runs an animation state machine (see animator_controller.hpp) for
// its object, once per frame in the animation phase (after navigation, before late updates).
//
// Parameters: unknown names, and values of the wrong kind, are ignored; reading an unknown
// parameter gives 0 / false. Triggers stay set until a transition consumes them (or
// reset_trigger). Setting a trigger and entering a state are journalled (animator_trigger
// and animator_state, "<object name>:<trigger or state>").
//
// Animation events call, on the animator's own object, every handler registered for the
// event's function name (add_event_handler) and every live component that implements
// AnimationEventReceiver.
//
// When the animator is enabled again after being disabled, its machine starts over from the
// default state at the next update; parameter values are kept.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animator_controller.hpp"
#include "engine/object.hpp"

namespace engine {

// A component that hears the animation events of an animator on its object.
class AnimationEventReceiver {
  public:
    virtual ~AnimationEventReceiver() = default;
    virtual void on_animation_event(const AnimationEvent& event) = 0;
};

class Animator : public Component {
  public:
    Animator();
    ~Animator() override;

    // Uses the registered controller of that name; false (logged) when none is registered.
    bool set_controller(std::string_view name);
    void set_controller(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const {
        return machine_.controller();
    }

    void set_float(std::string_view name, float value) { machine_.set_float(name, value); }
    void set_integer(std::string_view name, int value) { machine_.set_integer(name, value); }
    void set_bool(std::string_view name, bool value) { machine_.set_bool(name, value); }
    void set_trigger(std::string_view name);
    void reset_trigger(std::string_view name) { machine_.reset_trigger(name); }
    float get_float(std::string_view name) const { return machine_.get_float(name); }
    int get_integer(std::string_view name) const { return machine_.get_integer(name); }
    bool get_bool(std::string_view name) const { return machine_.get_bool(name); }
    bool get_trigger(std::string_view name) const { return machine_.get_trigger(name); }
    bool has_parameter(std::string_view name) const { return machine_.has_parameter(name); }
    // The same by a parameter's id (animator_parameter_id), with no look-up by name.
    void set_float(AnimatorParameterId id, float value) { machine_.set_float(id, value); }
    void set_integer(AnimatorParameterId id, int value) { machine_.set_integer(id, value); }
    void set_bool(AnimatorParameterId id, bool value) { machine_.set_bool(id, value); }
    void set_trigger(AnimatorParameterId id) { machine_.set_trigger(id); }
    float get_float(AnimatorParameterId id) const { return machine_.get_float(id); }
    int get_integer(AnimatorParameterId id) const { return machine_.get_integer(id); }
    bool get_bool(AnimatorParameterId id) const { return machine_.get_bool(id); }

    // Enters `state` at once (exit and enter behaviours run now). False when the
    // controller has no such state.
    bool play(std::string_view state, float normalized_time = 0.0f);
    bool has_state() const { return machine_.has_state(); }
    const AnimatorStateInfo& current_state() const { return machine_.current_state(); }
    bool is_in_state(std::string_view state) const { return machine_.is_in_state(state); }
    bool is_in_state(AnimatorStateId state) const { return machine_.is_in_state(state); }
    // A multiplier of the frame time (1 by default; negative or non-finite ignored).
    float speed() const { return speed_; }
    void set_speed(float s);

    using EventHandler = std::function<void(const AnimationEvent&)>;
    // Calls `handler` for events of that function name while `owner` lives.
    void add_event_handler(std::string_view function, Ref<Tracked> owner, EventHandler handler);

    // One step of `dt` scaled seconds (the animation phase calls this).
    void step(float dt);

    void awake() override;
    void on_enable() override;
    void on_disable() override;

  private:
    void dispatch(const AnimationEvent& event);

    struct Handler {
        std::string function;
        Ref<Tracked> owner;
        EventHandler fn;
    };
    float speed_ = 1.0f;  // first: read with the machine's hot fields every frame
    AnimatorStateMachine machine_;
    std::vector<Handler> handlers_;
};

std::size_t active_animator_count();

// Steps every active animator by `dt` (the animation phase; tests may call it directly).
void step_animators(float dt);

}  // namespace engine
