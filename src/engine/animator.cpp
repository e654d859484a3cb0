/*
 * Ties a state machine to a component's life. Enabled animators sit in one shared list that
 * step_animators() walks; step() scales the time and updates the machine, and the machine's events
 * come back through the sink set in the constructor to dispatch(). There they go to the registered
 * handlers first, then to the receiver components on the same object.
 */
#include "engine/animator.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/input_frame.hpp"
#include "engine/log.hpp"

namespace engine {

namespace {

LiveList<Animator>& animators() {
    static LiveList<Animator> list;
    return list;
}

}  // namespace

Animator::Animator() {
    machine_.set_owner(this);
    // The sink captures this; the machine is a member, so it does not outlive the animator it
    // calls.
    machine_.set_event_sink([this](const AnimationEvent& e) { dispatch(e); });
}

Animator::~Animator() = default;

bool Animator::set_controller(std::string_view name) {
    auto c = find_animator_controller(name);
    if (!c) {
        log_error(fmt::format("No animator controller named \"{}\"", name));
        return false;
    }
    set_controller(std::move(c));
    return true;
}

void Animator::set_controller(std::shared_ptr<const AnimatorController> controller) {
    machine_.set_controller(std::move(controller));
}

void Animator::set_trigger(std::string_view name) {
    machine_.set_trigger(name);
}

bool Animator::play(std::string_view state, float normalized_time) {
    return machine_.play(state, normalized_time);
}

void Animator::set_speed(float s) {
    if (std::isfinite(s) && s >= 0.0f) {
        speed_ = s;
    }
}

void Animator::add_event_handler(std::string_view function, Ref<Tracked> owner,
                                 EventHandler handler) {
    if (handler) {
        handlers_.push_back(Handler{std::string(function), std::move(owner), std::move(handler)});
    }
}

void Animator::dispatch(const AnimationEvent& event) {
    if (!alive()) {
        return;
    }
    // Handlers of dead owners are dropped here, when an event arrives, not at the moment the owner
    // dies.
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(),
                                   [](const Handler& h) { return !h.owner; }),
                    handlers_.end());
    // Copies: a handler may add handlers or components while it runs.
    const std::vector<Handler> handlers = handlers_;
    for (const Handler& h : handlers) {
        // The owner is tested again because an earlier handler of this same event may have
        // destroyed it.
        if (h.function == event.function && h.owner) {
            h.fn(event);
        }
    }
    // A handler may have destroyed the animator, and its object must not be read then.
    if (!alive()) {
        return;
    }
    // Gathered as references before the first call, since a receiver may add or destroy components
    // and so disturb a walk over the list.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : object().components()) {
        if (c->alive() && dynamic_cast<AnimationEventReceiver*>(c.get()) != nullptr) {
            receivers.emplace_back(c.get());
        }
    }
    for (const Ref<Component>& r : receivers) {
        if (Component* c = r.get()) {
            dynamic_cast<AnimationEventReceiver*>(c)->on_animation_event(event);
        }
    }
}

void Animator::step(float dt) {
    if (!std::isfinite(dt) || dt < 0.0f) {
        // A bad step becomes zero instead of being skipped, so transitions that wait on parameters
        // can still happen.
        dt = 0.0f;
    }
    machine_.update(dt * speed_);
}

void Animator::awake() {
    install_frame_passes();
    // The journal names the machine after its object, as the object is named at the time.
    machine_.set_label_source(&object().name());
}

void Animator::on_enable() {
    machine_.rebind();
    animators().add(this);
}

void Animator::on_disable() {
    animators().remove(this);
}

std::size_t active_animator_count() {
    return animators().count_active();
}

void step_animators(float dt) {
    animators().for_each_active([dt](Animator& a) { a.step(dt); });
}

}  // namespace engine
