#pragma once
// Animation state machines as data, and the state machine that runs one.
//
// A controller (AnimatorController) lists parameters, states (name, length in seconds,
// loop, speed, events at normalised times, behaviours) and transitions (from one state or
// from any state, on conditions and/or when the state reaches an exit time). Controllers
// are registered by name so that scene builders can say which one an animator uses.
//
// AnimatorStateMachine is the running instance: parameter values, the current state and its
// time. One update:
//   1. enters the default state if none is current yet;
//   2. fires the first transition whose conditions hold (any-state transitions first, then
//      the current state's, each in declaration order); the trigger parameters its
//      conditions name are consumed; the current state's behaviours get exit, the new
//      state's behaviours get enter;
//   3. advances the current state's time by dt × speed and fires each event whose
//      normalised time was reached (every loop for looping states; an event at 0 fires on
//      the first advance after entering);
//   4. gives the current state's behaviours their update.
// Transitions are instantaneous (no blending).
//
// Building a controller:
//     auto c = std::make_shared<AnimatorController>();
//     c->name = "monster";
//     c->add_parameter("Die", AnimatorParameterType::trigger);
//     c->add_state("Idle", 2.0f, true);
//     c->add_state("Attack", 1.0f).event(0.5f, "Hit").behaviour_of<AnimAttack>(0.4f);
//     c->add_transition("", "Die").when("Die", AnimatorConditionMode::if_true);
//     c->add_transition("Attack", "Idle").at_exit_time(1.0f);
//     register_animator_controller(c);

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.hpp"

namespace engine {

class Animator;

enum class AnimatorParameterType { float_value, int_value, bool_value, trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::bool_value;
    // Initial value (0 or 1 for bools and triggers).
    float default_value = 0.0f;
};

enum class AnimatorConditionMode {
    if_true,    // bool true, or trigger set
    if_false,   // bool false
    greater,    // int or float above threshold
    less,       // int or float below threshold
    equals,     // int equal to threshold
    not_equal,  // int not equal to threshold
};

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::if_true;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    // Empty: from any state.
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    // With an exit time the transition also waits for the state's normalised time to reach
    // exit_time (1 = the state's end).
    bool has_exit_time = false;
    float exit_time = 1.0f;
    // Any-state transitions never re-enter their own target unless this is set.
    bool can_transition_to_self = false;

    // Builders: add a condition; wait for an exit time.
    AnimatorTransition& when(std::string parameter, AnimatorConditionMode mode,
                             float threshold = 0.0f) {
        conditions.push_back(AnimatorCondition{std::move(parameter), mode, threshold});
        return *this;
    }
    AnimatorTransition& at_exit_time(float normalized = 1.0f) {
        has_exit_time = true;
        exit_time = normalized;
        return *this;
    }
};

// What an event hands to its receivers.
struct AnimationEvent {
    std::string function;
    std::string string_parameter;
    float float_parameter = 0.0f;
    int int_parameter = 0;
    // The state that raised it and its normalised time.
    std::string state;
    float normalized_time = 0.0f;
};

struct AnimationEventSpec {
    float normalized_time = 0.0f;
    std::string function;
    std::string string_parameter;
    float float_parameter = 0.0f;
    int int_parameter = 0;
};

struct AnimatorStateInfo {
    std::string name;
    // Seconds per cycle.
    float length = 1.0f;
    bool loop = false;
    // Time since entering divided by length; keeps growing past 1 (also for non-looping
    // states, whose pose holds at the end).
    float normalized_time = 0.0f;
};

// Game code derives from this to act on state changes. One instance per animator and
// state, made by the state's factory when the machine starts.
class StateMachineBehaviour {
  public:
    virtual ~StateMachineBehaviour() = default;
    virtual void on_state_enter(Animator& animator, const AnimatorStateInfo& state) {
        (void)animator;
        (void)state;
    }
    virtual void on_state_update(Animator& animator, const AnimatorStateInfo& state) {
        (void)animator;
        (void)state;
    }
    virtual void on_state_exit(Animator& animator, const AnimatorStateInfo& state) {
        (void)animator;
        (void)state;
    }
    // False for a behaviour whose on_state_update does nothing: the machine then spares it
    // the call on every step of its state (read once, on entering the state).
    virtual bool updates() const { return true; }
};

using StateBehaviourFactory = std::function<std::unique_ptr<StateMachineBehaviour>()>;

struct AnimatorStateSpec {
    std::string name;
    float length = 1.0f;
    bool loop = false;
    float speed = 1.0f;
    std::vector<AnimationEventSpec> events;
    std::vector<StateBehaviourFactory> behaviours;

