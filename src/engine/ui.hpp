#pragma once
// The UI toolkit: rectangles, canvases, graphics (text, image), controls (button, toggle,
// slider, input field) and the event system that delivers pointer events to them.
//
// Space. Canvases draw over the screen: a canvas's rectangle covers the screen, its object
// stands at the screen's centre, and world positions of UI objects are screen pixels
// (origin bottom left, y up, z ignored). A RectTransform component lays out its object's
// rectangle inside the parent's: anchors (fractions of the parent rectangle), pivot
// (fraction of its own rectangle), size delta and anchored position (the pivot's offset
// from the anchor reference point). The anchored position is kept in the object's
// Transform (its local x and y), so moving the transform moves the rectangle.
//
// Events. The event system replays each frame's pointer actions (the primary pointer,
// button 0) in the input phase, or a test calls pointer_down / pointer_move / pointer_up
// directly. The object under the pointer is the topmost graphic whose rectangle contains the
// point (later canvases by sort order, then later in the hierarchy, are on top). A handler
// is the first component on the object or its parents that implements the handler
// interface. As a mainstream toolkit does:
//   * down goes to the pressed object's down handler (or, without one, its click handler);
//   * up goes to the object that received the press; click follows only when the release
//     is over that same object; a release over another object sends drop there;
//   * begin drag goes to the drag handler under the press once the pointer has moved past
//     the drag threshold; drag and end drag go to that same object wherever the pointer is.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/connection.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"

namespace engine {

// ---- layout -----------------------------------------------------------------------------

struct Rect {
    float x = 0.0f;  // left
    float y = 0.0f;  // bottom
    float width = 0.0f;
    float height = 0.0f;

    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 size() const { return {width, height}; }
    // Edges included.
    bool contains(Vector2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
};

// The screen's size in pixels (the application's screen width and height).
Vector2 ui_screen_size();

class RectTransform : public Component {
  public:
    Vector2 anchor_min() const { return anchor_min_; }
    Vector2 anchor_max() const { return anchor_max_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 size_delta() const { return size_delta_; }
    // Non-finite values are ignored. Changing anchors keeps the anchored position.
    void set_anchor_min(Vector2 a);
    void set_anchor_max(Vector2 a);
    void set_anchors(Vector2 min, Vector2 max);
    void set_pivot(Vector2 p);
    void set_size_delta(Vector2 s);

    Vector2 anchored_position() const;
    void set_anchored_position(Vector2 p);

    // The rectangle's size, and the rectangle in local space (pivot at the origin).
    Vector2 size() const;
    Rect rect() const;
    // Sets the size delta so that the rectangle has this size under the current anchors.
    void set_size(Vector2 size);

    // The parent's RectTransform, or nullptr (then the parent rectangle is the screen).
    RectTransform* parent_rect() const;
    // The rectangle's corners in world space (screen pixels): bottom left, top left, top
    // right, bottom right.
    std::vector<Vector3> world_corners() const;
    bool contains_screen_point(Vector2 screen_point) const;

  private:
    Vector2 parent_size() const;
    // The anchor reference point in the parent's local space (parent pivot at the origin).
    Vector2 anchor_reference() const;

    Vector2 anchor_min_{0.5f, 0.5f};
    Vector2 anchor_max_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 size_delta_{100.0f, 100.0f};
};

// The screen point (pixels) in the rectangle's local space (pivot at the origin). False when
// the rectangle's transform cannot be inverted (a zero scale) or the input is not finite.
bool screen_point_to_local_point_in_rectangle(const RectTransform& rect, Vector2 screen_point,
                                              Vector2& local_point);

// ---- canvases and graphics --------------------------------------------------------------

// The root of a piece of UI. Its rectangle follows the screen (checked every UI frame and
// when it is enabled); adding it adds a RectTransform when the object has none.
class Canvas : public Component {
  public:
    int sort_order() const { return sort_order_; }
    void set_sort_order(int order) { sort_order_ = order; }
    // Fits the canvas's rectangle to the screen.
    void fit_to_screen();

    void awake() override;
    void on_enable() override;

  private:
    int sort_order_ = 0;
};

class Graphic : public Component {
  public:
    Color color() const { return color_; }
    void set_color(Color c) { color_ = c; }
    // Whether the pointer can hit it.
    bool raycast_target() const { return raycast_target_; }
    void set_raycast_target(bool on) { raycast_target_ = on; }
    RectTransform* rect_transform() const;
    // Hit by a pointer at this screen point: active, enabled, a raycast target, under an
    // active canvas, and the point inside its rectangle.
    bool hit(Vector2 screen_point) const;
    Canvas* canvas() const;

