/*
 * Drives the UI layer end to end: the fixture builds a canvas and an event system, the tests place
 * widgets on it, and pointer input fed by hand is checked through what the handlers and listeners
 * record. Handler objects append short lines to one log owned by the fixture, so a single
 * comparison checks which object heard an event, in what order and at which x. Controls such as
 * the slider and toggle are driven both by direct calls and by pointer presses. Most tests call
 * the event system directly; one goes through the input queue, where events take effect only when
 * a frame is stepped.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/app.hpp"
#include "engine/input.hpp"
#include "engine/ui.hpp"
#include "extras_fixture.hpp"

namespace engine {
namespace {

// Records every pointer event it gets, with its own name.
class Spy : public Component,
            public PointerDownHandler,
            public PointerUpHandler,
            public PointerClickHandler,
            public BeginDragHandler,
            public DragHandler,
            public EndDragHandler,
            public DropHandler {
  public:
    // Must be set right after add_component: note() uses it without a null check, so a Spy that
    // hears an event before that would crash the test.
    std::vector<std::string>* log = nullptr;
    // Only x is written, cut to a whole number, so a test that moves the pointer vertically sees
    // no difference in the log. The object's name comes first, which lets two spies share one log
    // and still be told apart.
    void note(const char* what, const PointerEvent& e) {
        log->push_back(object().name() + " " + what + " " + std::to_string(int(e.position.x)));
    }
    void on_pointer_down(const PointerEvent& e) override { note("down", e); }
    void on_pointer_up(const PointerEvent& e) override { note("up", e); }
    void on_pointer_click(const PointerEvent& e) override { note("click", e); }
    void on_begin_drag(const PointerEvent& e) override { note("begin", e); }
    void on_drag(const PointerEvent& e) override { note("drag", e); }
    void on_end_drag(const PointerEvent& e) override { note("end", e); }
    void on_drop(const PointerEvent& e) override { note("drop", e); }
};

// A drag area like the camera's: only drag handlers.
class DragArea : public Component,
                 public BeginDragHandler,
                 public DragHandler,
                 public EndDragHandler {
  public:
    // Shared with the fixture like the spy's log. Having no down, up, click or drop handler here
    // means a press on this area leaves no line until a drag begins.
    std::vector<std::string>* log = nullptr;
    void on_begin_drag(const PointerEvent& e) override {
        log->push_back(object().name() + " begin " + std::to_string(int(e.position.x)));
    }
    void on_drag(const PointerEvent& e) override {
        log->push_back(object().name() + " drag " + std::to_string(int(e.position.x)));
    }
    void on_end_drag(const PointerEvent& e) override {
        log->push_back(object().name() + " end " + std::to_string(int(e.position.x)));
    }
};

class UiTest : public EngineTest {
  protected:
    // The screen size is set before the canvas exists. At 800 x 600 with an unscaled canvas, the
    // positions given to widget() are also the screen points used for pointer events, which the
    // hard-coded coordinates in the tests rely on.
    void SetUp() override {
        EngineTest::SetUp();
        app().set_screen(800, 600, 320, 60);
        Object* c = create_object("Canvas");
        canvas = c->add_component<Canvas>();
        events = create_object("EventSystem")->add_component<EventSystem>();
    }
    // A widget centred at (x, y) of the given size, with an image to catch the pointer.
    Object* widget(const char* name, float x, float y, float w, float h,
                   Transform* parent = nullptr) {
        // Without a parent the widget goes directly under the canvas, so creation order is sibling
        // order: a widget made later is drawn, and hit, above an earlier one it overlaps.
        Object* o = create_object(name, parent ? parent : &canvas->transform());
        auto* rt = o->add_component<RectTransform>();
        rt->set_size_delta({w, h});
        o->add_component<Image>();
        // Sets the world position, not an offset from the parent, so a child such as Knob is also
        // given in screen coordinates. It comes after the parent is chosen, and overrides whatever
        // place the layout gave.
        o->transform().set_position({x, y, 0});
        return o;
    }
    Canvas* canvas = nullptr;
    EventSystem* events = nullptr;
    std::vector<std::string> log;
};

TEST_F(UiTest, RectTransformLaysOutAndConvertsScreenPoints) {
    // The fixture adds nothing but a Canvas to this object, so the RectTransform found here came
    // with it. It spans the whole screen with its pivot in the middle, hence 400, 300.
    RectTransform* root = canvas->get_component<RectTransform>();
    EXPECT_EQ(root->size(), Vector2(800, 600));
    EXPECT_EQ(canvas->transform().position(), Vector3(400, 300, 0));

    Object* panel = create_object("Panel", &canvas->transform());
    auto* rt = panel->add_component<RectTransform>();
    // Anchored to the top right corner, pivot at its own top right, 200 x 100.
    rt->set_anchors({1, 1}, {1, 1});
    rt->set_pivot({1, 1});
    rt->set_size_delta({200, 100});
    rt->set_anchored_position({-10, -20});
    // The anchor is the parent's top right corner, 800, 600; adding the anchored position of -10,
    // -20 puts the pivot at 790, 580.
    EXPECT_EQ(panel->transform().position(), Vector3(790, 580, 0));
    EXPECT_EQ(rt->anchored_position(), Vector2(-10, -20));
    // The rectangle is local and measured from the pivot. With the pivot at the top right, the 200
    // x 100 body lies wholly to the left and below it, so its minimum corner is -200, -100.
    const Rect r = rt->rect();
    EXPECT_EQ(r.x, -200.0f);
    EXPECT_EQ(r.y, -100.0f);
    struct Case {
        Vector2 screen;
        Vector2 local;
        bool inside;
    };
    // Conversion succeeds outside the rectangle too; only contains_screen_point tells inside from
    // outside. Local is screen minus pivot: 700 - 790 = -90 and 500 - 580 = -80. The corner 590,
    // 480 still counts as inside, while one pixel further left does not.
    for (const Case& c : {Case{{790, 580}, {0, 0}, true}, Case{{590, 480}, {-200, -100}, true},
                          Case{{700, 500}, {-90, -80}, true}, Case{{589, 500}, {-201, -80}, false},
                          Case{{795, 585}, {5, 5}, false}}) {
        Vector2 local;
        ASSERT_TRUE(screen_point_to_local_point_in_rectangle(*rt, c.screen, local));
        EXPECT_NEAR(local.x, c.local.x, 1e-3f);
        EXPECT_NEAR(local.y, c.local.y, 1e-3f);
        EXPECT_EQ(rt->contains_screen_point(c.screen), c.inside);
    }
    // Stretched anchors take the parent's size plus the delta.
    rt->set_anchors({0, 0}, {1, 0.5f});
    rt->set_size_delta({-20, 0});
    // Width is 800 * 1 - 20 = 780. The height spans the lower half of the parent, 600 * 0.5 + 0 =
    // 300.
    EXPECT_EQ(rt->size(), Vector2(780, 300));
    // Unlike the size delta, set_size names the final size, so the result is 100 x 50 although the
    // anchors are still stretched.
    rt->set_size({100, 50});
    EXPECT_EQ(rt->size(), Vector2(100, 50));
    // A scaled rectangle converts through its scale; a zero scale cannot convert.
    panel->transform().set_local_scale({2, 2, 1});
    Vector2 local;
    // 20 pixels to the right of the pivot at scale 2 are 10 local units.
    ASSERT_TRUE(screen_point_to_local_point_in_rectangle(
        *rt, {panel->transform().position().x + 20, panel->transform().position().y}, local));
    EXPECT_NEAR(local.x, 10.0f, 1e-3f);
    panel->transform().set_local_scale({0, 0, 1});
    EXPECT_FALSE(screen_point_to_local_point_in_rectangle(*rt, {10, 10}, local));
    EXPECT_FALSE(screen_point_to_local_point_in_rectangle(
        *rt, {std::numeric_limits<float>::quiet_NaN(), 0}, local));
}

TEST_F(UiTest, DragEventsReachTheObjectWhereTheDragBegan) {
    Object* a = widget("A", 100, 100, 100, 100);
    Object* b = widget("B", 400, 100, 100, 100);
    a->add_component<Spy>()->log = &log;
    b->add_component<Spy>()->log = &log;
    events->pointer_down({100, 100});
    events->pointer_move({105, 100});  // within the drag threshold: no drag yet
    events->pointer_move({150, 100});
    events->pointer_move({400, 100});  // over B now
    // The release is sent in a fixed order: up to the pressed object, then drop to the object
    // under the pointer, then end to the dragged one. A drop handler can therefore still act
    // before the drag is closed.
    events->pointer_up({400, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"A down 100", "A begin 150", "A drag 150",
                                             "A drag 400", "A up 400", "B drop 400", "A end 400"}));
}

TEST_F(UiTest, ClickOnlyWhenReleasedOverThePressedObject) {
    Object* a = widget("A", 100, 100, 100, 100);
    Object* b = widget("B", 400, 100, 100, 100);
    a->add_component<Spy>()->log = &log;
    b->add_component<Spy>()->log = &log;
    struct Case {
        Vector2 press;
        Vector2 release;
        std::vector<std::string> expected;
    };
    // No move is sent between press and release here, yet the drag lines appear: pointer_up
    // handles the travel to its own position first. 20 pixels are enough to begin a drag, and a
    // drag does not cancel the click as long as the release is over the pressed object. In the
    // last row the release is over A, but without a press there it means nothing.
    const Case cases[] = {
        {{100, 100},
         {120, 100},
         {"A down 100", "A begin 120", "A drag 120", "A up 120", "A click 120", "A end 120"}},
        {{100, 100}, {100, 100}, {"A down 100", "A up 100", "A click 100"}},
        // Released over another object: the pressed one hears the release, nobody clicks.
        {{100, 100},
         {400, 100},
         {"A down 100", "A begin 400", "A drag 400", "A up 400", "B drop 400", "A end 400"}},
        // Pressed over nothing: nothing at all.
        {{700, 500}, {100, 100}, {}},
    };
    for (const Case& c : cases) {
        log.clear();
        events->pointer_down(c.press);
        events->pointer_up(c.release);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(UiTest, HandlersAreFoundOnParentsAndTheTopmostGraphicWins) {
    // Covers the whole canvas, so any point not taken by a graphic above it falls through to this
    // one.
    Object* area = widget("Area", 400, 300, 800, 600);
    area->add_component<DragArea>()->log = &log;
    // A child image over the area, without handlers of its own: its parent's handler counts.
    Object* knob = widget("Knob", 200, 200, 50, 50, &area->transform());
    // A button drawn over everything (later sibling) takes presses where it is.
    Object* top = widget("Top", 600, 400, 100, 100);
    int clicks = 0;
    top->add_component<Button>()->on_click().add_listener([&] { ++clicks; });
    EXPECT_EQ(events->raycast({200, 200}), knob);
    EXPECT_EQ(events->raycast({600, 400}), top);
    EXPECT_EQ(events->raycast({10, 10}), area);

    // The press hits Knob, which has no handler, and the search up its parents finds Area. Area
    // then keeps the drag even when the pointer ends over Top, and Top is not clicked because the
    // press was elsewhere.
    events->pointer_down({200, 200});
    events->pointer_move({300, 200});
    events->pointer_up({600, 400});
    EXPECT_EQ(log, (std::vector<std::string>{"Area begin 300", "Area drag 300", "Area drag 600",
                                             "Area end 600"}));
    EXPECT_EQ(clicks, 0);
    events->pointer_down({600, 400});
    events->pointer_up({600, 400});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events->selected(), top) << "a press selects the control";
    // Inactive or disabled graphics are not hit.
    top->set_active(false);
    // With Top inactive the same point reaches the area below it.
    EXPECT_EQ(events->raycast({600, 400}), area);
}

TEST_F(UiTest, PointerFedThroughInputIsReplayedInOrderWithinAFrame) {
    Object* a = widget("A", 100, 100, 100, 100);
    Object* b = widget("B", 400, 100, 100, 100);
    a->add_component<Spy>()->log = &log;
    b->add_component<Spy>()->log = &log;
    Input& in = input();
    // All three events are queued before one step. If only the last position of the frame were
    // used, the press would land on B at 400 instead of A at 100.
    in.queue_pointer_move({100, 100});
    in.queue_pointer_down(0);
    in.queue_pointer_move({400, 100});
    step();
    // No position is queued with the release, so it happens at the last known one, 400, which is
    // over B.
    in.queue_pointer_up(0);
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"A down 100", "A begin 400", "A drag 400", "A up 400",
                                             "B drop 400", "A end 400"}));
    // Another button than the primary one does not reach the UI.
    log.clear();
    in.queue_pointer_down(1);
    in.queue_pointer_up(1);
    step();
    EXPECT_TRUE(log.empty());
}

TEST_F(UiTest, SliderClampsItsValueAndNotifiesRealChanges) {
    Object* o = widget("Hp", 400, 300, 200, 20);
    auto* s = o->add_component<Slider>();
    std::vector<float> heard;
    s->on_value_changed().add_listener([&](float v) { heard.push_back(v); });
    struct Case {
        const char* op;
        float arg;
        float value;
        bool notified;
    };
    // The rows run in order on one slider, each starting from the value the previous one left.
    // After max 50 and min 55 the range is inverted: 50 is below the minimum and becomes 55.
    // Turning whole numbers on clamps again, and 55, not below the minimum but above the maximum,
    // becomes 50. NaN leaves the value alone. The silent row asks for 10, which the minimum raises
    // to 55 again.
    const Case cases[] = {
        {"max", 120, 0, false},  // the maximum is set before the value
        {"value", 85, 85, true},
        {"value", 85, 85, false},
        {"value", 500, 120, true},
        {"value", -3, 0, true},
        {"value", std::numeric_limits<float>::quiet_NaN(), 0, false},
        {"value", 60, 60, true},
        {"max", 50, 50, true},  // a smaller range clamps the value, and says so
        {"min", 55, 55, true},
        {"silent", 10, 55, false},
        {"whole", 1, 50, true},  // an inverted range clamps from above as from below
        {"min", 0, 50, false},
        {"value", 12.5f, 12, true},  // whole numbers round halves to even
        {"value", 13.5f, 14, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.op << " " << c.arg);
        // Cleared for every row, so the count below covers this operation alone: one notification
        // for a real change, none otherwise.
        heard.clear();
        const std::string op = c.op;
        if (op == "max") {
            s->set_max_value(c.arg);
        } else if (op == "min") {
            s->set_min_value(c.arg);
        } else if (op == "value") {
            s->set_value(c.arg);
        } else if (op == "silent") {
            s->set_value_without_notify(c.arg);
        } else if (op == "whole") {
            s->set_whole_numbers(true);
        }
        EXPECT_EQ(s->value(), c.value);
        EXPECT_EQ(heard.size(), c.notified ? 1u : 0u);
        if (c.notified && !heard.empty()) {
            EXPECT_EQ(heard[0], c.value);
        }
    }
    // The pointer sets the value by its place along the bar.
    s->set_whole_numbers(false);
    // Whole numbers have to be off before the pointer part, or the expected 2.5 would be rounded.
    s->set_min_value(0);
    s->set_max_value(10);
    // The bar is 200 wide around x = 400, so it runs from 300 to 500: (350 - 300) / 200 = 0.25,
    // and a quarter of the range 0 to 10 is 2.5. Past the right end the fraction stops at 1.
    events->pointer_down({350, 300});  // a quarter along
    EXPECT_NEAR(s->value(), 2.5f, 1e-4f);
    events->pointer_move({1000, 300});  // dragged beyond the end
    EXPECT_NEAR(s->value(), 10.0f, 1e-4f);
    events->pointer_up({1000, 300});
    s->set_interactable(false);
    // The left end would give 0; the value staying at 10 shows that a slider that is not
    // interactable ignores the pointer.
    events->pointer_down({300, 300});
    events->pointer_up({300, 300});
    EXPECT_NEAR(s->value(), 10.0f, 1e-4f);
}

TEST_F(UiTest, ToggleSetsWithOrWithoutItsEvent) {
    Object* o = widget("Sound", 100, 100, 40, 40);
    auto* t = o->add_component<Toggle>();
    Object* mark = widget("Check", 100, 100, 20, 20, &o->transform());
    t->set_graphic(mark->get_component<Image>());
    std::vector<bool> heard;
    t->on_value_changed().add_listener([&](bool on) { heard.push_back(on); });
    EXPECT_TRUE(t->is_on());
    // Skips the event but still updates the mark, so the picture can't disagree with the state.
    t->set_is_on_without_notify(false);
    EXPECT_FALSE(t->is_on());
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(mark->get_component<Image>()->enabled());
    t->set_is_on(false);  // no change, no event
    EXPECT_TRUE(heard.empty());
    t->set_is_on(true);
    EXPECT_EQ(heard, (std::vector<bool>{true}));
    EXPECT_TRUE(mark->get_component<Image>()->enabled());
    // A click flips it (the mark's image is a child; the toggle is found on its parent).
    events->pointer_down({100, 100});
    events->pointer_up({100, 100});
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    // The press is still sent to the toggle, but neither the state nor the listener count moves:
    // heard keeps its two entries.
    t->set_interactable(false);
    events->pointer_down({100, 100});
    events->pointer_up({100, 100});
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(UiTest, ButtonListenersFollowInteractableAndOwnerLife) {
    Object* o = widget("Start", 100, 100, 80, 30);
    auto* b = o->add_component<Button>();
    Object* owner = create_object("owner");
    int plain = 0;
    int owned = 0;
    const auto id = b->on_click().add_listener([&] { ++plain; });
    // Tied to the owner's life: once the owner is destroyed the callback must not run, since what
    // it captures may be gone with it.
    b->on_click().add_listener(Ref<Tracked>(owner), [&] { ++owned; });
    b->press();
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(owned, 1);
    // No frame is stepped before the next press, so the listener has to be dropped as soon as the
    // owner is destroyed, not at a later cleanup.
    destroy(owner);
    b->press();
    EXPECT_EQ(owned, 1) << "a destroyed owner's listener is skipped";
    EXPECT_EQ(b->on_click().listener_count(), 1u);
    b->set_interactable(false);
    b->press();
    EXPECT_EQ(plain, 2);
    b->set_interactable(true);
    // A press from code obeys the same rules as one from the pointer: neither a control that is
    // not interactable nor one on an inactive object raises its event.
    o->set_active(false);
    b->press();
    EXPECT_EQ(plain, 2);
    o->set_active(true);
    b->on_click().remove_listener(id);
    b->press();
    EXPECT_EQ(plain, 2);
}

TEST_F(UiTest, InputFieldCleansTypedTextAndEndsEditOnDeselect) {
    Object* o = widget("Name", 100, 100, 200, 30);
    auto* f = o->add_component<InputField>();
    Object* other = widget("Ok", 500, 100, 80, 30);
    other->add_component<Button>();
    std::vector<std::string> ended;
    f->on_end_edit().add_listener([&](const std::string& s) { ended.push_back(s); });
    struct Case {
        std::string typed;
        int limit;
        std::string kept;
    };
    // A limit of 0 means no limit. Otherwise it counts characters, not bytes: three syllables of
    // three bytes each, limited to 2, keep six bytes. Malformed input is replaced rather than
    // dropped, and a cut sequence gives one replacement while the overlong form gives one for each
    // of its two bytes. The literal with the stray byte is split because a following b would be
    // read as another hex digit.
    const Case cases[] = {
        {"Hero", 0, "Hero"},
        {"\xEC\x9A\xA9\xEC\x82\xAC", 0, "\xEC\x9A\xA9\xEC\x82\xAC"},  // two Hangul syllables
        {"a\xFF"
         "b",
         0,
         "a\xEF\xBF\xBD"
         "b"},                                        // a stray byte
        {"x\xE2\x82", 0, "x\xEF\xBF\xBD"},            // cut sequence
        {"\xC0\xAF", 0, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong form
        {"\xED\xA0\x80", 0, "\xEF\xBF\xBD"},          // a surrogate
        {"abcdef", 4, "abcd"},
        {"\xEC\x9A\xA9\xEC\x82\xAC\xEC\x9A\xA9", 2, "\xEC\x9A\xA9\xEC\x82\xAC"},
    };
    for (const Case& c : cases) {
        f->set_character_limit(c.limit);
        f->set_text(c.typed);
        EXPECT_EQ(f->text(), c.kept);
    }
    // The last row left a limit of 2, which would cut the name below to two characters.
    f->set_character_limit(0);
    f->set_text("Hero");
    // A press selects the field and starts editing; a press elsewhere ends the edit.
    events->pointer_down({100, 100});
    events->pointer_up({100, 100});
    EXPECT_TRUE(f->is_focused());
    EXPECT_TRUE(ended.empty());
    // The press selects the other control, and losing the selection is what ends the edit, once,
    // with the text as it stands.
    events->pointer_down({500, 100});
    events->pointer_up({500, 100});
    EXPECT_FALSE(f->is_focused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Hero"}));
    // Starts editing without a pointer. Submitting then raises the event a second time and gives
    // up the focus, so the next submit finds nothing to end.
    f->activate();
    f->submit();
    EXPECT_EQ(ended.size(), 2u);
    f->submit();  // not focused: nothing
    EXPECT_EQ(ended.size(), 2u);
}

}  // namespace
}  // namespace engine
