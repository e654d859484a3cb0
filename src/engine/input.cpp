#include "engine/input.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/input_frame.hpp"

namespace engine {

Input::Input() {
    set_default_bindings();
}

void Input::set_default_bindings() {
    bindings_.clear();
    bindings_["Fire1"] = {pointer_key(0), "LeftControl"};
    bindings_["Fire2"] = {pointer_key(1), "LeftAlt"};
    bindings_["Jump"] = {"Space"};
    bindings_["Cancel"] = {"Escape"};
    bindings_["Submit"] = {"Return"};
}

std::string Input::pointer_key(int button) {
    return fmt::format("Mouse{}", button);
}

int Input::pointer_button_of(std::string_view key) {
    constexpr std::string_view prefix = "Mouse";
    if (key.size() != prefix.size() + 1 || key.substr(0, prefix.size()) != prefix) {
        return -1;
    }
    const char d = key.back();
    return d >= '0' && d <= '9' ? d - '0' : -1;
}

void Input::queue_key_down(std::string_view key) {
    std::lock_guard lock(queue_mutex_);
    queue_.push_back(Event{Event::key_down, std::string(key), {}});
}

void Input::queue_key_up(std::string_view key) {
    std::lock_guard lock(queue_mutex_);
    queue_.push_back(Event{Event::key_up, std::string(key), {}});
}

void Input::queue_key_tap(std::string_view key) {
    std::lock_guard lock(queue_mutex_);
    queue_.push_back(Event{Event::key_down, std::string(key), {}});
    queue_.push_back(Event{Event::key_up, std::string(key), {}});
}

void Input::queue_pointer_move(Vector2 screen_position) {
    if (!is_finite(screen_position)) {
        return;
    }
    std::lock_guard lock(queue_mutex_);
    queue_.push_back(Event{Event::move, {}, screen_position});
}

void Input::queue_pointer_down(int button) {
    queue_key_down(pointer_key(button));
}

void Input::queue_pointer_up(int button) {
    queue_key_up(pointer_key(button));
}

void Input::begin_frame() {
    std::vector<Event> events;
    {
        std::lock_guard lock(queue_mutex_);
        events.swap(queue_);
    }
    down_.clear();
    up_.clear();
    pointer_actions_.clear();
    for (const Event& e : events) {
        apply(e);
    }
}

void Input::apply(const Event& e) {
    switch (e.kind) {
        case Event::key_down:
            if (held_.insert(e.key).second) {
                down_.insert(e.key);
                if (const int b = pointer_button_of(e.key); b >= 0) {
                    pointer_actions_.push_back(PointerAction{PointerAction::down, pointer_, b});
                }
            }
            break;
        case Event::key_up:
            if (held_.erase(e.key) > 0) {
                up_.insert(e.key);
                if (const int b = pointer_button_of(e.key); b >= 0) {
                    pointer_actions_.push_back(PointerAction{PointerAction::up, pointer_, b});
                }
            }
            break;
        case Event::move:
            if (e.position != pointer_) {
                pointer_ = e.position;
                pointer_actions_.push_back(PointerAction{PointerAction::move, pointer_, -1});
            }
            break;
    }
}

bool Input::get_key(std::string_view key) const {
    return held_.find(key) != held_.end();
}
bool Input::get_key_down(std::string_view key) const {
    return down_.find(key) != down_.end();
}
bool Input::get_key_up(std::string_view key) const {
    return up_.find(key) != up_.end();
}

bool Input::get_pointer_button(int button) const {
    return get_key(pointer_key(button));
}
bool Input::get_pointer_button_down(int button) const {
    return get_key_down(pointer_key(button));
}
bool Input::get_pointer_button_up(int button) const {
    return get_key_up(pointer_key(button));
}

bool Input::any_bound(std::string_view name, const std::set<std::string, std::less<>>& set) const {
    const auto it = bindings_.find(name);
    if (it == bindings_.end()) {
        return false;
    }
    return std::any_of(it->second.begin(), it->second.end(),
                       [&](const std::string& k) { return set.find(k) != set.end(); });
}

bool Input::get_button(std::string_view name) const {
    return any_bound(name, held_);
}

bool Input::get_button_down(std::string_view name) const {
    return any_bound(name, down_);
}

bool Input::get_button_up(std::string_view name) const {
    // Released this frame and no other key of the button still holds it.
    return any_bound(name, up_) && !any_bound(name, held_);
}

void Input::bind_button(std::string_view name, std::string_view key) {
    auto& keys = bindings_[std::string(name)];
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
        keys.emplace_back(key);
    }
}

void Input::clear_button(std::string_view name) {
    const auto it = bindings_.find(name);
    if (it != bindings_.end()) {
        bindings_.erase(it);
    }
}

void Input::reset() {
    {
        std::lock_guard lock(queue_mutex_);
        queue_.clear();
    }
    held_.clear();
    down_.clear();
    up_.clear();
    pointer_actions_.clear();
    pointer_ = Vector2(0.0f);
    set_default_bindings();
}

Input& input() {
    install_frame_passes();
    static Input instance;
    return instance;
}

}  // namespace engine
