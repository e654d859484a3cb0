// The two camera movers: the scrolling camera's wrap past x 112 within the same frame and
// its speed from the slider; the follow camera's smoothing limited to 0 to 1.

#include "demo/camera_movers.hpp"
#include "demo_fixture.hpp"
#include "engine/math.hpp"
#include "engine/ui.hpp"

namespace {

using engine::Vector3;

class CameraMoversTest : public demo_test::DemoTest {};

TEST_F(CameraMoversTest, TheScrollingCameraPassingX112StartsOverAtX0InTheSameFrame) {
    struct Case {
        float x;
        float speed;
        float dt;
        float expected_x;
    };
    // Facing back along z, the camera's own left is the world's +x.
    const Case cases[] = {
        {111.0f, 0.5f, 1.0f, 111.5f},  // short of the line
        {111.5f, 0.5f, 1.0f, 112.0f},  // on it: not past it
        {111.9f, 1.0f, 0.2f, 0.0f},    // past it in this frame
        {150.0f, 0.0f, 0.5f, 0.0f},    // already past, standing still
        {10.0f, -2.0f, 1.0f, 8.0f},    // a negative speed moves the other way
        {0.0f, 0.5f, 0.0f, 0.0f},      // a zero-length frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        engine::testing::reset_engine();
        engine::Object* cam = engine::create_object("Scroll");
        cam->transform().set_rotation(engine::euler(0.0f, 180.0f, 0.0f));
        cam->transform().set_position(Vector3(c.x, 3.0f, 24.0f));
        auto* scroll = cam->add_component<demo::CameraScroll>();
        scroll->moveSpeed = c.speed;
        step(c.dt);
        const Vector3 p = cam->transform().position();
        EXPECT_NEAR(p.x, c.expected_x, 1e-4f);
        EXPECT_NEAR(p.y, 3.0f, 1e-4f);
        EXPECT_NEAR(p.z, 24.0f, 1e-4f);
    }
}

TEST_F(CameraMoversTest, TheSliderSetsTheScrollSpeed) {
    auto* slider = engine::create_object("Slider")->add_component<engine::Slider>();
    slider->set_max_value(10.0f);
    auto* scroll = engine::create_object("Scroll")->add_component<demo::CameraScroll>();
    scroll->speedSlider = slider;
    step(0.0f);
    EXPECT_FLOAT_EQ(scroll->moveSpeed, 0.5f);
    slider->set_value(4.0f);
    EXPECT_FLOAT_EQ(scroll->moveSpeed, 4.0f);
    scroll->moveSpeed = 1.0f;
    scroll->ChangeSpeed();
    EXPECT_FLOAT_EQ(scroll->moveSpeed, 4.0f);
    // Once the camera is gone the slider's change reaches nothing.
    engine::destroy(scroll);
    step(0.0f);
    slider->set_value(7.0f);
    EXPECT_EQ(slider->on_value_changed().listener_count(), 0u);
}

TEST_F(CameraMoversTest, TheFollowCameraCoversItsShareOfTheWayLimitedToZeroToOne) {
    struct Case {
        float smooth;
        Vector3 expected;
    };
    // From (0, 0, 0) toward the followed (10, 0, 0) plus the offset (0, 2, -4).
    const Case cases[] = {
        {0.5f, {5.0f, 1.0f, -2.0f}},  {0.25f, {2.5f, 0.5f, -1.0f}}, {1.0f, {10.0f, 2.0f, -4.0f}},
        {2.5f, {10.0f, 2.0f, -4.0f}}, {0.0f, {0.0f, 0.0f, 0.0f}},   {-1.0f, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.smooth);
        engine::testing::reset_engine();
        engine::Object* followed = engine::create_object("Followed");
        followed->transform().set_position(Vector3(10.0f, 0.0f, 0.0f));
        engine::Object* cam = engine::create_object("Camera");
        auto* follow = cam->add_component<demo::Blue_CameraControll>();
        follow->new_Position = followed;
        follow->offset_Vector = Vector3(0.0f, 2.0f, -4.0f);
        follow->smooth_speed = c.smooth;
        step();
        EXPECT_EQ(follow->from_iniPos.get(), &followed->transform());
        EXPECT_EQ(follow->to_iniPos.get(), &cam->transform());
        EXPECT_LT(engine::distance(cam->transform().position(), c.expected), 1e-4f);
    }
}

TEST_F(CameraMoversTest, TheFollowCameraKeepsUpWithAMovingObjectAndSkipsAMissingOne) {
    engine::Object* followed = engine::create_object("Followed");
    engine::Object* cam = engine::create_object("Camera");
    auto* follow = cam->add_component<demo::Blue_CameraControll>();
    follow->new_Position = followed;
    follow->smooth_speed = 0.5f;
    step();
    followed->transform().set_position(Vector3(8.0f, 0.0f, 0.0f));
    step();
    EXPECT_LT(engine::distance(cam->transform().position(), Vector3(4.0f, 0.0f, 0.0f)), 1e-4f);
    step();
    EXPECT_LT(engine::distance(cam->transform().position(), Vector3(6.0f, 0.0f, 0.0f)), 1e-4f);
    engine::destroy(followed);
    step();
    step();
    EXPECT_LT(engine::distance(cam->transform().position(), Vector3(6.0f, 0.0f, 0.0f)), 1e-4f);

    auto* unset = engine::create_object("Other")->add_component<demo::Blue_CameraControll>();
    step();
    EXPECT_FALSE(unset->from_iniPos);
    EXPECT_EQ(unset->transform().position(), Vector3(0.0f));
}

}  // namespace
