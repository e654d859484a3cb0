/*
 * Lays out rectangles, finds the object under the pointer and turns pointer actions into press,
 * drag, click and selection callbacks, down to the buttons, toggles and sliders that react to
 * them. Canvases, graphics and event systems enter process-wide lists when enabled.
 * process_ui_input() refits the canvases to the screen before the current event system replays the
 * queued actions, so hit tests see up-to-date rectangles. One PointerEvent lives from press to
 * release, and most handlers get a copy of it. Targets are held as Refs across callbacks, because
 * a handler may destroy objects.
 */
#include "engine/ui.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/app.hpp"
#include "engine/input.hpp"
#include "engine/input_frame.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"

namespace engine {

namespace {

LiveList<Graphic>& graphics() {
    static LiveList<Graphic> list;
    return list;
}

LiveList<Canvas>& canvases() {
    static LiveList<Canvas> list;
    return list;
}

LiveList<EventSystem>& event_systems() {
    static LiveList<EventSystem> list;
    return list;
}

// Calls fn on every live, enabled component of `object` that implements H.
template <class H, class Fn>
void execute(const Ref<Object>& target, Fn&& fn) {
    Object* object = target.get();
    if (object == nullptr || !object->active_in_hierarchy()) {
        return;
    }
    // Receivers are collected before any call, since a handler may add or remove components. The
    // Refs let the second loop skip those an earlier handler destroyed or disabled.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : object->components()) {
        if (c->alive() && c->is_active_and_enabled() && dynamic_cast<H*>(c.get()) != nullptr) {
            receivers.emplace_back(c.get());
        }
    }
    for (const Ref<Component>& r : receivers) {
        if (Component* c = r.get(); c != nullptr && c->is_active_and_enabled()) {
            fn(*dynamic_cast<H*>(c));
        }
    }
}

template <class H>
Ref<Object> handler_owner(Object* from) {
    return Ref<Object>(handler_object(find_event_handler<H>(from)));
}

// Drawing order key: the root's creation index, then sibling indices down to the object.
std::vector<std::size_t> order_key(const Object& o,
                                   const std::unordered_map<const Object*, std::size_t>& roots) {
    // Built from the object up to its root, then reversed: sibling index 1 under sibling index 0
    // under root 4 gives {4, 0, 1}. Vectors compare element by element, so a parent, whose key is
    // a prefix, sorts below its children, and a later sibling above an earlier one.
    std::vector<std::size_t> key;
    const Transform* t = &o.transform();
    while (t->parent() != nullptr) {
        key.push_back(t->sibling_index());
        t = t->parent();
    }
    const auto it = roots.find(&t->object());
    key.push_back(it != roots.end() ? it->second : 0);
    std::reverse(key.begin(), key.end());
    return key;
}

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t cp) {
    // The lead byte tells the length and each further byte carries six bits: U+00E9 becomes C3 A9.
    // Nothing is validated here; sanitize_utf8() replaces surrogates and values past U+10FFFF
    // beforehand.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Valid UTF-8 with at most `limit` code points (0: no limit); each malformed sequence
// becomes U+FFFD.
std::string sanitize_utf8(std::string_view in, std::size_t limit) {
    std::string out;
    out.reserve(in.size());
    std::size_t count = 0;
    std::size_t i = 0;
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(in[at]); };
    while (i < in.size() && (limit == 0 || count < limit)) {
        // Counted before decoding, so a malformed sequence uses up one place of the limit like a
        // valid character.
        ++count;
        const unsigned char b0 = byte(i);
        if (b0 < 0x80) {
            out.push_back(static_cast<char>(b0));
            ++i;
            continue;
        }
        std::size_t need = 0;
        char32_t cp = 0;
        char32_t min = 0;
        // C0 and C1 could only start overlong forms and bytes above F4 would pass U+10FFFF, so
        // both end in the last branch, as do stray continuation bytes.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            need = 1;
            cp = b0 & 0x1F;
            min = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            need = 2;
            cp = b0 & 0x0F;
            min = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            need = 3;
            cp = b0 & 0x07;
            min = 0x10000;
        } else {
            append_utf8(out, 0xFFFD);
            ++i;
            continue;
        }
        std::size_t k = 1;
        // Stops at the first byte that is not a continuation: E2 82 41 becomes U+FFFD followed by
        // the letter A, which is not swallowed.
        while (k <= need && i + k < in.size() && (byte(i + k) & 0xC0) == 0x80) {
            cp = (cp << 6) | (byte(i + k) & 0x3F);
            ++k;
        }
        const bool whole = k == need + 1;
        // min catches overlong forms: E0 80 80 decodes to 0, below the 0x800 that three bytes must
        // reach, and yields a single U+FFFD.
        const bool valid = whole && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        append_utf8(out, valid ? cp : 0xFFFD);
        i += k;  // the lead byte and the continuation bytes read
    }
    return out;
}

}  // namespace