    void awake() override;
    void on_enable() override;
    void on_disable() override;

  private:
    Color color_{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycast_target_ = true;
};

class Text : public Graphic {
  public:
    const std::string& text() const { return text_; }
    void set_text(std::string_view text) { text_ = std::string(text); }
    int font_size() const { return font_size_; }
    void set_font_size(int size) { font_size_ = size > 0 ? size : font_size_; }

  private:
    std::string text_;
    int font_size_ = 14;
};

// Writes `value` into a window's text field, when the field is set and still there.
inline void set_text(const Ref<Text>& text, std::string_view value) {
    if (Text* t = text.get())
        t->set_text(value);
}

class Image : public Graphic {
  public:
    // The sprite's name; empty for none.
    const std::string& sprite() const { return sprite_; }
    void set_sprite(std::string_view name) { sprite_ = std::string(name); }
    // How much of a filled image shows, in [0, 1] (clamped; non-finite ignored).
    float fill_amount() const { return fill_amount_; }
    void set_fill_amount(float amount);

  private:
    std::string sprite_;
    float fill_amount_ = 1.0f;
};

// ---- events -----------------------------------------------------------------------------

struct PointerEvent {
    Vector2 position{0.0f};
    Vector2 press_position{0.0f};
    // Movement since the previous pointer event.
    Vector2 delta{0.0f};
    int button = 0;
    int click_count = 0;
    bool dragging = false;
    bool use_drag_threshold = true;
    // The object under the pointer, the object that took the press, the object that gets
    // the drag events.
    Ref<Object> current_raycast;
    Ref<Object> press_object;
    Ref<Object> drag_object;
};

class PointerDownHandler {
  public:
    virtual ~PointerDownHandler() = default;
    virtual void on_pointer_down(const PointerEvent& event) = 0;
};
class PointerUpHandler {
  public:
    virtual ~PointerUpHandler() = default;
    virtual void on_pointer_up(const PointerEvent& event) = 0;
};
class PointerClickHandler {
  public:
    virtual ~PointerClickHandler() = default;
    virtual void on_pointer_click(const PointerEvent& event) = 0;
};
class InitializePotentialDragHandler {
  public:
    virtual ~InitializePotentialDragHandler() = default;
    // May turn the drag threshold off for this drag (event.use_drag_threshold).
    virtual void on_initialize_potential_drag(PointerEvent& event) = 0;
};
class BeginDragHandler {
  public:
    virtual ~BeginDragHandler() = default;
    virtual void on_begin_drag(const PointerEvent& event) = 0;
};
class DragHandler {
  public:
    virtual ~DragHandler() = default;
    virtual void on_drag(const PointerEvent& event) = 0;
};
class EndDragHandler {
  public:
    virtual ~EndDragHandler() = default;
    virtual void on_end_drag(const PointerEvent& event) = 0;
};
class DropHandler {
  public:
    virtual ~DropHandler() = default;
    virtual void on_drop(const PointerEvent& event) = 0;
};
class SelectHandler {
  public:
    virtual ~SelectHandler() = default;
    virtual void on_select() = 0;
};
class DeselectHandler {
  public:
    virtual ~DeselectHandler() = default;
    virtual void on_deselect() = 0;
};

// The first live component implementing H on `object` or its parents (inactive objects and
// disabled components are skipped), or nullptr.
template <class H>
H* find_event_handler(Object* object) {
    for (Transform* t = object != nullptr ? &object->transform() : nullptr; t != nullptr;
         t = t->parent()) {
        Object& o = t->object();
        if (!o.alive() || !o.active_in_hierarchy()) {
            continue;
        }
        for (const auto& c : o.components()) {
            if (!c->alive() || !c->is_active_and_enabled()) {
                continue;
            }
            if (auto* h = dynamic_cast<H*>(c.get())) {
                return h;
            }
        }
    }
    return nullptr;
}

// The object that carries a handler found by find_event_handler.
template <class H>
Object* handler_object(H* handler) {
    auto* c = dynamic_cast<Component*>(handler);
    return c != nullptr ? &c->object() : nullptr;
}

class EventSystem : public Component {
  public:
    // The scene's event system: the most recently enabled live one.
    static EventSystem* current();

    Object* selected() const { return selected_.get(); }
    // Deselects the old selection (on_deselect) and selects the new one (on_select).
    void set_selected(Object* object);
    void set_selected(Object* object, const PointerEvent& event);

    // Pixels the pointer must move while pressed before a drag begins (10 by default).
    float drag_threshold() const { return drag_threshold_; }
    void set_drag_threshold(float pixels);

    // The topmost object whose graphic the point hits, or nullptr.
    Object* raycast(Vector2 screen_point) const;

