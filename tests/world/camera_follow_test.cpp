// The follow camera (yaw, distance, height approach, aim), its drag area, the billboards and
// the camera's full-screen effects.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "camera_fixture.hpp"
#include "engine/math_transform.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "hud_fixture.hpp"
#include "world/cam_follow.hpp"
#include "world/cam_rot.hpp"

namespace {

using engine::testing::step_frames;
using world::CamFollow;

// The horizontal direction from `from` to `to`, as a yaw in degrees (0 along +z, 90 along +x).
float yaw_towards(engine::Vector3 from, engine::Vector3 to) {
    return std::atan2(to.x - from.x, to.z - from.z) * engine::rad_to_deg;
}
float horizontal_distance(engine::Vector3 a, engine::Vector3 b) {
    return engine::length(engine::Vector2(a.x - b.x, a.z - b.z));
}

// A main camera with the follow camera on it, and a target standing at (10, 1, 20).
class FollowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hud_test::fresh_engine();
        follow = camera_test::make_main_camera()->object().add_component<CamFollow>();
        target = &engine::create_object("Pelvis")->transform();
        target->set_position({10.0f, 1.0f, 20.0f});
    }
    engine::Transform& cam() { return follow->transform(); }
    void face(float yaw) { engine::set_euler_angles(*target, {0.0f, yaw, 0.0f}); }

    CamFollow* follow = nullptr;
    engine::Transform* target = nullptr;
};

TEST(CamFollowYaw, OffsetIsTheShorterWayRound) {
    struct Case {
        float target, base, offset;
    };
    for (const Case c :
         {Case{350.0f, 0.0f, -10.0f}, Case{10.0f, 0.0f, 10.0f}, Case{180.0f, 0.0f, 180.0f},
          Case{190.0f, 0.0f, -170.0f}, Case{0.0f, 350.0f, 10.0f}, Case{90.0f, -270.0f, 0.0f},
          Case{45.0f, 765.0f, 0.0f}, Case{0.0f, 90.0f, -90.0f}}) {
        SCOPED_TRACE(testing::Message() << c.target << " from " << c.base);
        EXPECT_NEAR(CamFollow::yaw_offset(c.target, c.base), c.offset, 1e-3f);
    }
}

TEST_F(FollowTest, TheRegistryGivesTheCameraOnThatObjectItsTarget) {
    engine::Object* other = engine::create_object("Other");
    CamFollow::follow(*other, *target);  // no follow camera there
    EXPECT_EQ(follow->target.get(), nullptr);
    CamFollow::follow(follow->object(), *target);
    EXPECT_EQ(follow->target.get(), target);

    auto* second = engine::create_object("Cam2")->add_component<CamFollow>();
    EXPECT_TRUE(engine::journal().contains(engine::JournalKind::log_error, "Not Single camFollow"));
    EXPECT_EQ(CamFollow::current.get(), follow);
    (void)second;
}

TEST_F(FollowTest, WithoutRotationDampingTheYawIsTheBaseYawWhateverThePlayerFaces) {
    follow->target = *target;
    follow->heightDamping = 100.0f;  // the height lands at once
    for (float base : {0.0f, 90.0f, 200.0f, -45.0f}) {
        for (float facing : {0.0f, 135.0f, 350.0f}) {
            SCOPED_TRACE(testing::Message() << base << " facing " << facing);
            follow->lookAtAngle = base;
            face(facing);
            step_frames(1);
            // Behind the target along the base yaw, exactly `distance` away horizontally.
            const engine::Vector3 c = cam().position();
            EXPECT_NEAR(horizontal_distance(c, target->position()), 2.75f, 1e-4f);
            EXPECT_NEAR(engine::delta_angle(yaw_towards(c, target->position()), base), 0.0f, 1e-3f);
            EXPECT_NEAR(c.y, 3.5f, 1e-4f);
            // Aimed at the target.
            const engine::Vector3 aim = engine::normalized(target->position() - c);
            EXPECT_NEAR(engine::dot(cam().forward(), aim), 1.0f, 1e-5f);
        }
    }
}

