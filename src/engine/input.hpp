#pragma once
// Keyboard keys, the pointer and named buttons as the game reads them in a frame.
//
// Tests and the front end queue raw events (from any thread); the queue is applied at the
// start of a frame (the input phase), and from then until the next frame the queries answer
// for that frame: a key is "down" in the frame its press was applied, "up" in the frame its
// release was applied, and held from its press until its release. A press and a release
// queued for one frame both show (down and up true, held false afterwards).
//
// Keys are named ("Escape" is the back key, "Space", "Return", "A", "LeftControl", ...).
// Pointer button i is also the key "Mouse<i>". Named buttons ("Fire1", "Jump", "Cancel",
// "Submit") are bound to keys; a button is held while any of its keys is held.
//
// Pointer positions are screen pixels with the origin at the bottom left, y up.
//
// The first call of input() installs the layer's frame passes on the runtime: make it (or
// install_frame_passes()) on the main thread before another thread feeds input.

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.hpp"

namespace engine {

// The phone's back key.
inline constexpr std::string_view kBackKey = "Escape";

class Input {
  public:
    Input();

    // --- feeding (any thread) ---
    void queue_key_down(std::string_view key);
    void queue_key_up(std::string_view key);
    // A press and release of one key in the same frame.
    void queue_key_tap(std::string_view key);
    void queue_pointer_move(Vector2 screen_position);
    void queue_pointer_down(int button = 0);
    void queue_pointer_up(int button = 0);

    // Applies the queued events: called once per frame before anything reads input.
    void begin_frame();

    // --- queries (main thread) ---
    bool get_key(std::string_view key) const;
    bool get_key_down(std::string_view key) const;
    bool get_key_up(std::string_view key) const;
    bool any_key() const { return !held_.empty(); }

    // The pointer's moves, presses and releases applied this frame, in order, each with the
    // pointer position at that moment (the UI event system replays them).
    struct PointerAction {
        enum Kind { move, down, up } kind;
        Vector2 position;
        int button;
    };
    const std::vector<PointerAction>& pointer_actions() const { return pointer_actions_; }
    bool any_key_down() const { return !down_.empty(); }

    Vector2 pointer_position() const { return pointer_; }
    bool get_pointer_button(int button) const;
    bool get_pointer_button_down(int button) const;
    bool get_pointer_button_up(int button) const;

    bool get_button(std::string_view name) const;
    bool get_button_down(std::string_view name) const;
    bool get_button_up(std::string_view name) const;
    // Adds `key` to the keys of the named button.
    void bind_button(std::string_view name, std::string_view key);
    void clear_button(std::string_view name);

    // Forgets every state and queued event and restores the default bindings.
    void reset();

    static std::string pointer_key(int button);
    // The button of a "Mouse<i>" key name, or -1.
    static int pointer_button_of(std::string_view key);

  private:
    struct Event {
        enum Kind { key_down, key_up, move } kind;
        std::string key;
        Vector2 position{0.0f};
    };
    void apply(const Event& e);
    bool any_bound(std::string_view name, const std::set<std::string, std::less<>>& set) const;
    void set_default_bindings();

    mutable std::mutex queue_mutex_;
    std::vector<Event> queue_;

    std::set<std::string, std::less<>> held_;
    std::set<std::string, std::less<>> down_;
    std::set<std::string, std::less<>> up_;
    Vector2 pointer_{0.0f};
    std::vector<PointerAction> pointer_actions_;
    std::map<std::string, std::vector<std::string>, std::less<>> bindings_;
};

// The process-wide input state.
Input& input();

}  // namespace engine