    // ---- the primary pointer (tests may call these directly) ----
    void pointer_down(Vector2 screen_point);
    void pointer_move(Vector2 screen_point);
    void pointer_up(Vector2 screen_point);
    bool pointer_pressed() const { return pressed_; }
    const PointerEvent& pointer_event() const { return event_; }

    // Replays this frame's pointer actions from engine::input() (the input phase).
    void process_input();

    void on_enable() override;
    void on_disable() override;

  private:
    PointerEvent event_;
    bool pressed_ = false;
    float drag_threshold_ = 10.0f;
    Ref<Object> selected_;
    bool selecting_ = false;
};

// ---- controls ---------------------------------------------------------------------------

class Selectable : public Component,
                   public PointerDownHandler,
                   public SelectHandler,
                   public DeselectHandler {
  public:
    bool interactable() const { return interactable_; }
    void set_interactable(bool on) { interactable_ = on; }
    // Interactable, enabled and on an active object.
    bool is_interactable() const;

    // A press selects the control (when interactable).
    void on_pointer_down(const PointerEvent& event) override;
    void on_select() override {}
    void on_deselect() override {}

  private:
    bool interactable_ = true;
};

class Button : public Selectable, public PointerClickHandler {
  public:
    Signal<>& on_click() { return on_click_; }
    // A click as the pointer gives it: nothing unless interactable.
    void press();
    void on_pointer_click(const PointerEvent& event) override;

  private:
    Signal<> on_click_;
};

class Toggle : public Selectable, public PointerClickHandler {
  public:
    bool is_on() const { return is_on_; }
    // Raises on_value_changed when the value really changes.
    void set_is_on(bool on);
    void set_is_on_without_notify(bool on);
    Signal<bool>& on_value_changed() { return on_value_changed_; }
    // The check mark: enabled exactly while the toggle is on.
    void set_graphic(Graphic* graphic);
    void on_pointer_click(const PointerEvent& event) override;

  private:
    void show_graphic();
    bool is_on_ = true;
    Ref<Graphic> graphic_;
    Signal<bool> on_value_changed_;
};

class Slider : public Selectable, public DragHandler {
  public:
    float min_value() const { return min_; }
    float max_value() const { return max_; }
    float value() const { return value_; }
    bool whole_numbers() const { return whole_numbers_; }
    // The value is clamped to [min, max] (rounded with whole numbers); on_value_changed is
    // raised when it really changes. Non-finite input is ignored.
    void set_value(float v);
    void set_value_without_notify(float v);
    // Changing the range clamps the value again (and notifies when that changes it).
    void set_min_value(float v);
    void set_max_value(float v);
    void set_whole_numbers(bool on);
    // The value as a fraction of the range (0 when the range is empty).
    float normalized_value() const;
    void set_normalized_value(float t);
    Signal<float>& on_value_changed() { return on_value_changed_; }

    // The pointer sets the value by its position along the slider's rectangle (left to
    // right).
    void on_pointer_down(const PointerEvent& event) override;
    void on_drag(const PointerEvent& event) override;

  private:
    void apply(float v, bool notify);
    void set_from_pointer(Vector2 screen_point);
    float min_ = 0.0f;
    float max_ = 1.0f;
    float value_ = 0.0f;
    bool whole_numbers_ = false;
    Signal<float> on_value_changed_;
};

class InputField : public Selectable {
  public:
    const std::string& text() const { return text_; }
    // Typed text is outside input: invalid UTF-8 becomes U+FFFD and the text is cut at the
    // character limit (in characters). Raises on_value_changed when the text changes.
    void set_text(std::string_view text);
    void set_text_without_notify(std::string_view text);
    // 0 for no limit.
    int character_limit() const { return character_limit_; }
    void set_character_limit(int limit);

    bool is_focused() const { return focused_; }
    void activate();
    // Ends editing: on_end_edit with the text (only when it was focused).
    void deactivate();
    // What pressing Return does: ends the edit.
    void submit() { deactivate(); }

    Signal<const std::string&>& on_value_changed() { return on_value_changed_; }
    Signal<const std::string&>& on_end_edit() { return on_end_edit_; }

    // Selecting the field starts editing; losing the selection ends it.
    void on_select() override { activate(); }
    void on_deselect() override { deactivate(); }

  private:
    std::string clean(std::string_view text) const;
    std::string text_;
    int character_limit_ = 0;
    bool focused_ = false;
    Signal<const std::string&> on_value_changed_;
    Signal<const std::string&> on_end_edit_;
};

// Replays this frame's pointer actions through the current event system (input phase).
void process_ui_input();

}  // namespace engine
