#include "engine/animator_controller.hpp"

#include <algorithm>
#include <cmath>

#include "engine/log.hpp"

namespace engine {

namespace {

std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>>& controllers() {
    static std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> map;
    return map;
}

// Whether some point e + k (k = 0, 1, ...) lies in (from, to].
bool crossed_cyclic(float from, float to, float e) {
    if (!(to > from)) {
        return false;
    }
    // The first e + k above `from`.
    float first = e;
    if (first <= from) {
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
    return states.back();
}

AnimatorTransition& AnimatorController::add_transition(std::string from, std::string to) {
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    transitions.push_back(std::move(t));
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
    controllers()[controller->name] = std::move(controller);
}

std::shared_ptr<const AnimatorController> find_animator_controller(std::string_view name) {
    const auto it = controllers().find(name);
    return it == controllers().end() ? nullptr : it->second;
}

void clear_animator_controllers() {
    controllers().clear();
}

// --- the running machine ---------------------------------------------------------------

void AnimatorStateMachine::set_controller(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    values_.clear();
    states_.clear();
    current_ = nullptr;
    info_ = AnimatorStateInfo{};
    previous_normalized_ = -1.0f;
    has_pending_play_ = false;
    if (!controller_) {
        return;
    }
    for (const AnimatorParameter& p : controller_->parameters) {
        float v = p.default_value;
        if (p.type == AnimatorParameterType::int_value) {
            v = std::isfinite(v) ? std::trunc(v) : 0.0f;
        } else if (p.type == AnimatorParameterType::bool_value ||
                   p.type == AnimatorParameterType::trigger) {
            v = v != 0.0f ? 1.0f : 0.0f;
        }
        values_.emplace(p.name, Value{p.type, v});
    }
    states_.reserve(controller_->states.size());
    for (const AnimatorStateSpec& s : controller_->states) {
        StateRuntime rt;
        rt.spec = &s;
        for (const AnimationEventSpec& e : s.events) {
            rt.events.push_back(&e);
        }
        std::stable_sort(rt.events.begin(), rt.events.end(),
                         [](const AnimationEventSpec* a, const AnimationEventSpec* b) {
                             return a->normalized_time < b->normalized_time;
                         });
        for (const StateBehaviourFactory& make : s.behaviours) {
            if (make) {
                if (auto b = make()) {
                    rt.behaviours.push_back(std::move(b));
                }
            }
        }
        states_.push_back(std::move(rt));
    }
}

void AnimatorStateMachine::rebind() {
    current_ = nullptr;
    info_ = AnimatorStateInfo{};
    previous_normalized_ = -1.0f;
    has_pending_play_ = false;
}

AnimatorStateMachine::Value* AnimatorStateMachine::find_value(std::string_view name,
                                                              AnimatorParameterType type) {
    const auto it = values_.find(name);
    if (it == values_.end() || it->second.type != type) {
        return nullptr;
    }
    return &it->second;
}

const AnimatorStateMachine::Value* AnimatorStateMachine::find_value(
    std::string_view name, AnimatorParameterType type) const {
    const auto it = values_.find(name);
    if (it == values_.end() || it->second.type != type) {
        return nullptr;
    }
    return &it->second;
}

const AnimatorStateMachine::Value* AnimatorStateMachine::find_any(std::string_view name) const {
    const auto it = values_.find(name);
    return it == values_.end() ? nullptr : &it->second;
}

void AnimatorStateMachine::set_float(std::string_view name, float value) {
    if (!std::isfinite(value)) {
        return;
    }
    if (Value* v = find_value(name, AnimatorParameterType::float_value)) {
        v->value = value;
    }
}

void AnimatorStateMachine::set_integer(std::string_view name, int value) {
    if (Value* v = find_value(name, AnimatorParameterType::int_value)) {
        v->value = static_cast<float>(value);
    }
}

void AnimatorStateMachine::set_bool(std::string_view name, bool value) {
    if (Value* v = find_value(name, AnimatorParameterType::bool_value)) {
        v->value = value ? 1.0f : 0.0f;
    }
}

void AnimatorStateMachine::set_trigger(std::string_view name) {
    if (Value* v = find_value(name, AnimatorParameterType::trigger)) {
        v->value = 1.0f;
        journal().record(JournalKind::animator_trigger,
                         label_.empty() ? std::string(name) : label_ + ":" + std::string(name));
    }
}

void AnimatorStateMachine::reset_trigger(std::string_view name) {
    if (Value* v = find_value(name, AnimatorParameterType::trigger)) {
        v->value = 0.0f;
    }
}

float AnimatorStateMachine::get_float(std::string_view name) const {
    const Value* v = find_value(name, AnimatorParameterType::float_value);
    return v ? v->value : 0.0f;
}

int AnimatorStateMachine::get_integer(std::string_view name) const {
    const Value* v = find_value(name, AnimatorParameterType::int_value);
    return v ? static_cast<int>(v->value) : 0;
}

bool AnimatorStateMachine::get_bool(std::string_view name) const {
    const Value* v = find_value(name, AnimatorParameterType::bool_value);
    return v != nullptr && v->value != 0.0f;
}

bool AnimatorStateMachine::get_trigger(std::string_view name) const {
    const Value* v = find_value(name, AnimatorParameterType::trigger);
    return v != nullptr && v->value != 0.0f;
}

bool AnimatorStateMachine::has_parameter(std::string_view name) const {
    return find_any(name) != nullptr;
}

bool AnimatorStateMachine::condition_holds(const AnimatorCondition& c) const {
    const Value* v = find_any(c.parameter);
    if (v == nullptr) {
        return false;  // a condition on a missing parameter never holds
    }
    switch (c.mode) {
        case AnimatorConditionMode::if_true:
            return v->value != 0.0f;
        case AnimatorConditionMode::if_false:
            return v->value == 0.0f;
        case AnimatorConditionMode::greater:
            return v->value > c.threshold;
        case AnimatorConditionMode::less:
            return v->value < c.threshold;
        case AnimatorConditionMode::equals:
            return v->value == c.threshold;
        case AnimatorConditionMode::not_equal:
            return v->value != c.threshold;
    }
    return false;
}

bool AnimatorStateMachine::exit_time_reached(const AnimatorTransition& t) const {
    if (!t.has_exit_time) {
        return true;
    }
    if (current_->spec->loop) {
        // A looping state offers its exit once per cycle, in the step that passed it.
        return crossed_cyclic(previous_normalized_, info_.normalized_time, t.exit_time);
    }
    return info_.normalized_time >= t.exit_time;
}

const AnimatorTransition* AnimatorStateMachine::pick_transition() const {
    const auto holds = [&](const AnimatorTransition& t) {
        return exit_time_reached(t) &&
               std::all_of(t.conditions.begin(), t.conditions.end(),
                           [&](const AnimatorCondition& c) { return condition_holds(c); });
    };
    for (const AnimatorTransition& t : controller_->transitions) {
        if (t.from.empty() && (t.can_transition_to_self || t.to != info_.name) && holds(t)) {
            return &t;
        }
    }
    for (const AnimatorTransition& t : controller_->transitions) {
        if (!t.from.empty() && t.from == info_.name && holds(t)) {
            return &t;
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

void AnimatorStateMachine::change_state(StateRuntime* next, float normalized_time) {
    if (current_ != nullptr && owner_ != nullptr) {
        // Copies: a behaviour may change the machine's state info while it runs.
        const AnimatorStateInfo leaving = info_;
        for (auto& b : current_->behaviours) {
            b->on_state_exit(*owner_, leaving);
        }
    }
    current_ = next;
    const float start = std::isfinite(normalized_time) ? std::max(normalized_time, 0.0f) : 0.0f;
    info_ = AnimatorStateInfo{next->spec->name, next->spec->length, next->spec->loop, start};
    previous_normalized_ = start > 0.0f ? start : -1.0f;
    journal().record(JournalKind::animator_state,
                     label_.empty() ? info_.name : label_ + ":" + info_.name);
    if (owner_ != nullptr) {
        const AnimatorStateInfo entering = info_;
        for (auto& b : current_->behaviours) {
            b->on_state_enter(*owner_, entering);
        }
    }
}

void AnimatorStateMachine::advance(float dt) {
    const AnimatorStateSpec& spec = *current_->spec;
    const float length = spec.length > 0.0f && std::isfinite(spec.length) ? spec.length : 0.0f;
    const float step = std::isfinite(dt) && dt > 0.0f && std::isfinite(spec.speed)
                           ? dt * std::max(spec.speed, 0.0f)
                           : 0.0f;
    const float from = previous_normalized_ < 0.0f && info_.normalized_time == 0.0f
                           ? -1e-6f  // just entered: events at 0 are due
                           : info_.normalized_time;
    float to = info_.normalized_time;
    if (length > 0.0f) {
        to += step / length;
    } else if (step > 0.0f || previous_normalized_ < 0.0f) {
        to = std::max(to, 1.0f);  // a state without length is over at once
    }
    previous_normalized_ = info_.normalized_time;
    info_.normalized_time = to;

    if (!(to > from) || spec.events.empty()) {
        return;
    }
    // Events in time order within each cycle; a state left by an event's receiver stops here.
    const StateRuntime* const self = current_;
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
                if (current_ != self || has_pending_play_) {
                    return;
                }
            }
        }
        if (!spec.loop) {
            break;
        }
    }
}

void AnimatorStateMachine::apply_pending_play() {
    while (has_pending_play_) {
        has_pending_play_ = false;
        if (StateRuntime* next = find_runtime(pending_state_)) {
            change_state(next, pending_time_);
        }
    }
}

void AnimatorStateMachine::update(float dt) {
    if (!controller_ || states_.empty() || updating_) {
        return;
    }
    updating_ = true;
    if (current_ == nullptr) {
        StateRuntime* first = controller_->default_state.empty()
                                  ? &states_.front()
                                  : find_runtime(controller_->default_state);
        change_state(first != nullptr ? first : &states_.front(), 0.0f);
        apply_pending_play();
    }
    if (const AnimatorTransition* t = pick_transition()) {
        for (const AnimatorCondition& c : t->conditions) {
            if (Value* v = find_value(c.parameter, AnimatorParameterType::trigger)) {
                v->value = 0.0f;
            }
        }
        if (StateRuntime* next = find_runtime(t->to)) {
            change_state(next, 0.0f);
        }
        apply_pending_play();
    }
    advance(dt);
    apply_pending_play();
    if (current_ != nullptr && owner_ != nullptr) {
        const AnimatorStateInfo now = info_;
        const StateRuntime* const self = current_;
        for (auto& b : current_->behaviours) {
            b->on_state_update(*owner_, now);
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
    if (updating_) {
        has_pending_play_ = true;
        pending_state_ = std::string(state);
        pending_time_ = normalized_time;
        return true;
    }
    updating_ = true;
    change_state(find_runtime(state), normalized_time);
    apply_pending_play();
    updating_ = false;
    return true;
}

}  // namespace engine
