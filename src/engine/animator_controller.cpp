/*
 * Turns controller descriptions, built and looked up by name, into running state machines that
 * work with indices. set_controller() compiles a controller, shares the result between machines
 * through a cache, and gives each machine its own parameter values and behaviours. update() enters
 * the default state if none is current, takes at most one transition, advances the time while
 * sending events, then runs the updating behaviours. Those callbacks may call play(), so updating_
 * is held meanwhile and the request waits for apply_pending_play(). The registry, name tables and
 * cache are shared by all machines and take no locks.
 */
#include "engine/animator_controller.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log.hpp"

namespace engine {

namespace {

// The transparent comparison (std::less<>) lets find() take a string_view without building a
// string.
std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>>& controllers() {
    static std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> map;
    return map;
}

// Whether some point e + k (k = 0, 1, ...) lies in (from, to].
bool crossed_cyclic(float from, float to, float e) {
    // No movement means no crossing, so a looping state whose time stands still offers no exit; a
    // NaN on either side ends here too.
    if (!(to > from)) {
        return false;
    }
    // The first e + k above `from`.
    float first = e;
    if (first <= from) {
        // Counts the whole cycles already behind. With e 0.9, from 1.85 and to 1.95, floor(0.95)
        // is 0, so the next point is 1.9 and it is crossed. When from lies on a point, as with e
        // 0.5 and from 1.5, the result is 2.5, so the same point is not counted twice.
        first = e + std::floor(from - e) + 1.0f;
    }
    return first <= to;
}

// A loop running far past one cycle per frame would fire its events without end.
constexpr int max_event_cycles = 64;

}  // namespace

AnimatorController& AnimatorController::add_parameter(std::string parameter,
                                                      AnimatorParameterType type,
                                                      float default_value) {
    parameters.push_back(AnimatorParameter{std::move(parameter), type, default_value});
    return *this;
}

AnimatorStateSpec& AnimatorController::add_state(std::string state, float length, bool loop) {
    AnimatorStateSpec s;
    s.name = std::move(state);
    s.length = length;
    s.loop = loop;
    states.push_back(std::move(s));
    // The reference points into the vector: finish filling in this state before adding another,
    // since growth may move the elements.
    return states.back();
}

AnimatorTransition& AnimatorController::add_transition(std::string from, std::string to) {
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    transitions.push_back(std::move(t));
    // As with add_state(), the reference holds only until the next transition is added.
    return transitions.back();
}

const AnimatorStateSpec* AnimatorController::find_state(std::string_view state) const {
    for (const AnimatorStateSpec& s : states) {
        if (s.name == state) {
            return &s;
        }
    }
    return nullptr;
}

const AnimatorParameter* AnimatorController::find_parameter(std::string_view parameter) const {
    for (const AnimatorParameter& p : parameters) {
        if (p.name == parameter) {
            return &p;
        }
    }
    return nullptr;
}

void register_animator_controller(std::shared_ptr<const AnimatorController> controller) {
    if (!controller) {
        return;
    }
    // std::move is only a cast here; the pointer is emptied inside the assignment, after its name
    // has served as the key. A controller of the same name is replaced, while machines that
    // already use the old one keep it through their own shared_ptr.
    controllers()[controller->name] = std::move(controller);
}

std::shared_ptr<const AnimatorController> find_animator_controller(std::string_view name) {
    const auto it = controllers().find(name);
    return it == controllers().end() ? nullptr : it->second;
}

void clear_animator_controllers() {
    // Machines that hold a controller go on running; only later look-ups by name find nothing.
    controllers().clear();
}

// --- names as numbers --------------------------------------------------------------------

namespace {

// One table of interned names for parameters and one for states; main thread only, like
// every animator.
class NameTable {
  public:
    // Numbers are handed out densely from 0 in the order names are first met, and no entry is
    // removed, so an id stays valid and can index a vector. The first name gets 0, the second 1,
    // and asking for the first again gives 0.
    std::int32_t id(std::string_view name) {
        if (const auto it = ids_.find(name); it != ids_.end())
            return it->second;
        const auto id = static_cast<std::int32_t>(ids_.size());
        ids_.emplace(std::string(name), id);
        return id;
    }

