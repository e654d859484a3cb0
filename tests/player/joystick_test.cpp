// The on-screen joystick driven by the UI toolkit's pointer events: the raw axis, the knob,
// the output after the dead zone and the curve, and when the value-change event is raised.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/app.hpp"
#include "engine/input.hpp"
#include "engine/runtime.hpp"
#include "engine/testing.hpp"
#include "engine/ui.hpp"
#include "player/joystick.hpp"

namespace {

// A joystick of `width` x `height` pixels centred on an 800 x 600 screen, with a knob and a
// listener that records every value it receives.
class JoystickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::testing::reset_engine();
        engine::app().set_screen(800, 600, 320, 60);
        events = engine::create_object("EventSystem")->add_component<engine::EventSystem>();
        canvas = engine::create_object("Canvas");
        canvas->add_component<engine::Canvas>();
        build(200, 200);
    }
    void TearDown() override { engine::testing::reset_engine(); }

    void build(float width, float height) {
        if (stick != nullptr)
            engine::destroy(&stick->object());
        engine::Object* o = engine::create_object("Joystick", &canvas->transform());
        rect = o->add_component<engine::RectTransform>();
        rect->set_size_delta({width, height});
        o->add_component<engine::Image>();
        stick = o->add_component<player::Joystick>();
        engine::Object* k = engine::create_object("Knob", &o->transform());
        k->add_component<engine::RectTransform>()->set_size_delta({40, 40});
        knob = k->add_component<engine::Image>();
        stick->SetJoystickGraphic(knob);
        stick->OnValueChange.add_listener([this](engine::Vector2 v) { values.push_back(v); });
    }

    // A press at the centre and a drag to `to` (pixels from the centre), as one finger.
    void drag_to(engine::Vector2 to, engine::Vector2 from = {0, 0}) {
        events->pointer_down(kCentre + from);
        events->pointer_move(kCentre + to);
    }
    engine::Vector3 knob_position() const { return knob->transform().local_position(); }

    static constexpr engine::Vector2 kCentre{400, 300};
    engine::EventSystem* events = nullptr;
    engine::Object* canvas = nullptr;
    engine::RectTransform* rect = nullptr;
    player::Joystick* stick = nullptr;
    engine::Image* knob = nullptr;
    std::vector<engine::Vector2> values;
};

void expect_vec(engine::Vector2 got, engine::Vector2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
}

TEST_F(JoystickTest, TheAxisTheKnobAndTheOutputOfADrag) {
    const struct {
        float width, height;
        engine::Vector2 press, to;
        engine::Vector2 axis;
        engine::Vector2 knob;
        engine::Vector2 output;
    } cases[] = {
        // Twice the half-size to the right: normalised, the knob at the edge.
        {200, 200, {0, 0}, {200, 0}, {1, 0}, {100, 0}, {1, 0}},
        // Inside the dead zone the knob moves, the output stays 0.
        {200, 200, {-50, 0}, {5, 0}, {0.05f, 0}, {5, 0}, {0, 0}},
        {200, 200, {-50, 0}, {10, 0}, {0.1f, 0}, {10, 0}, {0, 0}},
        {200, 200, {-50, 0}, {10.5f, 0}, {0.105f, 0}, {10.5f, 0}, {0.105f, 0}},
        // Exactly length 1 is not rescaled.
        {200, 200, {0, 0}, {0, -100}, {0, -1}, {0, -100}, {0, -1}},
        {200, 200, {0, 0}, {-30, 40}, {-0.3f, 0.4f}, {-30, 40}, {-0.3f, 0.4f}},
        // A flat control: each axis in its own half-size, the knob in half the larger side.
        {200, 100, {0, 0}, {0, 50}, {0, 1}, {0, 100}, {0, 1}},
        {200, 100, {0, 0}, {50, 25}, {0.5f, 0.5f}, {50, 50}, {0.5f, 0.5f}},
        // A control of no size gives no axis.
        {0, 0, {0, 0}, {40, 40}, {0, 0}, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " to " << c.to.x << ", " << c.to.y);
        build(c.width, c.height);
        drag_to(c.to, c.press);
        EXPECT_TRUE(stick->is_dragging());
        expect_vec(stick->raw_axis(), c.axis);
        const engine::Vector3 k = knob_position();
        expect_vec({k.x, k.y}, c.knob);
        expect_vec(stick->JoystickAxis(), c.output);
        events->pointer_up(kCentre + c.to);
        engine::testing::step_frames(1, 0.02f);
    }
}