TEST_F(FollowTest, RotationDampingSwingsTowardTheFacingTheShortWay) {
    follow->target = *target;
    follow->rotationDamping = 2.0f;
    face(350.0f);
    step_frames(1, 0.25f);  // half of the -10 degree offset
    EXPECT_NEAR(yaw_towards(cam().position(), target->position()), -5.0f, 1e-3f);
    EXPECT_FLOAT_EQ(follow->lookAtAngle, 0.0f);  // the base yaw itself stays
    step_frames(1, 1.0f);                        // a factor past 1 counts as 1
    EXPECT_NEAR(yaw_towards(cam().position(), target->position()), -10.0f, 1e-3f);
}

TEST_F(FollowTest, HeightApproachesGraduallyWhileTheDistanceStaysExact) {
    follow->target = *target;
    cam().set_position({0.0f, 0.0f, 0.0f});
    // Factor 0.2 per frame toward 1 + 2.5.
    const float expected[] = {0.7f, 1.26f, 1.708f};
    for (float y : expected) {
        step_frames(1, 0.1f);
        EXPECT_NEAR(cam().position().y, y, 1e-4f);
        EXPECT_NEAR(horizontal_distance(cam().position(), target->position()), 2.75f, 1e-4f);
    }
    // The target moves: the camera keeps behind it at once, its height still approaching.
    target->set_position({-30.0f, 1.0f, 5.0f});
    step_frames(1, 0.1f);
    EXPECT_NEAR(horizontal_distance(cam().position(), target->position()), 2.75f, 1e-4f);
    EXPECT_NEAR(cam().position().y, 1.708f + (3.5f - 1.708f) * 0.2f, 1e-4f);
}

TEST_F(FollowTest, WithoutATargetTheCameraKeepsItsPlace) {
    cam().set_position({5.0f, 6.0f, 7.0f});
    step_frames(3);
    EXPECT_EQ(cam().position(), engine::Vector3(5.0f, 6.0f, 7.0f));
    follow->target = *target;
    step_frames(1);
    const engine::Vector3 placed = cam().position();
    const engine::Quaternion turned = cam().rotation();
    engine::destroy(&target->object());
    step_frames(3);
    EXPECT_EQ(cam().position(), placed);
    EXPECT_EQ(cam().rotation(), turned);
}

// The drag area, given pointer events as the event system delivers them.
class DragTest : public FollowTest {
  protected:
    void SetUp() override {
        FollowTest::SetUp();
        area = engine::create_object("CamRot")->add_component<world::CamRotUI>();
    }
    static engine::PointerEvent at(float x, float y) {
        engine::PointerEvent e;
        e.position = {x, y};
        return e;
    }
    world::CamRotUI* area = nullptr;
};

TEST_F(DragTest, DraggingTurnsTheBaseYawAndMovesTheHeightWithinItsLimits) {
    struct Case {
        float start_height;
        engine::Vector2 move;
        float yaw_change, height;
    };
    for (const Case c :
         {Case{2.5f, {100.0f, 0.0f}, 28.0f, 2.5f}, Case{2.5f, {-50.0f, 0.0f}, -14.0f, 2.5f},
          Case{2.5f, {0.0f, 10.0f}, 0.0f, 1.3f},
          Case{2.5f, {0.0f, 100.0f}, 0.0f, 1.0f},   // stops at 1
          Case{5.5f, {0.0f, -100.0f}, 0.0f, 6.0f},  // stops at 6
          Case{3.0f, {10.0f, -5.0f}, 2.8f, 3.6f}}) {
        SCOPED_TRACE(testing::Message() << c.move.x << "," << c.move.y);
        follow->lookAtAngle = 40.0f;
        follow->height = c.start_height;
        area->on_begin_drag(at(300.0f, 300.0f));
        area->on_drag(at(300.0f + c.move.x, 300.0f + c.move.y));
        area->on_end_drag(at(300.0f + c.move.x, 300.0f + c.move.y));
        EXPECT_NEAR(follow->lookAtAngle, 40.0f + c.yaw_change, 1e-4f);
        EXPECT_NEAR(follow->height, c.height, 1e-4f);
    }
}