Vector2 ui_screen_size() {
    return Vector2(static_cast<float>(app().screen_width()),
                   static_cast<float>(app().screen_height()));
}

// ---- RectTransform ----------------------------------------------------------------------

void RectTransform::set_anchor_min(Vector2 a) {
    set_anchors(a, anchor_max_);
}
void RectTransform::set_anchor_max(Vector2 a) {
    set_anchors(anchor_min_, a);
}

// Keeps anchored_position(), so the rectangle moves with its anchors. The offset has to be read
// before the anchors change, because it is derived from them and the local position. On an 800
// wide screen without a parent rectangle, local x 30 at anchors 0 becomes 430 at anchors 0.5.
void RectTransform::set_anchors(Vector2 min, Vector2 max) {
    if (!is_finite(min) || !is_finite(max)) {
        return;
    }
    const Vector2 keep = anchored_position();
    anchor_min_ = min;
    anchor_max_ = max;
    set_anchored_position(keep);
}

void RectTransform::set_pivot(Vector2 p) {
    if (!is_finite(p)) {
        return;
    }
    // With stretched anchors the pivot also weights the anchor reference, so the offset is saved
    // and restored here too.
    const Vector2 keep = anchored_position();
    pivot_ = p;
    set_anchored_position(keep);
}

void RectTransform::set_size_delta(Vector2 s) {
    if (is_finite(s)) {
        size_delta_ = s;
    }
}

// Looks at the direct parent only: below a plain object without a RectTransform, a rectangle is
// laid out against the screen.
RectTransform* RectTransform::parent_rect() const {
    const Transform* p = transform().parent();
    return p != nullptr ? p->object().get_component<RectTransform>() : nullptr;
}

Vector2 RectTransform::parent_size() const {
    const RectTransform* p = parent_rect();
    return p != nullptr ? p->size() : ui_screen_size();
}

Vector2 RectTransform::anchor_reference() const {
    // The pivot picks the point between the anchors: min 0, max 1 and pivot 0.25 put the reference
    // a quarter of the way across the parent.
    const Vector2 weights = anchor_min_ + (anchor_max_ - anchor_min_) * pivot_;
    if (const RectTransform* p = parent_rect()) {
        const Rect pr = p->rect();
        // Local positions count from the parent's pivot, so its rect minimum is added: a parent
        // 200 wide with pivot 0.5 and weight 0 gives x -100.
        return pr.min() + weights * pr.size();
    }
    // Without a parent rectangle the parent space is the screen, origin at the bottom left.
    return weights * ui_screen_size();
}

Vector2 RectTransform::anchored_position() const {
    // Derived on each call from the stored local position, so resizing the parent can change this
    // value although nothing moved.
    const Vector3 local = transform().local_position();
    return Vector2(local.x, local.y) - anchor_reference();
}

void RectTransform::set_anchored_position(Vector2 p) {
    if (!is_finite(p)) {
        return;
    }
    const Vector2 at = anchor_reference() + p;
    const Vector3 local = transform().local_position();
    transform().set_local_position(Vector3(at.x, at.y, local.z));
}

