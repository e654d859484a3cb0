#pragma once
// An immediate-mode GUI that records instead of drawing.
//
// A GUI pass runs once per frame (in the input phase, after input is applied): every
// enabled GuiBehaviour gets on_gui(gui) and declares its boxes, labels, scroll views and
// buttons. The pass's declarations are kept until the next pass, so a test or the front end
// can read what is on screen. press(label) queues a press: in the next pass the first
// button declared with that label returns true, once; a press that meets no such button in
// that pass is dropped.

#include <string>
#include <string_view>
#include <vector>

#include "engine/math.hpp"
#include "engine/object.hpp"

namespace engine {

struct GuiRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

enum class GuiElementKind { box, label, button, scroll_view_begin, scroll_view_end };

struct GuiElement {
    GuiElementKind kind = GuiElementKind::label;
    GuiRect rect;
    std::string text;
    // Nesting depth: elements inside a scroll view are one deeper.
    int depth = 0;
    // For a scroll view: the size of what it scrolls over, and the scroll position it was
    // declared with.
    GuiRect content;
    Vector2 scroll_position{0.0f};
};

class ImmediateGui {
  public:
    // --- declarations, during a pass ---
    void box(const GuiRect& rect, std::string_view text = {});
    void label(const GuiRect& rect, std::string_view text);
    // True in the pass that consumes a queued press of this label.
    bool button(const GuiRect& rect, std::string_view text);
    // Returns the scroll position to keep (the given one: nothing scrolls by itself).
    Vector2 begin_scroll_view(const GuiRect& rect, Vector2 scroll_position, const GuiRect& content);
    void end_scroll_view();

    // --- the pass ---
    void begin_pass();
    void end_pass();

    // --- tests and the front end ---
    // Queues a press of the button with this label for the next pass.
    void press(std::string_view label);
    // Whether the last finished pass declared a button with this label.
    bool has_button(std::string_view label) const;
    std::vector<std::string> button_labels() const;
    std::vector<std::string> labels() const;
    const std::vector<GuiElement>& elements() const { return shown_; }
    std::size_t pending_presses() const { return presses_.size(); }
    void reset();

  private:
    GuiElement& add(GuiElementKind kind, const GuiRect& rect, std::string_view text);

    std::vector<GuiElement> building_;
    std::vector<GuiElement> shown_;
    std::vector<std::string> presses_;
    int depth_ = 0;
};

// The process-wide GUI recorder.
ImmediateGui& gui();

// A component that declares immediate-mode GUI each frame.
class GuiBehaviour : public Component {
  public:
    virtual void on_gui(ImmediateGui& gui) = 0;

    void on_enable() override;
    void on_disable() override;
};

// One GUI pass: every enabled GuiBehaviour declares its GUI (the input phase runs it).
void run_gui_pass();

}  // namespace engine