TEST_F(DragTest, EachDragStepCountsFromThePreviousPointerPosition) {
    area->on_begin_drag(at(100.0f, 100.0f));
    EXPECT_EQ(area->m_vPrePos, engine::Vector3(100.0f, 100.0f, 0.0f));
    area->on_drag(at(150.0f, 100.0f));
    area->on_drag(at(200.0f, 100.0f));
    EXPECT_NEAR(follow->lookAtAngle, 28.0f, 1e-4f);
    EXPECT_EQ(area->m_vPrePos, engine::Vector3(200.0f, 100.0f, 0.0f));
    // A new drag starts from its own press, not from where the last one ended.
    area->on_end_drag(at(210.0f, 100.0f));
    area->on_begin_drag(at(500.0f, 100.0f));
    area->on_drag(at(490.0f, 100.0f));
    EXPECT_NEAR(follow->lookAtAngle, 25.2f, 1e-4f);
    // A position that is not a number is ignored rather than spread to the camera.
    area->on_drag(at(std::nanf(""), 100.0f));
    EXPECT_NEAR(follow->lookAtAngle, 25.2f, 1e-4f);
    EXPECT_EQ(area->m_vPrePos, engine::Vector3(490.0f, 100.0f, 0.0f));
    // Without a follow camera a drag only moves the remembered position.
    engine::destroy(&follow->object());
    area->on_drag(at(400.0f, 50.0f));
    EXPECT_EQ(area->m_vPrePos, engine::Vector3(400.0f, 50.0f, 0.0f));
}

TEST_F(DragTest, ThePointerDragsThroughTheEventSystem) {
    engine::Object* canvas = engine::create_object("HUD");
    canvas->add_component<engine::Canvas>();
    engine::Object* o = engine::create_object("Area", &canvas->transform());
    auto* rect = o->add_component<engine::RectTransform>();
    rect->set_anchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect->set_size_delta({0.0f, 0.0f});
    o->add_component<engine::Image>();
    o->add_component<world::CamRotUI>();
    auto* events = engine::create_object("EventSystem")->add_component<engine::EventSystem>();
    step_frames(1);
    events->pointer_down({400.0f, 400.0f});
    events->pointer_move({420.0f, 400.0f});  // past the threshold: the drag begins here
    events->pointer_move({520.0f, 400.0f});
    events->pointer_up({520.0f, 400.0f});
    EXPECT_NEAR(follow->lookAtAngle, 28.0f, 1e-4f);
}

TEST_F(FollowTest, BillboardsTakeTheMainCamerasRotation) {
    auto* plate = engine::create_object("NamePlate")->add_component<world::BillBoard>();
    engine::set_euler_angles(cam(), {20.0f, 75.0f, 0.0f});
    step_frames(1);
    EXPECT_LT(engine::angle(plate->transform().rotation(), cam().rotation()), 1e-3f);
    // Without a main camera it stays as it is.
    cam().object().set_tag("Untagged");
    engine::set_euler_angles(cam(), {0.0f, 10.0f, 0.0f});
    step_frames(1);
    EXPECT_GT(engine::angle(plate->transform().rotation(), cam().rotation()), 10.0f);
}

TEST_F(FollowTest, GraphicSettingsEnableWhatTheyAreGiven) {
    engine::Object& c = cam().object();
    auto* bloom = c.add_component<engine::BloomEffect>();
    auto* aa = c.add_component<engine::AntialiasingEffect>();
    auto* dof = c.add_component<engine::DepthOfFieldEffect>();
    for (engine::ImageEffect* e : c.get_components<engine::ImageEffect>())
        e->set_enabled(false);
    {
        engine::DeferredWake wait;
        auto* option = c.add_component<world::GraphicSettingOption>();
        option->Bloom = bloom;
        option->Antial = aa;
        option->depth = dof;
        c.add_component<world::GraphicSettingOption>();  // one with nothing to switch
    }
    EXPECT_FALSE(bloom->enabled());
    step_frames(1);
    EXPECT_TRUE(bloom->enabled());
    EXPECT_TRUE(aa->enabled());
    EXPECT_TRUE(dof->enabled());
}

}  // namespace