Vector2 RectTransform::size() const {
    // With equal anchors the delta is the size itself. Stretched from 0 to 1 it is added to the
    // parent's: 200 with delta -20 gives 180.
    return (anchor_max_ - anchor_min_) * parent_size() + size_delta_;
}

Rect RectTransform::rect() const {
    const Vector2 s = size();
    return Rect{-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

void RectTransform::set_size(Vector2 s) {
    if (is_finite(s)) {
        // Solves size() for the delta and leaves the anchors alone: width 150 stretched over a 200
        // parent stores -50, and the rectangle still follows later changes of the parent.
        size_delta_ = s - (anchor_max_ - anchor_min_) * parent_size();
    }
}

std::vector<Vector3> RectTransform::world_corners() const {
    const Rect r = rect();
    const Transform& t = transform();
    // Bottom left, top left, top right, bottom right, as named in the rectangle's own axes.
    return {t.transform_point({r.x, r.y, 0.0f}), t.transform_point({r.x, r.y + r.height, 0.0f}),
            t.transform_point({r.x + r.width, r.y + r.height, 0.0f}),
            t.transform_point({r.x + r.width, r.y, 0.0f})};
}

bool RectTransform::contains_screen_point(Vector2 screen_point) const {
    Vector2 local;
    return screen_point_to_local_point_in_rectangle(*this, screen_point, local) &&
           rect().contains(local);
}

bool screen_point_to_local_point_in_rectangle(const RectTransform& rect, Vector2 screen_point,
                                              Vector2& local_point) {
    if (!is_finite(screen_point)) {
        return false;
    }
    // The screen ray runs along +z through the point; meet it with the rectangle's plane.
    const Transform& t = rect.transform();
    const Vector3 scale = t.lossy_scale();
    if (std::fabs(scale.x) < 1e-12f || std::fabs(scale.y) < 1e-12f) {
        return false;  // a flattened rectangle has no inverse
    }
    const Vector3 plane_point = t.position();
    const Vector3 normal = t.forward();
    const Vector3 origin(screen_point.x, screen_point.y, 0.0f);
    const Vector3 dir(0.0f, 0.0f, 1.0f);
    const float denom = dot(normal, dir);
    if (std::fabs(denom) < 1e-6f) {
        return false;  // seen edge-on
    }
    // Distance along the ray, which starts at z 0: a plane at z 5 facing it gives 5.
    const float along = dot(plane_point - origin, normal) / denom;
    const Vector3 local = t.inverse_transform_point(origin + dir * along);
    if (!is_finite(local)) {
        return false;
    }
    // Written on success only; after a false return the caller's value is unchanged.
    local_point = Vector2(local.x, local.y);
    return true;
}

// ---- Canvas and graphics ----------------------------------------------------------------

void Canvas::awake() {
    install_frame_passes();
    if (get_component<RectTransform>() == nullptr) {
        object().add_component<RectTransform>();
    }
}

void Canvas::on_enable() {
    canvases().add(this);
    fit_to_screen();
}

void Canvas::fit_to_screen() {
    RectTransform* rt = get_component<RectTransform>();
    if (rt == nullptr || rt->parent_rect() != nullptr) {
        return;  // a nested canvas is laid out by its parent
    }
    const Vector2 screen = ui_screen_size();
    // This runs on every process_ui_input(), so values that are already right are not set again.
    if (rt->anchor_min() != Vector2(0.0f) || rt->anchor_max() != Vector2(0.0f)) {
        rt->set_anchors(Vector2(0.0f), Vector2(0.0f));
    }
    if (rt->pivot() != Vector2(0.5f)) {
        rt->set_pivot(Vector2(0.5f));
    }
    rt->set_size_delta(screen);
    // The canvas covers the screen whatever objects it sits under.
    const Vector3 centre(screen.x * 0.5f, screen.y * 0.5f, 0.0f);
    // Comes last, since set_anchors() and set_pivot() rewrite the local position.
    if (transform().position() != centre) {
        transform().set_position(centre);
    }
}

void Graphic::awake() {
    install_frame_passes();
    if (get_component<RectTransform>() == nullptr) {
        object().add_component<RectTransform>();
    }
}

void Graphic::on_enable() {
    graphics().add(this);
}
void Graphic::on_disable() {
    graphics().remove(this);
}

RectTransform* Graphic::rect_transform() const {
    return get_component<RectTransform>();
}

Canvas* Graphic::canvas() const {
    return get_component_in_parent<Canvas>();
}

bool Graphic::hit(Vector2 screen_point) const {
    if (!alive() || !is_active_and_enabled() || !raycast_target_) {
        return false;
    }
    const Canvas* c = canvas();
    // raycast() relies on this test: it reads the sort order through canvas() for its hits without
    // checking for null.
    if (c == nullptr || !c->is_active_and_enabled()) {
        return false;
    }
    const RectTransform* rt = rect_transform();
    return rt != nullptr && rt->contains_screen_point(screen_point);
}

void Image::set_fill_amount(float amount) {
    if (std::isfinite(amount)) {
        fill_amount_ = clamp01(amount);
    }
}

// ---- EventSystem ------------------------------------------------------------------------

EventSystem* EventSystem::current() {
    const auto& list = event_systems().items();
    // Searched from the back, so the latest active entry wins and an earlier one takes over once
    // that is disabled.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (EventSystem* e = it->get(); e != nullptr && e->is_active_and_enabled()) {
            return e;
        }
    }
    return nullptr;
}