TEST_F(JoystickTest, TheEventComesOncePerFrameWhileDraggingAndOnceAfterTheRelease) {
    drag_to({50, 0});  // begin drag and the first drag in one move
    ASSERT_EQ(values.size(), 1u);
    expect_vec(values[0], {0.5f, 0});
    engine::testing::step_frames(1, 0.02f);  // raised from the handlers: not again
    EXPECT_EQ(values.size(), 1u);
    engine::testing::step_frames(2, 0.02f);  // held still: every frame
    EXPECT_EQ(values.size(), 3u);
    expect_vec(values.back(), {0.5f, 0});
    events->pointer_move(kCentre + engine::Vector2(0, 60));
    EXPECT_EQ(values.size(), 4u);
    engine::testing::step_frames(1, 0.02f);
    EXPECT_EQ(values.size(), 4u);
    expect_vec(values.back(), {0, 0.6f});

    // Released: the knob snaps back after the frame and the listener hears (0, 0) once.
    events->pointer_up(kCentre + engine::Vector2(0, 60));
    EXPECT_FALSE(stick->is_dragging());
    engine::testing::step_frames(1, 0.02f);
    ASSERT_EQ(values.size(), 5u);
    expect_vec(values.back(), {0, 0});
    expect_vec(stick->raw_axis(), {0, 0});
    EXPECT_EQ(knob_position(), engine::Vector3(0.0f));
    engine::testing::step_frames(3, 0.02f);
    EXPECT_EQ(values.size(), 5u);
}

TEST_F(JoystickTest, AReleaseInTheFrameOfADragSnapsBackSilently) {
    drag_to({50, 0});
    engine::testing::step_frames(1, 0.02f);
    values.clear();
    events->pointer_move(kCentre + engine::Vector2(70, 0));
    events->pointer_up(kCentre + engine::Vector2(70, 0));
    engine::testing::step_frames(1, 0.02f);
    ASSERT_EQ(values.size(), 1u);  // the drag's own
    expect_vec(values[0], {0.7f, 0});
    expect_vec(stick->raw_axis(), {0, 0});
    engine::testing::step_frames(2, 0.02f);
    EXPECT_EQ(values.size(), 1u);
}

TEST_F(JoystickTest, TheCurveAndTheDeadZoneShapeTheOutput) {
    stick->outputCurve = engine::AnimationCurve::constant(0.0f, 1.0f, 0.5f);
    drag_to({0, 80});
    expect_vec(stick->JoystickAxis(), {0, 0.5f});
    stick->SetDeadZone(0.9f);
    EXPECT_FLOAT_EQ(stick->DeadZone(), 0.9f);
    expect_vec(stick->JoystickAxis(), {0, 0});
    stick->SetSpring(3.0f);
    EXPECT_FLOAT_EQ(stick->Spring(), 3.0f);
    EXPECT_FLOAT_EQ(stick->raw_axis().y, 0.8f);
}

TEST_F(JoystickTest, AnInactiveJoystickIgnoresABeginDrag) {
    stick->set_enabled(false);
    engine::PointerEvent e;
    e.position = kCentre + engine::Vector2(50, 0);
    stick->on_begin_drag(e);
    EXPECT_FALSE(stick->is_dragging());
    expect_vec(stick->raw_axis(), {0, 0});
    EXPECT_TRUE(values.empty());
    // The drag handler itself makes no such check.
    stick->on_drag(e);
    expect_vec(stick->raw_axis(), {0.5f, 0});
    EXPECT_EQ(values.size(), 1u);
}

TEST_F(JoystickTest, DeselectEndsTheDragAndSetPosFollowsThePointer) {
    drag_to({50, 0});
    EXPECT_EQ(events->selected(), &stick->object());
    stick->OnDeselect();
    EXPECT_FALSE(stick->is_dragging());
    engine::testing::step_frames(1, 0.02f);
    expect_vec(stick->raw_axis(), {0, 0});

    engine::input().queue_pointer_move({123, 45});
    engine::testing::step_frames(1, 0.02f);
    stick->SetPos();
    EXPECT_EQ(stick->transform().position(), engine::Vector3(123, 45, 0));
    // Non-finite values leave the axis alone.
    stick->SetAxis({0.3f, 0});
    stick->SetJoystickAxis({std::numeric_limits<float>::quiet_NaN(), 0});
    expect_vec(stick->raw_axis(), {0.3f, 0});
}

}  // namespace