    // Builders: an event at a normalised time; a behaviour made by `make` per animator.
    AnimatorStateSpec& event(float normalized_time, std::string function,
                             std::string string_parameter = {}) {
        AnimationEventSpec e;
        e.normalized_time = normalized_time;
        e.function = std::move(function);
        e.string_parameter = std::move(string_parameter);
        events.push_back(std::move(e));
        return *this;
    }
    AnimatorStateSpec& behaviour(StateBehaviourFactory make) {
        behaviours.push_back(std::move(make));
        return *this;
    }
    // A behaviour of type T built from copies of `args` for each animator.
    template <class T, class... Args>
    AnimatorStateSpec& behaviour_of(Args... args) {
        behaviours.push_back([=]() -> std::unique_ptr<StateMachineBehaviour> {
            return std::make_unique<T>(args...);
        });
        return *this;
    }
};

struct AnimatorController {
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorStateSpec> states;
    // Empty: the first state.
    std::string default_state;
    std::vector<AnimatorTransition> transitions;

    // Builders. The references they return stay valid until the next add of the same kind.
    AnimatorController& add_parameter(std::string parameter, AnimatorParameterType type,
                                      float default_value = 0.0f);
    AnimatorStateSpec& add_state(std::string state, float length = 1.0f, bool loop = false);
    // `from` empty: from any state.
    AnimatorTransition& add_transition(std::string from, std::string to);

    const AnimatorStateSpec* find_state(std::string_view state) const;
    const AnimatorParameter* find_parameter(std::string_view parameter) const;
};

// A parameter's or a state's name as a number, the same in every controller and every
// machine: resolved once (a unit resolves "Run" when its class first needs it) and handed to
// the id forms of the setters, which then look nothing up by name. Names stay the API; an
// id of a name that a machine's controller lacks is ignored there like an unknown name.
struct AnimatorParameterId {
    std::int32_t value = -1;
};
struct AnimatorStateId {
    std::int32_t value = -1;
};
AnimatorParameterId animator_parameter_id(std::string_view name);
AnimatorStateId animator_state_id(std::string_view name);

// A controller is data that does not change once a machine runs it: machines share what
// they resolve of it.
//
// Named controllers for scene builders ("monster", "player", ...).
void register_animator_controller(std::shared_ptr<const AnimatorController> controller);
std::shared_ptr<const AnimatorController> find_animator_controller(std::string_view name);
void clear_animator_controllers();

class AnimatorStateMachine {
  public:
    using EventSink = std::function<void(const AnimationEvent&)>;

    AnimatorStateMachine() { values_ = inline_values_.data(); }
    AnimatorStateMachine(const AnimatorStateMachine&) = delete;
    AnimatorStateMachine& operator=(const AnimatorStateMachine&) = delete;