void EventSystem::on_enable() {
    install_frame_passes();
    event_systems().add(this);
}

void EventSystem::on_disable() {
    event_systems().remove(this);
    // A press in progress is dropped silently: its handlers get no release and no end of drag.
    pressed_ = false;
    event_ = PointerEvent{};
}

void EventSystem::set_drag_threshold(float pixels) {
    if (std::isfinite(pixels) && pixels >= 0.0f) {
        drag_threshold_ = pixels;
    }
}

void EventSystem::set_selected(Object* object, const PointerEvent& /*event*/) {
    set_selected(object);
}

void EventSystem::set_selected(Object* object) {
    // Handlers run while selecting_ is set. One that changes the selection from within is refused,
    // as two could otherwise undo each other without end.
    if (selecting_) {
        log_error("set_selected while already selecting an object");
        return;
    }
    if (selected_.get() == object) {
        return;
    }
    selecting_ = true;
    const Ref<Object> old = selected_;
    // The old object is still the selected one during on_deselect(); selected_ changes before
    // on_select() runs. A null object only deselects.
    execute<DeselectHandler>(old, [](DeselectHandler& h) { h.on_deselect(); });
    selected_ = Ref<Object>(object);
    execute<SelectHandler>(selected_, [](SelectHandler& h) { h.on_select(); });
    selecting_ = false;
}

Object* EventSystem::raycast(Vector2 screen_point) const {
    std::vector<Graphic*> hits;
    for (const Ref<Graphic>& g : graphics().items()) {
        if (Graphic* graphic = g.get(); graphic != nullptr && graphic->hit(screen_point)) {
            hits.push_back(graphic);
        }
    }
    if (hits.empty()) {
        return nullptr;
    }
    if (hits.size() == 1) {
        return &hits.front()->object();
    }
    std::unordered_map<const Object*, std::size_t> roots;
    const auto& objects = runtime().objects();
    // Root positions are gathered in one pass, and only when at least two hits have to be ordered.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->transform().parent() == nullptr) {
            roots.emplace(objects[i].get(), i);
        }
    }
    Graphic* top = nullptr;
    int top_order = 0;
    std::vector<std::size_t> top_key;
    for (Graphic* g : hits) {
        const int order = g->canvas()->sort_order();
        std::vector<std::size_t> key = order_key(g->object(), roots);
        // The canvas sort order decides first and the key breaks ties. Two graphics on one object
        // have equal keys; >= then lets the later in the list win.
        if (top == nullptr || order > top_order || (order == top_order && key >= top_key)) {
            top = g;
            top_order = order;
            top_key = std::move(key);
        }
    }
    return &top->object();
}

