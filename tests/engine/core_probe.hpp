#pragma once
// A component that writes every callback it receives into a shared event list and can run
// a test's code at any of them.

#include <functional>
#include <string>
#include <vector>

#include "engine/core.hpp"

namespace core_test {

struct EventLog {
    std::vector<std::string> events;
    void add(const std::string& who, const char* what) { events.push_back(who + ":" + what); }
    // Events joined with blanks, optionally only those of one kind of callback.
    std::string joined(const std::string& only = {}) const {
        std::string out;
        for (const auto& e : events) {
            if (!only.empty() && e.substr(e.find(':') + 1) != only)
                continue;
            if (!out.empty())
                out += ' ';
            out += e;
        }
        return out;
    }
    std::size_t count(const std::string& event) const {
        std::size_t n = 0;
        for (const auto& e : events)
            n += e == event ? 1 : 0;
        return n;
    }
    void clear() { events.clear(); }
};

class Probe : public engine::Component {
  public:
    using Hook = std::function<void(Probe&)>;
    Probe(std::string id, EventLog* log) : id(std::move(id)), log(log) {}

    void awake() override { fire("awake", on_awake); }
    void on_enable() override { fire("enable", on_enable_hook); }
    void start() override { fire("start", on_start); }
    void update() override { fire("update", on_update); }
    void fixed_update() override { fire("fixed", on_fixed); }
    void late_update() override { fire("late", on_late); }
    void on_disable() override { fire("disable", on_disable_hook); }
    void on_destroy() override { fire("destroy", on_destroy_hook); }
    void on_application_pause(bool paused) override {
        fire(paused ? "pause" : "resume", on_pause_hook);
    }
    void on_application_quit() override { fire("quit", on_quit_hook); }

    std::string id;
    EventLog* log;
    Hook on_awake, on_enable_hook, on_start, on_update, on_fixed, on_late, on_disable_hook,
        on_destroy_hook, on_pause_hook, on_quit_hook;

  private:
    void fire(const char* what, const Hook& hook) {
        if (log != nullptr)
            log->add(id, what);
        if (hook)
            hook(*this);
    }
};

// Only the callbacks a plain component has, so the runtime never calls its updates.
class Plain : public engine::Component {};

}  // namespace core_test