    // Installs a controller: parameters get their defaults, behaviours are made, and no
    // state is current until the next update (or play).
    void set_controller(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

    // `owner` is passed to behaviours; `label` names the machine in the journal. A label
    // source is read at each entry, so it follows a name that changes (an object's).
    void set_owner(Animator* owner) { owner_ = owner; }
    void set_label(std::string label) { label_ = std::move(label); }
    void set_label_source(const std::string* label) { label_source_ = label; }
    void set_event_sink(EventSink sink) { event_sink_ = std::move(sink); }

    // --- parameters: unknown names and other kinds are ignored and read as 0 / false ---
    void set_float(std::string_view name, float value);
    void set_integer(std::string_view name, int value);
    void set_bool(std::string_view name, bool value);
    void set_trigger(std::string_view name);
    void reset_trigger(std::string_view name);
    float get_float(std::string_view name) const;
    int get_integer(std::string_view name) const;
    bool get_bool(std::string_view name) const;
    bool get_trigger(std::string_view name) const;
    bool has_parameter(std::string_view name) const;
    // The same by id.
    void set_float(AnimatorParameterId id, float value);
    void set_trigger(AnimatorParameterId id);
    float get_float(AnimatorParameterId id) const;
    // Inline: units set and read these several times each per frame.
    void set_integer(AnimatorParameterId id, int value) {
        if (Value* v = value_at(slot_of(id), AnimatorParameterType::int_value))
            assign(*v, static_cast<float>(value));
    }
    void set_bool(AnimatorParameterId id, bool value) {
        if (Value* v = value_at(slot_of(id), AnimatorParameterType::bool_value))
            assign(*v, value ? 1.0f : 0.0f);
    }
    int get_integer(AnimatorParameterId id) const {
        const Value* v = value_at(slot_of(id), AnimatorParameterType::int_value);
        return v != nullptr ? static_cast<int>(v->value) : 0;
    }
    bool get_bool(AnimatorParameterId id) const {
        const Value* v = value_at(slot_of(id), AnimatorParameterType::bool_value);
        return v != nullptr && v->value != 0.0f;
    }

    void update(float dt);
    // Leaves the current state and enters `state` at once (exit, then enter behaviours).
    // False when the controller has no such state. Called from inside an update (a
    // behaviour or event), the change happens when that update's step is over.
    bool play(std::string_view state, float normalized_time = 0.0f);
    // Forgets the current state (no exit callbacks): the next update starts afresh.
    void rebind();

    bool has_state() const { return current_ != nullptr; }
    const AnimatorStateInfo& current_state() const { return info_; }
    bool is_in_state(std::string_view state) const {
        return current_ != nullptr && info_.name == state;
    }
    bool is_in_state(AnimatorStateId state) const;

  private:
    struct Value {
        AnimatorParameterType type;
        float value;
    };
    struct StateRuntime {
        const AnimatorStateSpec* spec = nullptr;
        std::vector<std::unique_ptr<StateMachineBehaviour>> behaviours;
        // The state's events in time order (declaration order among equal times).
        std::vector<const AnimationEventSpec*> events;
    };
    // A condition and a transition with their names resolved: parameter slots and state
    // indices (-1: a parameter or state the controller lacks).
    struct Condition {
        int slot = -1;
        AnimatorConditionMode mode = AnimatorConditionMode::if_true;
        float threshold = 0.0f;
    };
    struct Transition {
        int to = -1;
        std::vector<Condition> conditions;
        bool has_exit_time = false;
        float exit_time = 1.0f;
        bool can_transition_to_self = false;
    };
    // A controller with every name resolved, shared by all the machines that run it.
    struct Compiled;
    static std::shared_ptr<const Compiled> compile(const AnimatorController& controller);

    int slot_of(std::string_view name) const;
    int slot_of(AnimatorParameterId id) const {
        return id.value >= 0 && static_cast<std::size_t>(id.value) < slot_ids_
                   ? slot_by_id_[static_cast<std::size_t>(id.value)]
                   : -1;
    }
    int state_index(std::string_view state) const;
    // The value in `slot` when it is of that kind (slots come from the controller's own
    // parameters, so they lie within values_), else nullptr.
    Value* value_at(int slot, AnimatorParameterType type) {
        return slot >= 0 && values_[static_cast<std::size_t>(slot)].type == type
                   ? &values_[static_cast<std::size_t>(slot)]
                   : nullptr;
    }
    const Value* value_at(int slot, AnimatorParameterType type) const {
        return slot >= 0 && values_[static_cast<std::size_t>(slot)].type == type
                   ? &values_[static_cast<std::size_t>(slot)]
                   : nullptr;
    }
    // Writes a parameter's value; a change wakes a settled machine.
    void assign(Value& v, float value) {
        if (v.value != value) {
            v.value = value;
            settled_ = false;
        }
    }
    bool condition_holds(const Condition& c) const;
    bool exit_time_reached(const Transition& t) const;
    bool resting() const { return settled_ && info_.normalized_time < settled_until_; }
    void settle();
    const Transition* pick_transition() const;
    void change_state(StateRuntime* next, float normalized_time);
    void advance(float dt);
    void apply_pending_play();
    StateRuntime* find_runtime(std::string_view state);
    const std::string& label() const { return label_source_ != nullptr ? *label_source_ : label_; }
    void record(JournalKind kind, std::string_view what) const;

    // What every update reads comes first, so that a machine's frame touches few cache
    // lines: the unit's frame runs this for thousands of machines.
    std::shared_ptr<const Compiled> compiled_;
    // The compiled form's parameter ids to value slots (-1: none), read inline.
    const int* slot_by_id_ = nullptr;
    std::size_t slot_ids_ = 0;
    // The values in the order of the controller's parameters: up to kInlineValues inside the
    // machine (below; every unit's frame reads and writes them), more on the heap.
    Value* values_ = nullptr;
    StateRuntime* current_ = nullptr;
    int current_index_ = -1;
    // Of the current state, read once on entering: its length (0: none or not finite), its
    // speed (-1: not finite), whether it has events and behaviours that update.
    float current_length_ = 0.0f;
    float current_speed_ = 0.0f;
    // Normalised time before the last advance; -1 right after entering (so events at 0 fire).
    float previous_normalized_ = -1.0f;
    float settled_until_ = 0.0f;
    bool current_has_events_ = false;
    bool current_updates_behaviours_ = false;
    bool updating_ = false;
    // No transition can fire until a parameter changes, the state does or the normalised
    // time reaches settled_until_: the last look found none (see settle()).
    bool settled_ = false;
    bool has_pending_play_ = false;
    static constexpr std::size_t kInlineValues = 8;
    std::array<Value, kInlineValues> inline_values_{};
    AnimatorStateInfo info_;
    std::shared_ptr<const AnimatorController> controller_;
    std::vector<StateRuntime> states_;
    std::vector<Value> heap_values_;
    Animator* owner_ = nullptr;
    std::string label_;
    const std::string* label_source_ = nullptr;
    EventSink event_sink_;
    std::string pending_state_;
    float pending_time_ = 0.0f;
};

}  // namespace engine