void EventSystem::pointer_down(Vector2 screen_point) {
    if (!is_finite(screen_point)) {
        return;
    }
    if (pressed_) {
        pointer_up(event_.position);  // a press without a release before it
    }
    event_ = PointerEvent{};
    event_.position = screen_point;
    event_.press_position = screen_point;
    event_.button = 0;
    Object* over = raycast(screen_point);
    event_.current_raycast = Ref<Object>(over);
    pressed_ = true;

    // A press elsewhere than on the selection deselects it.
    if (handler_owner<SelectHandler>(over) != selected_) {
        set_selected(nullptr);
    }
    // A down handler takes the press if there is one. Otherwise the click handler is remembered,
    // so that a release over it can still click.
    Ref<Object> press = handler_owner<PointerDownHandler>(over);
    if (press) {
        event_.press_object = press;
        event_.click_count = 1;
        // A copy, because a handler may disable this system, which resets event_ while the call is
        // still running.
        const PointerEvent e = event_;
        execute<PointerDownHandler>(press, [&](PointerDownHandler& h) { h.on_pointer_down(e); });
    } else {
        event_.press_object = handler_owner<PointerClickHandler>(over);
        event_.click_count = 1;
    }
    // Looked up apart from the press target, so a button inside a draggable area gets its click on
    // a short press while a longer move drags the area.
    event_.drag_object = handler_owner<DragHandler>(over);
    if (event_.drag_object) {
        execute<InitializePotentialDragHandler>(
            event_.drag_object,
            [&](InitializePotentialDragHandler& h) { h.on_initialize_potential_drag(event_); });
    }
}

void EventSystem::pointer_move(Vector2 screen_point) {
    if (!is_finite(screen_point)) {
        return;
    }
    event_.delta = screen_point - event_.position;
    event_.position = screen_point;
    event_.current_raycast = Ref<Object>(raycast(screen_point));
    // Without a press and a drag target a move only updates the event; no handler hears of it.
    if (!pressed_ || !event_.drag_object) {
        return;
    }
    if (!event_.dragging) {
        const Vector2 moved = screen_point - event_.press_position;
        // Compares squares to avoid a root: with threshold 10, a move of (6, 8) gives 100 >= 100
        // and starts the drag. The distance counts from the press point, so small moves add up.
        if (!event_.use_drag_threshold || sqr_length(moved) >= drag_threshold_ * drag_threshold_) {
            event_.dragging = true;
            const PointerEvent e = event_;
            execute<BeginDragHandler>(e.drag_object,
                                      [&](BeginDragHandler& h) { h.on_begin_drag(e); });
        }
    }
    // Tested afresh, not joined to the block above: the move that starts a drag also delivers the
    // first on_drag(), unless a begin handler has reset the event.
    if (event_.dragging) {
        if (event_.press_object && event_.press_object != event_.drag_object) {
            // The drag took the press over: the pressed object hears its release now.
            const PointerEvent e = event_;
            execute<PointerUpHandler>(e.press_object,
                                      [&](PointerUpHandler& h) { h.on_pointer_up(e); });
            // Cleared so that pointer_up() sends neither a second release nor a click. An object
            // that is both press and drag target keeps its press and can still be clicked.
            event_.press_object.reset();
        }
        const PointerEvent e = event_;
        execute<DragHandler>(e.drag_object, [&](DragHandler& h) { h.on_drag(e); });
    }
}