  private:
    std::map<std::string, std::int32_t, std::less<>> ids_;
};

NameTable& parameter_names() {
    static NameTable table;
    return table;
}

NameTable& state_names() {
    static NameTable table;
    return table;
}

// Puts `slot` at `id` of a lookup vector that grows as ids are met.
void place(std::vector<int>& by_id, std::int32_t id, int slot) {
    if (id < 0)
        return;
    // New places are filled with -1, meaning no slot: putting slot 0 at id 5 of an empty vector
    // gives five times -1 and then 0.
    if (by_id.size() <= static_cast<std::size_t>(id))
        by_id.resize(static_cast<std::size_t>(id) + 1, -1);
    if (by_id[static_cast<std::size_t>(id)] < 0)
        by_id[static_cast<std::size_t>(id)] = slot;  // the first of a repeated name wins
}

// A name first met after the controller was compiled has an id beyond the vector's end, which must
// read as absent and not out of bounds.
int at(const std::vector<int>& by_id, std::int32_t id) {
    return id >= 0 && static_cast<std::size_t>(id) < by_id.size()
               ? by_id[static_cast<std::size_t>(id)]
               : -1;
}

}  // namespace

// Asking for an unknown name adds it to the table, so ids can be taken before a controller exists.
// The id belongs to the name alone; each controller maps it to a slot of its own.
AnimatorParameterId animator_parameter_id(std::string_view name) {
    return AnimatorParameterId{parameter_names().id(name)};
}

AnimatorStateId animator_state_id(std::string_view name) {
    return AnimatorStateId{state_names().id(name)};
}

// --- the running machine ---------------------------------------------------------------

struct AnimatorStateMachine::Compiled {
    // Parameter ids to value slots, state ids to state indices (-1: none).
    std::vector<int> slot_by_id;
    // Read by is_in_state() to compare a state id with current_index_.
    std::vector<int> state_by_id;
    // Any-state transitions, then each state's own, in declaration order.
    std::vector<Transition> any_state;
    // Indexed by state, with one list per state even when it is empty, so current_index_ can be
    // used directly.
    std::vector<std::vector<Transition>> from_state;
    // Per state: whether a transition that can leave it waits on an exit time (then its
    // chance comes with time alone, not only with a parameter's change).
    std::vector<char> timed;
    // What it was made from, to tell a controller apart from one at the same address.
    std::size_t parameters = 0, states = 0, transitions = 0;
};

// Resolves the names in a controller to indices once, so that picking a transition compares no
// strings. For repeated names both the local look-ups and place() take the first, which keeps
// access by name and by id on the same slot.
std::shared_ptr<const AnimatorStateMachine::Compiled> AnimatorStateMachine::compile(
    const AnimatorController& controller) {
    auto c = std::make_shared<Compiled>();
    c->parameters = controller.parameters.size();
    c->states = controller.states.size();
    c->transitions = controller.transitions.size();
    const auto parameter_slot = [&](std::string_view name) {
        for (std::size_t i = 0; i < controller.parameters.size(); ++i) {
            if (controller.parameters[i].name == name)
                return static_cast<int>(i);
        }
        return -1;
    };
    const auto state_slot = [&](std::string_view name) {
        for (std::size_t i = 0; i < controller.states.size(); ++i) {
            if (controller.states[i].name == name)
                return static_cast<int>(i);
        }
        return -1;
    };
    for (std::size_t i = 0; i < controller.parameters.size(); ++i)
        place(c->slot_by_id, animator_parameter_id(controller.parameters[i].name).value,
              static_cast<int>(i));
    for (std::size_t i = 0; i < controller.states.size(); ++i)
        place(c->state_by_id, animator_state_id(controller.states[i].name).value,
              static_cast<int>(i));
    c->from_state.resize(controller.states.size());
    for (const AnimatorTransition& t : controller.transitions) {
        Transition r;
        // A target the controller lacks becomes -1; update() tests for that before it indexes
        // states_.
        r.to = state_slot(t.to);
        for (const AnimatorCondition& cond : t.conditions)
            r.conditions.push_back(
                Condition{parameter_slot(cond.parameter), cond.mode, cond.threshold});
        r.has_exit_time = t.has_exit_time;
        r.exit_time = t.exit_time;
        r.can_transition_to_self = t.can_transition_to_self;
        // An empty source name stands for any state.
        if (t.from.empty()) {
            c->any_state.push_back(std::move(r));
        } else if (const int from = state_slot(t.from); from >= 0) {
            c->from_state[static_cast<std::size_t>(from)].push_back(std::move(r));
        }  // from a state the controller lacks: it can never fire
    }
    const auto waits_on_time = [](const std::vector<Transition>& ts) {
        return std::any_of(ts.begin(), ts.end(),
                           [](const Transition& t) { return t.has_exit_time; });
    };
    // An any-state transition can leave whichever state is current, so a single timed one marks
    // every state as timed.
    const bool any_timed = waits_on_time(c->any_state);
    for (const std::vector<Transition>& own : c->from_state)
        c->timed.push_back(any_timed || waits_on_time(own) ? 1 : 0);
    return c;
}

namespace {

// Compiled controllers by address; an entry whose controller is gone (or was made anew at
// the same address) is compiled again.
struct CompiledEntry {
    // Weak, so that the cache does not keep a controller alive; set_controller() locks it to learn
    // whether the entry still belongs to the same object.
    std::weak_ptr<const AnimatorController> controller;
    // Held without its type; set_controller() casts it back to Compiled.
    std::shared_ptr<const void> compiled;
};

std::map<const AnimatorController*, CompiledEntry>& compiled_controllers() {
    static std::map<const AnimatorController*, CompiledEntry> cache;
    return cache;
}

}  // namespace

void AnimatorStateMachine::set_controller(std::shared_ptr<const AnimatorController> controller) {
    // The old states go without their exit behaviours being called. All that points into the
    // former controller or its values, such as the state specs, current_ and slot_by_id_, has to
    // be reset along with it.
    controller_ = std::move(controller);
    compiled_.reset();
    slot_by_id_ = nullptr;
    slot_ids_ = 0;
    heap_values_.clear();
    values_ = inline_values_.data();
    settled_ = false;
    states_.clear();
    current_ = nullptr;
    current_index_ = -1;
    info_ = AnimatorStateInfo{};
    previous_normalized_ = -1.0f;
    has_pending_play_ = false;
    if (!controller_) {
        return;
    }
    auto& cache = compiled_controllers();
    // Expired entries are swept out only once the cache has grown past 256, so the usual call
    // costs a single look-up.
    if (cache.size() > 256)
        std::erase_if(cache, [](const auto& e) { return e.second.controller.expired(); });
    CompiledEntry& entry = cache[controller_.get()];
    auto known = std::static_pointer_cast<const Compiled>(entry.compiled);
    // The entry is reused if it was made for this very object, not for an earlier one at the same
    // address, and if the counts still match, which catches a controller that gained or lost parts
    // after it was compiled.
    if (entry.controller.lock() != controller_ || known == nullptr ||
        known->parameters != controller_->parameters.size() ||
        known->states != controller_->states.size() ||
        known->transitions != controller_->transitions.size()) {
        known = compile(*controller_);
        entry = CompiledEntry{controller_, known};
    }
    compiled_ = known;
    // A raw pointer for fast access; compiled_ owns the vector and must be kept as long as this is
    // used.
    slot_by_id_ = compiled_->slot_by_id.data();
    slot_ids_ = compiled_->slot_by_id.size();
    // Small controllers keep their values inside the machine; larger ones use the heap. Either way
    // values_ points at the storage in use, with one value per declared parameter in the same
    // order.
    if (controller_->parameters.size() > kInlineValues) {
        heap_values_.resize(controller_->parameters.size());
        values_ = heap_values_.data();
    }
    for (std::size_t i = 0; i < controller_->parameters.size(); ++i) {
        const AnimatorParameter& p = controller_->parameters[i];
        float v = p.default_value;
        if (p.type == AnimatorParameterType::int_value) {
            // Defaults are brought to the form the setters store: 2.7 for an integer becomes 2, a
            // non-finite one 0, and a non-zero bool or trigger 1.
            v = std::isfinite(v) ? std::trunc(v) : 0.0f;
        } else if (p.type == AnimatorParameterType::bool_value ||
                   p.type == AnimatorParameterType::trigger) {
            v = v != 0.0f ? 1.0f : 0.0f;
        }
        values_[i] = Value{p.type, v};
    }
    states_.reserve(controller_->states.size());
    for (const AnimatorStateSpec& s : controller_->states) {
        StateRuntime rt;
        // Points into the controller, which controller_ keeps alive; its states and events must
        // stay in place while a machine uses them.
        rt.spec = &s;
        for (const AnimationEventSpec& e : s.events) {
            rt.events.push_back(&e);
        }
        // Pointers are sorted because the controller is shared and const. The stable sort keeps
        // events with equal times in the order they were declared.
        std::stable_sort(rt.events.begin(), rt.events.end(),
                         [](const AnimationEventSpec* a, const AnimationEventSpec* b) {
                             return a->normalized_time < b->normalized_time;
                         });
        for (const StateBehaviourFactory& make : s.behaviours) {
            // Behaviours are made anew for each machine, so machines of one controller do not
            // share their state. An empty factory or a null result is skipped.
            if (make) {
                if (auto b = make()) {
                    rt.behaviours.push_back(std::move(b));
                }
            }
        }
        states_.push_back(std::move(rt));
    }
}

// Forgets the current state and a queued play() but keeps the controller and the parameter values.
// No exit behaviours run; the next update() enters the default state as if for the first time.
void AnimatorStateMachine::rebind() {
    settled_ = false;
    current_ = nullptr;
    current_index_ = -1;
    info_ = AnimatorStateInfo{};
    previous_normalized_ = -1.0f;
    has_pending_play_ = false;
}

// Searches in declaration order, so the index found is also the index into values_; -1 stands for
// no controller or no such name.
int AnimatorStateMachine::slot_of(std::string_view name) const {
    if (!controller_)
        return -1;
    const std::vector<AnimatorParameter>& params = controller_->parameters;
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (params[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

int AnimatorStateMachine::state_index(std::string_view state) const {
    for (std::size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].spec->name == state)
            return static_cast<int>(i);
    }
    return -1;
}

void AnimatorStateMachine::record(JournalKind kind, std::string_view what) const {
    const std::string& l = label();
    if (l.empty()) {
        journal().record(kind, what);
        return;
    }
    // With the label "Hero" and the state "Run" the entry reads "Hero:Run"; an empty label leaves
    // just the name, without a colon.
    std::string text;
    text.reserve(l.size() + 1 + what.size());
    text.append(l).append(1, ':').append(what);
    journal().record_text(kind, std::move(text));
}

void AnimatorStateMachine::set_float(std::string_view name, float value) {
    // Refused before the look-up, so the former value stays; a stored NaN would make greater, less
    // and equals fail in every condition.
    if (!std::isfinite(value)) {
        return;
    }
    if (Value* v = value_at(slot_of(name), AnimatorParameterType::float_value)) {
        assign(*v, value);
    }
}

void AnimatorStateMachine::set_float(AnimatorParameterId id, float value) {
    if (!std::isfinite(value)) {
        return;
    }
    if (Value* v = value_at(slot_of(id), AnimatorParameterType::float_value)) {
        assign(*v, value);
    }
}

void AnimatorStateMachine::set_integer(std::string_view name, int value) {
    if (Value* v = value_at(slot_of(name), AnimatorParameterType::int_value)) {
        // Integers are stored as floats, like all parameter values, so that conditions need a
        // single kind of comparison. Whole numbers up to 16777216 are held exactly.
        assign(*v, static_cast<float>(value));
    }
}

void AnimatorStateMachine::set_bool(std::string_view name, bool value) {
    if (Value* v = value_at(slot_of(name), AnimatorParameterType::bool_value)) {
        assign(*v, value ? 1.0f : 0.0f);
    }
}

void AnimatorStateMachine::set_trigger(std::string_view name) {
    if (Value* v = value_at(slot_of(name), AnimatorParameterType::trigger)) {
        assign(*v, 1.0f);
        // Journalled on each call that finds the trigger, even if it was already set.
        record(JournalKind::animator_trigger, name);
    }
}

void AnimatorStateMachine::set_trigger(AnimatorParameterId id) {
    // The slot is kept because it also finds the parameter's name, which the journal needs and the
    // id does not carry.
    const int slot = slot_of(id);
    if (Value* v = value_at(slot, AnimatorParameterType::trigger)) {
        assign(*v, 1.0f);
        record(JournalKind::animator_trigger,
               controller_->parameters[static_cast<std::size_t>(slot)].name);
    }
}

void AnimatorStateMachine::reset_trigger(std::string_view name) {
    if (Value* v = value_at(slot_of(name), AnimatorParameterType::trigger)) {
        assign(*v, 0.0f);
    }
}

float AnimatorStateMachine::get_float(std::string_view name) const {
    const Value* v = value_at(slot_of(name), AnimatorParameterType::float_value);
    return v ? v->value : 0.0f;
}

float AnimatorStateMachine::get_float(AnimatorParameterId id) const {
    const Value* v = value_at(slot_of(id), AnimatorParameterType::float_value);
    return v ? v->value : 0.0f;
}

int AnimatorStateMachine::get_integer(std::string_view name) const {
    const Value* v = value_at(slot_of(name), AnimatorParameterType::int_value);
    return v ? static_cast<int>(v->value) : 0;
}

bool AnimatorStateMachine::get_bool(std::string_view name) const {
    const Value* v = value_at(slot_of(name), AnimatorParameterType::bool_value);
    return v != nullptr && v->value != 0.0f;
}

bool AnimatorStateMachine::get_trigger(std::string_view name) const {
    const Value* v = value_at(slot_of(name), AnimatorParameterType::trigger);
    return v != nullptr && v->value != 0.0f;
}

bool AnimatorStateMachine::has_parameter(std::string_view name) const {
    // True for a parameter of any type, unlike the getters, which also ask for the matching one.
    return slot_of(name) >= 0;
}

bool AnimatorStateMachine::is_in_state(AnimatorStateId state) const {
    // The index test matters: a state this controller lacks gives -1, which would otherwise equal
    // the -1 of a machine that has not entered a state. A current state also implies that
    // compiled_ is set.
    return current_ != nullptr && current_index_ >= 0 &&
           current_index_ == at(compiled_->state_by_id, state.value);
}

bool AnimatorStateMachine::condition_holds(const Condition& c) const {
    if (c.slot < 0) {
        return false;  // a condition on a missing parameter never holds
    }
    // Bools and triggers are stored as 0 or 1, so if_true and if_false serve both; equals and
    // not_equal compare exactly.
    const float v = values_[static_cast<std::size_t>(c.slot)].value;
    switch (c.mode) {
        case AnimatorConditionMode::if_true:
            return v != 0.0f;
        case AnimatorConditionMode::if_false:
            return v == 0.0f;
        case AnimatorConditionMode::greater:
            return v > c.threshold;
        case AnimatorConditionMode::less:
            return v < c.threshold;
        case AnimatorConditionMode::equals:
            return v == c.threshold;
        case AnimatorConditionMode::not_equal:
            return v != c.threshold;
    }
    return false;
}

// Looks at the stretch of time the last advance() covered, since update() picks a transition
// before it moves the time on. An exit time passed in one update is therefore taken in the next.
bool AnimatorStateMachine::exit_time_reached(const Transition& t) const {
    if (!t.has_exit_time) {
        return true;
    }
    if (info_.loop) {
        // A looping state offers its exit once per cycle, in the step that passed it.
        return crossed_cyclic(previous_normalized_, info_.normalized_time, t.exit_time);
    }
    // Without a loop the time stays past the exit, so the transition can still fire later, when
    // its conditions come to hold.
    return info_.normalized_time >= t.exit_time;
}

// The first match wins: any-state transitions come before the state's own, both in declaration
// order. A transition needs its exit time and all its conditions; one with neither fires at once.
const AnimatorStateMachine::Transition* AnimatorStateMachine::pick_transition() const {
    const auto holds = [&](const Transition& t) {
        if (!exit_time_reached(t))
            return false;
        for (const Condition& c : t.conditions) {
            if (!condition_holds(c))
                return false;
        }
        return true;
    };
    for (const Transition& t : compiled_->any_state) {
        // Without this test an any-state transition whose condition stays true would enter its own
        // target again on each update. A state's own transition to itself is not held back.
        if ((t.can_transition_to_self || t.to != current_index_) && holds(t)) {
            return &t;
        }
    }
    if (current_index_ >= 0) {
        for (const Transition& t :
             compiled_->from_state[static_cast<std::size_t>(current_index_)]) {
            if (holds(t)) {
                return &t;
            }
        }
    }
    return nullptr;
}

AnimatorStateMachine::StateRuntime* AnimatorStateMachine::find_runtime(std::string_view state) {
    for (StateRuntime& s : states_) {
        if (s.spec->name == state) {
            return &s;
        }
    }
    return nullptr;
}

// Runs the exit behaviours, switches the state, writes the journal entry, then runs the enter
// behaviours. Callers hold updating_ true, so a play() made by a behaviour is queued and does not
// change current_ in the middle of these loops. next must be an element of states_, as its index
// is found by subtraction.
void AnimatorStateMachine::change_state(StateRuntime* next, float normalized_time) {
    if (current_ != nullptr && owner_ != nullptr) {
        // Copies: a behaviour may change the machine's state info while it runs.
        const AnimatorStateInfo leaving = info_;
        for (auto& b : current_->behaviours) {
            b->on_state_exit(*owner_, leaving);
        }
    }
    // Switched after the exit behaviours, which therefore still see the old state as current, and
    // before the enter behaviours, which see the new one.
    current_ = next;
    current_index_ = static_cast<int>(next - states_.data());
    settled_ = false;
    const AnimatorStateSpec& spec = *next->spec;
    // A length that is zero, negative or non-finite is stored as 0, which advance() treats as a
    // state that is over at once; info_ still carries the length as declared.
    current_length_ = spec.length > 0.0f && std::isfinite(spec.length) ? spec.length : 0.0f;
    // A negative speed becomes 0 and a non-finite one -1; with either, advance() takes a step of
    // 0.
    current_speed_ = std::isfinite(spec.speed) ? std::max(spec.speed, 0.0f) : -1.0f;
    current_has_events_ = !spec.events.empty();
    current_updates_behaviours_ =
        std::any_of(next->behaviours.begin(), next->behaviours.end(),
                    [](const std::unique_ptr<StateMachineBehaviour>& b) { return b->updates(); });
    const float start = std::isfinite(normalized_time) ? std::max(normalized_time, 0.0f) : 0.0f;
    info_ = AnimatorStateInfo{next->spec->name, next->spec->length, next->spec->loop, start};
    // The -1 marks a state entered at its beginning, so that advance() includes events at time 0.
    // A later start, such as 0.5, is recorded as already passed, and events at or before 0.5 are
    // not sent.
    previous_normalized_ = start > 0.0f ? start : -1.0f;
    record(JournalKind::animator_state, info_.name);
    if (owner_ != nullptr) {
        const AnimatorStateInfo entering = info_;
        for (auto& b : current_->behaviours) {
            b->on_state_enter(*owner_, entering);
        }
    }
}

void AnimatorStateMachine::advance(float dt) {
    // The state's length and speed as change_state read them: no look into the state's
    // description unless it has events.
    const float length = current_length_;
    const float step =
        std::isfinite(dt) && dt > 0.0f && current_speed_ >= 0.0f ? dt * current_speed_ : 0.0f;
    // Events are due in the range above from and up to to, so one at exactly 0 needs a start
    // slightly below it. The next step sees a previous time of 0 and does not send it again.
    const float from = previous_normalized_ < 0.0f && info_.normalized_time == 0.0f
                           ? -1e-6f  // just entered: events at 0 are due
                           : info_.normalized_time;
    float to = info_.normalized_time;
    if (length > 0.0f) {
        // Time is counted in lengths of the state: with length 2 and speed 1, a dt of 0.5 adds
        // 0.25. It keeps growing past 1, and in a loop the whole part counts the cycles.
        to += step / length;
    } else if (step > 0.0f || previous_normalized_ < 0.0f) {
        to = std::max(to, 1.0f);  // a state without length is over at once
    }
    // Kept before the time moves on, because exit_time_reached() needs both ends of this step.
    previous_normalized_ = info_.normalized_time;
    info_.normalized_time = to;

    if (!(to > from) || !current_has_events_) {
        return;
    }
    const AnimatorStateSpec& spec = *current_->spec;
    // Events in time order within each cycle; a state left by an event's receiver stops here.
    const StateRuntime* const self = current_;
    // Starts with the cycle that from lies in. For a loop going from 1.9 to 2.1, cycle 1 sends an
    // event placed at 0.95 (1.95) and cycle 2 one placed at 0.05 (2.05), while 1.05 and 2.95 fall
    // outside.
    float cycle = std::floor(std::max(from, 0.0f));
    for (int n = 0; n < max_event_cycles && cycle <= to; ++n, cycle += 1.0f) {
        for (const AnimationEventSpec* ep : self->events) {
            const AnimationEventSpec& e = *ep;
            const float at = spec.loop ? cycle + e.normalized_time : e.normalized_time;
            if (at > from && at <= to) {
                AnimationEvent ev{e.function,      e.string_parameter, e.float_parameter,
                                  e.int_parameter, spec.name,          at};
                if (event_sink_) {
                    event_sink_(ev);
                }
                // A receiver's play() is only queued during an update, so the pending flag reveals
                // it; current_ itself differs after a rebind(). In both cases the remaining events
                // belong to a state that is being left.
                if (current_ != self || has_pending_play_) {
                    return;
                }
            }
        }
        // A state that does not loop uses its event times as they are, so a second pass would send
        // the same events again.
        if (!spec.loop) {
            break;
        }
    }
}

void AnimatorStateMachine::apply_pending_play() {
    while (has_pending_play_) {
        // Cleared before the change, so that a play() made by an exit or enter behaviour sets it
        // anew and the loop takes that one next.
        has_pending_play_ = false;
        if (StateRuntime* next = find_runtime(pending_state_)) {
            change_state(next, pending_time_);
        }
    }
}

void AnimatorStateMachine::settle() {
    // Nothing fired. A transition without an exit time waits on a parameter's change; one
    // whose exit time has passed in a state that does not loop, too (its time stays past).
    // Only one whose exit time lies ahead can fire on time alone: the machine rests until
    // its normalised time reaches the earliest of those. A looping state offers its exits
    // once per cycle, so a timed one there never rests.
    const std::size_t index = static_cast<std::size_t>(current_index_);
    if (compiled_->timed[index] == 0) {
        settled_ = true;
        settled_until_ = std::numeric_limits<float>::infinity();
        return;
    }
    // Leaves settled_ as it is, so transitions go on being examined in each update.
    if (info_.loop)
        return;
    float until = std::numeric_limits<float>::infinity();
    const auto earliest = [&](const std::vector<Transition>& ts) {
        for (const Transition& t : ts) {
            // At time 0.3 with exit times 0.25, 0.8 and 0.9 the machine rests until 0.8. The one
            // at 0.25 has passed and now waits on a parameter; if none lies ahead, the limit stays
            // infinite.
            if (t.has_exit_time && t.exit_time > info_.normalized_time)
                until = std::min(until, t.exit_time);
        }
    };
    earliest(compiled_->any_state);
    earliest(compiled_->from_state[index]);
    settled_ = true;
    settled_until_ = until;
}

// The order matters: a transition is chosen from the time the last update reached, then the whole
// of dt goes to the state that is current afterwards, then behaviours hear of the result. Queued
// plays are applied between these stages, so each stage starts with a settled choice of state. A
// call from inside a running update returns at once.
void AnimatorStateMachine::update(float dt) {
    // The compiled form says as much as the controller and its states here, from memory
    // that all machines of one controller share.
    if (compiled_ == nullptr || compiled_->states == 0 || updating_) {
        return;
    }
    // At rest in a state without events or updating behaviours, a step only moves the time on:
    // there is nothing to call, and so nothing that could play another state meanwhile.
    if (resting() && current_ != nullptr && !current_has_events_ && !current_updates_behaviours_ &&
        !has_pending_play_) {
        advance(dt);
        return;
    }
    updating_ = true;
    if (current_ == nullptr) {
        // An empty default name means the first state, and so does a name that no state has.
        StateRuntime* first = controller_->default_state.empty()
                                  ? &states_.front()
                                  : find_runtime(controller_->default_state);
        change_state(first != nullptr ? first : &states_.front(), 0.0f);
        apply_pending_play();
    }
    const bool rested = resting();
    const Transition* t = rested ? nullptr : pick_transition();
    if (t == nullptr && !rested && current_index_ >= 0)
        settle();
    if (t != nullptr) {
        // Only the chosen transition uses up its triggers; those of others stay set. They are
        // cleared before the state changes, so a trigger set by an exit or enter behaviour
        // survives for the next update.
        for (const Condition& c : t->conditions) {
            if (Value* v = value_at(c.slot, AnimatorParameterType::trigger)) {
                assign(*v, 0.0f);
            }
        }
        if (t->to >= 0) {
            change_state(&states_[static_cast<std::size_t>(t->to)], 0.0f);
        }
        apply_pending_play();
    }
    advance(dt);
    // Applies a play() requested by an event receiver, so the updating behaviours below are those
    // of the state just entered.
    apply_pending_play();
    if (current_ != nullptr && owner_ != nullptr && current_updates_behaviours_) {
        const AnimatorStateInfo now = info_;
        const StateRuntime* const self = current_;
        for (auto& b : current_->behaviours) {
            if (!b->updates())
                continue;
            b->on_state_update(*owner_, now);
            // The remaining behaviours belong to a state that is no longer current or is about to
            // be left, so they are not called.
            if (current_ != self || has_pending_play_) {
                break;
            }
        }
    }
    apply_pending_play();
    updating_ = false;
}

bool AnimatorStateMachine::play(std::string_view state, float normalized_time) {
    if (!controller_ || find_runtime(state) == nullptr) {
        return false;
    }
    // Called from a behaviour or event receiver. True means the request is accepted, not that the
    // state is entered yet; a second request before it is applied replaces the first.
    if (updating_) {
        has_pending_play_ = true;
        pending_state_ = std::string(state);
        pending_time_ = normalized_time;
        return true;
    }
    // Held during the change so that a play() from an exit or enter behaviour is queued for
    // apply_pending_play() and does not nest inside change_state().
    updating_ = true;
    change_state(find_runtime(state), normalized_time);
    apply_pending_play();
    updating_ = false;
    return true;
}

}  // namespace engine
