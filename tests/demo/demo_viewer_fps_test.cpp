// The animation viewer's screen and buttons, and the frame-time text: its format, its
// rounding of ties to the even neighbour, its smoothing, and finite text on frames of no
// length.

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "demo/animation_view.hpp"
#include "demo/fps_display.hpp"
#include "demo_fixture.hpp"
#include "engine/animator.hpp"
#include "engine/animator_controller.hpp"
#include "engine/imgui.hpp"
#include "engine/ui.hpp"

namespace {

using demo::Animation_view;

// Builds a character by hand instead of loading the scene: a controller with one bool for each
// animation name and a single looping state, an Animator that uses it, and the viewer on the same
// object.
class ViewerTest : public demo_test::DemoTest {
  protected:
    void SetUp() override {
        DemoTest::SetUp();
        auto controller = std::make_shared<engine::AnimatorController>();
        controller->name = "character";
        for (std::string_view name : Animation_view::animation_names())
            controller->add_parameter(std::string(name), engine::AnimatorParameterType::bool_value);
        controller->add_state("Idle", 1.0f, true);
        // Registered before the Animator asks for it, since set_controller finds the controller by
        // its name.
        engine::register_animator_controller(controller);
        engine::Object* character = engine::create_object("Character");
        animator = character->add_component<engine::Animator>();
        animator->set_controller("character");
        viewer = character->add_component<Animation_view>();
        step();
    }
    engine::Animator* animator = nullptr;
    Animation_view* viewer = nullptr;
};

// Checks the whole list of drawn elements in order, so an extra, missing or moved element shows up
// as a wrong count or a wrong place.
TEST_F(ViewerTest, DrawsABoxAScrollViewAndOneButtonPerAnimation) {
    step();
    const std::vector<engine::GuiElement>& shown = engine::gui().elements();
    // The box, the start of the scroll view, 39 buttons and the end of the scroll view: 42
    // elements. It is fatal because the code below indexes into the list.
    ASSERT_EQ(shown.size(), 2u + 39u + 1u);
    // Exact comparison is enough here, because the expected coordinates are small whole numbers,
    // which a float holds without rounding.
    const auto same = [](const engine::GuiRect& a, const engine::GuiRect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    EXPECT_EQ(shown[0].kind, engine::GuiElementKind::box);
    EXPECT_TRUE(same(shown[0].rect, {10, 10, 170, 300}));
    EXPECT_EQ(shown[0].text, "");
    EXPECT_EQ(shown[1].kind, engine::GuiElementKind::scroll_view_begin);
    EXPECT_TRUE(same(shown[1].rect, {20, 20, 150, 280}));
    // The content height is 39 rows of 25. The last button starts at 25 * 38 = 950 and is 20 high,
    // so it ends at 970, inside the 975.
    EXPECT_TRUE(same(shown[1].content, {0, 0, 100, 975}));
    EXPECT_EQ(shown[1].scroll_position, viewer->scrollPosition);
    const auto& names = Animation_view::animation_names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        // The box and the scroll view's start come first, so button i is element 2 + i.
        const engine::GuiElement& b = shown[2 + i];
        EXPECT_EQ(b.kind, engine::GuiElementKind::button);
        EXPECT_EQ(b.text, names[i]);
        EXPECT_EQ(b.depth, 1);
        EXPECT_TRUE(same(b.rect, {0, 25.0f * static_cast<float>(i), 130, 20}));
    }
    EXPECT_EQ(shown.back().kind, engine::GuiElementKind::scroll_view_end);
    // The list as given: 18 attacks first, the three steps last.
    EXPECT_EQ(names[17], "Attack_18");
    EXPECT_EQ(names[18], "Combo_01");
    EXPECT_EQ(names[26], "Dash");
    EXPECT_EQ(names[38], "Step_Right");
}

TEST_F(ViewerTest, APressSetsThatBoolAndNothingSetsItBack) {
    // Dash is pressed twice on purpose: if a press toggled the bool, the second one would switch
    // it off and the check below would fail. Attack_18 in between shows that one press does not
    // clear another's bool.
    for (const char* name : {"Dash", "Attack_18", "Dash"}) {
        engine::gui().press(name);
        step();
    }
    for (std::string_view name : Animation_view::animation_names()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(animator->get_bool(name), name == "Dash" || name == "Attack_18");
    }
    // Frames without a press must leave the bool alone as well.
    for (int i = 0; i < 5; ++i)
        step();
    EXPECT_TRUE(animator->get_bool("Dash"));
    // A press that meets no button of the viewer changes nothing.
    engine::gui().press("Jump");
    step();
    EXPECT_FALSE(animator->get_bool("Jump"));
}

TEST(FrameTimeFormat, TiesGoToTheEvenNeighbour) {
    struct Case {
        float value;
        int decimals;
        const char* expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Values such as 16.25 and 1.125 are exact in binary, so they are real ties. 0.35f and 0.45f
    // are stored slightly below their decimal values and simply round down. -0.04 must lose its
    // sign along with its digits, and values that are not finite give a bare "0" whatever the
    // number of decimals.
    const Case cases[] = {
        {16.25f, 1, "16.2"},     {16.75f, 1, "16.8"},
        {0.25f, 1, "0.2"},       {0.75f, 1, "0.8"},
        {2.5f, 0, "2"},          {3.5f, 0, "4"},
        {0.5f, 0, "0"},          {59.5f, 0, "60"},
        {60.5f, 0, "60"},        {16.6667f, 1, "16.7"},
        {0.35f, 1, "0.3"},       {0.45f, 1, "0.4"},
        {0.04f, 1, "0.0"},       {-0.04f, 1, "0.0"},
        {-1.25f, 1, "-1.2"},     {123456.0f, 1, "123456.0"},
        {1e-3f, 0, "0"},         {7.0f, 0, "7"},
        {1.125f, 2, "1.12"},     {1.375f, 2, "1.38"},
        {std::nanf(""), 1, "0"}, {inf, 0, "0"},
        {-inf, 1, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " /" << c.decimals);
        EXPECT_EQ(demo::format_fixed(c.value, c.decimals), c.expected);
    }
}

TEST(FrameTimeFormat, MillisecondsWithOneDecimalAndWholeFramesPerSecond) {
    struct Case {
        float delta;
        const char* expected;
        // The rate when it is an exact tie in float (checked, so the case tests a tie).
        float tie;
    };
    // In the tie rows the rate lies halfway between two whole numbers: 1.5 goes up to 2, 2.5 down
    // to 2, 4.5 down to 4 and 63.5 up to 64. The inverse of 1e-40 would be 1e40, above the largest
    // float of about 3.4e38, so it counts as no rate.
    const Case cases[] = {
        {1.0f / 60.0f, "16.7 ms (60 fps)", 0.0f},
        {0.02f, "20.0 ms (50 fps)", 0.0f},
        {2.0f, "2000.0 ms (0 fps)", 0.5f},
        {1.0f / 1.5f, "666.7 ms (2 fps)", 1.5f},
        {0.4f, "400.0 ms (2 fps)", 2.5f},
        {1.0f / 4.5f, "222.2 ms (4 fps)", 4.5f},
        {1.0f / 63.5f, "15.7 ms (64 fps)", 63.5f},
        {0.0f, "0.0 ms (0 fps)", 0.0f},    // no frame time yet: no rate
        {1e-40f, "0.0 ms (0 fps)", 0.0f},  // its inverse overflows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        // Zero marks a row that claims no tie. For the others the division has to give the tie
        // exactly, or rounding of the delta would have turned the row into an ordinary case.
        if (c.tie != 0.0f) {
            ASSERT_EQ(1.0f / c.delta, c.tie);
        }
        EXPECT_EQ(demo::frame_time_text(c.delta), c.expected);
    }
}

// The display and its text sit on separate objects, joined only by fpsText; the text hangs under a
// canvas, as it would in a scene.
class FpsTest : public demo_test::DemoTest {
  protected:
    void SetUp() override {
        DemoTest::SetUp();
        engine::Object* ui = engine::create_object("UI");
        ui->add_component<engine::Canvas>();
        text = engine::create_object("FPS", &ui->transform())->add_component<engine::Text>();
        fps = engine::create_object("Display")->add_component<demo::FPSDisplay>();
        fps->fpsText = text;
    }
    engine::Text* text = nullptr;
    demo::FPSDisplay* fps = nullptr;
};

TEST_F(FpsTest, SmoothsTheFrameTimeAndStaysFiniteOnFramesOfNoLength) {
    step(0.0f);
    EXPECT_EQ(text->text(), "0.0 ms (0 fps)");
    step(0.02f);
    // One frame moves the smoothed time a tenth of the way to the new frame time: from 0 toward
    // 0.02 that is 0.002, hence 500 fps after the first real frame.
    EXPECT_FLOAT_EQ(fps->deltaTime, 0.002f);
    EXPECT_EQ(text->text(), "2.0 ms (500 fps)");
    // Each step leaves nine tenths of the gap, so after 300 of them it is far below what one
    // decimal can show.
    for (int i = 0; i < 300; ++i)
        step(0.02f);
    EXPECT_EQ(text->text(), "20.0 ms (50 fps)");
    // A long run of frames of no length shrinks the smoothed time toward nothing; the text
    // never shows an infinite or undefined rate.
    for (int i = 0; i < 3000; ++i) {
        step(0.0f);
        const std::string& t = text->text();
        ASSERT_EQ(t.find("inf"), std::string::npos) << i;
        ASSERT_EQ(t.find("nan"), std::string::npos) << i;
        // Whenever the inverse is no longer finite, the text must already be the one for no rate.
        ASSERT_TRUE(std::isfinite(1.0f / fps->deltaTime) || t == "0.0 ms (0 fps)") << t;
    }
    EXPECT_EQ(text->text(), "0.0 ms (0 fps)");
}

}  // namespace