void EventSystem::pointer_up(Vector2 screen_point) {
    if (!pressed_ || !is_finite(screen_point)) {
        return;
    }
    // A release at a new place counts as a move first, so a drag can begin or catch up before it
    // ends.
    if (screen_point != event_.position) {
        pointer_move(screen_point);
    }
    // Cleared before the release handlers run, so a release fed in from one of them does nothing.
    pressed_ = false;
    Object* over = raycast(screen_point);
    event_.current_raycast = Ref<Object>(over);
    const PointerEvent e = event_;
    execute<PointerUpHandler>(e.press_object, [&](PointerUpHandler& h) { h.on_pointer_up(e); });
    const Ref<Object> click_target = handler_owner<PointerClickHandler>(over);
    // A click needs press and release to resolve to the same object, so sliding off a button
    // before letting go cancels it. A drop is offered only when there was no click, and before the
    // drag object hears of its end.
    if (e.press_object && e.press_object == click_target) {
        execute<PointerClickHandler>(e.press_object,
                                     [&](PointerClickHandler& h) { h.on_pointer_click(e); });
    } else if (e.drag_object && e.dragging) {
        execute<DropHandler>(handler_owner<DropHandler>(over),
                             [&](DropHandler& h) { h.on_drop(e); });
    }
    if (e.drag_object && e.dragging) {
        execute<EndDragHandler>(e.drag_object, [&](EndDragHandler& h) { h.on_end_drag(e); });
    }
    event_.press_object.reset();
    event_.drag_object.reset();
    event_.dragging = false;
}

void EventSystem::process_input() {
    // Copies: a handler may feed the input or destroy this system.
    const std::vector<Input::PointerAction> actions = input().pointer_actions();
    const Ref<EventSystem> self(this);
    for (const Input::PointerAction& a : actions) {
        if (!self) {
            return;
        }
        switch (a.kind) {
            case Input::PointerAction::move:
                pointer_move(a.position);
                break;
            case Input::PointerAction::down:
                if (a.button == 0) {
                    pointer_down(a.position);
                }
                break;
            case Input::PointerAction::up:
                if (a.button == 0) {
                    pointer_up(a.position);
                }
                break;
        }
    }
}

void process_ui_input() {
    canvases().for_each_active([](Canvas& c) { c.fit_to_screen(); });
    if (EventSystem* es = EventSystem::current()) {
        es->process_input();
    }
}

// ---- controls ---------------------------------------------------------------------------

bool Selectable::is_interactable() const {
    return interactable_ && alive() && is_active_and_enabled();
}

void Selectable::on_pointer_down(const PointerEvent& /*event*/) {
    if (!is_interactable()) {
        return;
    }
    if (EventSystem* es = EventSystem::current()) {
        es->set_selected(&object());
    }
}

void Button::press() {
    // on_pointer_click() leaves this test to press(), so calls from code are refused as well while
    // the button is not interactable.
    if (!is_interactable()) {
        return;
    }
    on_click_.invoke();
}

void Button::on_pointer_click(const PointerEvent& event) {
    if (event.button == 0) {
        press();
    }
}

void Toggle::set_is_on(bool on) {
    if (on == is_on_) {
        return;
    }
    // State and graphic change before the event, so listeners see the new state. One that sets the
    // same value again stops at the test above.
    is_on_ = on;
    show_graphic();
    on_value_changed_.invoke(on);
}

void Toggle::set_is_on_without_notify(bool on) {
    is_on_ = on;
    show_graphic();
}

void Toggle::set_graphic(Graphic* graphic) {
    graphic_ = Ref<Graphic>(graphic);
    show_graphic();
}

void Toggle::show_graphic() {
    // With no graphic set, or one since destroyed, the toggle still keeps its state.
    if (Graphic* g = graphic_.get()) {
        g->set_enabled(is_on_);
    }
}

void Toggle::on_pointer_click(const PointerEvent& event) {
    if (event.button == 0 && is_interactable()) {
        set_is_on(!is_on_);
    }
}

void Slider::apply(float v, bool notify) {
    if (!std::isfinite(v)) {
        return;
    }
    float c = clamp(v, min_, max_);
    // Rounded after clamping: in a range of 0 to 10, 3.6 becomes 4 and 12 becomes 10. In the
    // default rounding mode halves go to the even neighbour, so 2.5 gives 2.
    if (whole_numbers_) {
        c = std::nearbyint(c);
    }
    // Compared after clamping, so dragging on past an end sends no repeated events.
    if (c == value_) {
        return;
    }
    value_ = c;
    if (notify) {
        on_value_changed_.invoke(c);
    }
}

void Slider::set_value(float v) {
    apply(v, true);
}
void Slider::set_value_without_notify(float v) {
    apply(v, false);
}

void Slider::set_min_value(float v) {
    if (std::isfinite(v) && v != min_) {
        min_ = v;
        apply(value_, true);
    }
}

void Slider::set_max_value(float v) {
    if (std::isfinite(v) && v != max_) {
        max_ = v;
        // The stored value may now lie outside the range: lowering the maximum from 10 to 5 at
        // value 8 moves it to 5 and notifies.
        apply(value_, true);
    }
}

void Slider::set_whole_numbers(bool on) {
    if (on != whole_numbers_) {
        whole_numbers_ = on;
        apply(value_, true);
    }
}

float Slider::normalized_value() const {
    if (std::fabs(max_ - min_) < 1e-6f) {
        return 0.0f;
    }
    return inverse_lerp(min_, max_, value_);
}

void Slider::set_normalized_value(float t) {
    if (std::isfinite(t)) {
        set_value(lerp(min_, max_, t));
    }
}

void Slider::set_from_pointer(Vector2 screen_point) {
    const RectTransform* rt = get_component<RectTransform>();
    Vector2 local;
    if (rt == nullptr || !screen_point_to_local_point_in_rectangle(*rt, screen_point, local)) {
        return;
    }
    const Rect r = rt->rect();
    if (r.width <= 0.0f) {
        return;
    }
    // Local x counts from the pivot, so the left edge is subtracted: width 200, pivot 0.5 and
    // local x 50 give (50 + 100) / 200 = 0.75.
    set_normalized_value((local.x - r.x) / r.width);
}

void Slider::on_pointer_down(const PointerEvent& event) {
    // Selects the slider first. The interactable test is made again afterwards, since a selection
    // handler may have disabled it.
    Selectable::on_pointer_down(event);
    if (is_interactable() && event.button == 0) {
        set_from_pointer(event.position);
    }
}

void Slider::on_drag(const PointerEvent& event) {
    if (is_interactable() && event.button == 0) {
        set_from_pointer(event.position);
    }
}

std::string InputField::clean(std::string_view text) const {
    // max() keeps a negative limit from turning into a huge unsigned one.
    return sanitize_utf8(text, static_cast<std::size_t>(std::max(character_limit_, 0)));
}

void InputField::set_text(std::string_view text) {
    // Compared after cleaning: with limit 3 and text abc, setting abcd changes nothing and sends
    // no event.
    std::string c = clean(text);
    if (c == text_) {
        return;
    }
    text_ = std::move(c);
    on_value_changed_.invoke(text_);
}

void InputField::set_text_without_notify(std::string_view text) {
    text_ = clean(text);
}

void InputField::set_character_limit(int limit) {
    character_limit_ = std::max(limit, 0);
    if (character_limit_ > 0) {
        // Applies the new limit at once: hello with limit 3 becomes hel, and listeners are told.
        // Passing text_ to its own setter works because clean() builds a new string before text_
        // is replaced.
        set_text(text_);
    }
}

void InputField::activate() {
    if (is_interactable()) {
        focused_ = true;
    }
}

void InputField::deactivate() {
    if (!focused_) {
        return;
    }
    // Cleared before the event, so a listener that calls deactivate() again returns at the test
    // above. Listeners get a copy of the text, which stays the same even if one of them sets the
    // field.
    focused_ = false;
    const std::string now = text_;
    on_end_edit_.invoke(now);
}

}  // namespace engine
