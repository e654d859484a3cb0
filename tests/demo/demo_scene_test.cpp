// The demonstration scene as the game builds it: build index 7, its twelve effects browsed
// with the previous and next buttons, a gun whose aim reaches every target and whose shots
// answer with each target's material, the character with its 39 animations, the two camera
// movers and the frame-time text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/animation_view.hpp"
#include "demo/camera_movers.hpp"
#include "demo/fps_display.hpp"
#include "demo/gun.hpp"
#include "demo/particle_menu.hpp"
#include "demo_scene_fixture.hpp"
#include "engine/animator.hpp"
#include "engine/app.hpp"
#include "engine/imgui.hpp"
#include "engine/input.hpp"
#include "engine/input_frame.hpp"
#include "engine/log.hpp"
#include "engine/math.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/testing.hpp"
#include "engine/ui.hpp"
#include "scenes/demo_scene.hpp"
#include "scenes/scenes.hpp"

namespace {

// Looks the object up by name and hands back its component of type T. A missing object and a
// missing component both come back as null, so one null check in the caller covers both.
template <class T>
T* component_of(std::string_view object) {
    engine::Object* o = scenes::find_scene_object(object);
    return o != nullptr ? o->get_component<T>() : nullptr;
}

// Adds the menu and short ways to read and press it to the loaded scene. The tests drive the menu
// through its buttons, as a player would, and read the result back from the text and objects the
// menu refers to.
class SceneContentsTest : public demo_test::DemoSceneTest {
  protected:
    void SetUp() override {
        // The base step loads the scene and runs one frame, so it must come first: before it there
        // is no menu object to find.
        demo_test::DemoSceneTest::SetUp();
        menu = component_of<demo::ParticleMenu>(scenes::kDemoMenuObject);
        ASSERT_NE(menu, nullptr);
    }

    std::string navigation() const { return menu->navigationDetails->text(); }
    bool gun_shown() const { return menu->gunObject->active_in_hierarchy(); }
    // A fatal assertion in a helper ends only the helper. When the button is missing the failure
    // is recorded, but the calling test goes on with the menu unchanged.
    void press(std::string_view button) {
        auto* b = component_of<engine::Button>(button);
        ASSERT_NE(b, nullptr) << button;
        b->press();
    }

    demo::ParticleMenu* menu = nullptr;
};

TEST_F(SceneContentsTest, OpensAtBuildIndexSevenOnTheFirstOfTwelveEffects) {
    EXPECT_EQ(engine::scene_index("EffectDemo"), scenes::kDemoScene);
    EXPECT_EQ(engine::active_scene().build_index(), 7);
    ASSERT_EQ(menu->particleSystems.size(), 12u);
    // Menu entries and demo_effects() are paired by index, so this also fixes their order:
    // swapping two effects in only one of the two lists fails on the titles.
    for (std::size_t i = 0; i < menu->particleSystems.size(); ++i) {
        const demo::ParticleExamples& e = menu->particleSystems[i];
        const scenes::DemoEffect& d = scenes::demo_effects()[i];
        SCOPED_TRACE(d.template_name);
        EXPECT_TRUE(e.particleSystemGO.build);
        EXPECT_NE(engine::find_template(d.template_name), nullptr);
        EXPECT_EQ(e.title, d.title);
        EXPECT_FALSE(e.description.empty());
    }
    EXPECT_EQ(navigation(), "1 out of 12");
    EXPECT_EQ(menu->title->text(), "Campfire");
    ASSERT_TRUE(menu->currentGO);
    // The shown effect is an instance of its template, which is why its name is the template's
    // name with "(Clone)" after it.
    EXPECT_EQ(menu->currentGO->name(), "FX_Campfire(Clone)");
    EXPECT_FALSE(gun_shown());
}

TEST_F(SceneContentsTest, PreviousAndNextBrowseAndTheGunShowsForWeaponEffects) {
    // Previous from the first entry wraps to the last one, and next from there wraps back, so the
    // loop below starts at index 0 again.
    press(scenes::kDemoPreviousButton);
    EXPECT_EQ(navigation(), "12 out of 12");
    EXPECT_EQ(menu->title->text(), "Fireworks");
    press(scenes::kDemoNextButton);
    EXPECT_EQ(navigation(), "1 out of 12");
    // Press i lands on index i % 12, while the text counts from one: press 1 shows "2 out of 12",
    // press 11 shows "12 out of 12", and press 12 wraps to index 0 and "1 out of 12".
    for (std::size_t i = 1; i <= 12; ++i) {
        press(scenes::kDemoNextButton);
        const std::size_t at = i % 12;
        SCOPED_TRACE(at);
        EXPECT_EQ(navigation(), std::to_string(at + 1) + " out of 12");
        EXPECT_EQ(gun_shown(), scenes::demo_effects()[at].weapon);
    }
}

// Fires one shot at each target in turn and compares the gun's own report with the table. The
// reports come through the on_shot() listener, so aiming, hitting and choosing the effects are
// tested together.
TEST_F(SceneContentsTest, EveryTargetLiesInsideTheBordersAndAnswersWithItsMaterial) {
    press(scenes::kDemoNextButton);  // the bullet impacts: the gun shows
    ASSERT_TRUE(gun_shown());
    auto* gun = component_of<demo::GunShoot>(scenes::kDemoGunObject);
    ASSERT_NE(gun, nullptr);
    // This frame runs before the listener is added, so nothing that happens in it counts as a shot
    // of the loop below.
    engine::testing::step_frames(1);
    std::vector<demo::ShotReport> shots;
    // The listener holds a reference to the local vector, so no shot may be fired once this test
    // body has returned.
    gun->on_shot().add_listener([&shots](const demo::ShotReport& r) { shots.push_back(r); });

    struct Target {
        std::string name;
        std::string material;
        std::vector<std::string> effects;  // "" stands for any one of the flesh effects
    };
    // The order of the effects matters, because they are compared by index: the water-filled
    // target must leak first and give the metal hit second. The plain target has neither material
    // nor effects, yet its shot must still be reported.
    const std::vector<Target> targets = {
        {"SandTarget", "Sand", {"FX_SandHit(Clone)"}},
        {"StoneTarget", "Stone", {"FX_StoneHit(Clone)"}},
        {"MetalTarget", "Metal", {"FX_MetalHit(Clone)"}},
        {"WoodTarget", "Wood", {"FX_WoodHit(Clone)"}},
        {"WaterFilledTarget", "WaterFilled", {"FX_WaterLeak(Clone)", "FX_MetalHit(Clone)"}},
        {"MeatTarget", "Meat", {""}},
        {"CharacterTarget", "Character", {""}},
        {std::string(scenes::kDemoPlainTarget), "", {}},
        {std::string(scenes::kDemoMovingTarget), "Metal", {"FX_MetalHit(Clone)"}},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        engine::Object* target = scenes::find_scene_object(t.name);
        ASSERT_NE(target, nullptr);
        // Only queues the pointer move and the tap; the shot comes with the next frame. The point
        // is worked out anew for each target, right before that frame, since one of the targets
        // moves.
        const auto point = click_at(t.name);
        ASSERT_TRUE(point);
        EXPECT_TRUE(gun->gunAim->is_inside(*point, engine::app().screen_width(),
                                           engine::app().screen_height()));
        // Exactly one new report may follow a click. Without this count, a click that fired
        // nothing would leave back() reading the previous target's report.
        const std::size_t before = shots.size();
        engine::testing::step_frames(1, 0.3f);
        ASSERT_EQ(shots.size(), before + 1);
        const demo::ShotReport& shot = shots.back();
        EXPECT_EQ(shot.target, t.name);
        EXPECT_EQ(shot.material, t.material);
        // Fatal, because the loop indexes shot.effects by the size of the expected list and would
        // read past its end if there were fewer.
        ASSERT_EQ(shot.effects.size(), t.effects.size());
        for (std::size_t i = 0; i < t.effects.size(); ++i) {
            const engine::Object* e = shot.effects[i].get();
            ASSERT_NE(e, nullptr);
            if (t.effects[i].empty()) {
                // Searching backwards from position 0 can only match at the very start, so this
                // tests for the prefix and leaves the rest of the name open.
                EXPECT_EQ(e->name().rfind("FX_FleshHit_", 0), 0u) << e->name();
            } else {
                EXPECT_EQ(e->name(), t.effects[i]);
            }
            EXPECT_NE(e->get_component<demo::DecalDestroyer>(), nullptr);
            // The effect hangs under the target it hit, so that it goes along when the target
            // moves.
            EXPECT_EQ(e->transform().parent(), &target->transform());
        }
    }
}

TEST_F(SceneContentsTest, TheCharacterTheCamerasAndTheFrameTimeText) {
    auto* anim = component_of<engine::Animator>(scenes::kDemoCharacter);
    ASSERT_NE(anim, nullptr);
    for (std::string_view name : demo::Animation_view::animation_names())
        EXPECT_TRUE(anim->has_parameter(name)) << name;
    EXPECT_EQ(engine::gui().button_labels().size(), 39u);
    // The press takes effect when the viewer next draws its buttons, so a frame has to run before
    // the bool is read.
    engine::gui().press("Rolling_Left");
    engine::testing::step_frames(1);
    EXPECT_TRUE(anim->get_bool("Rolling_Left"));

    auto* follow = component_of<demo::Blue_CameraControll>(scenes::kDemoFollowCamera);
    auto* scroll = component_of<demo::CameraScroll>(scenes::kDemoScrollCamera);
    auto* slider = component_of<engine::Slider>(scenes::kDemoSpeedSlider);
    ASSERT_NE(follow, nullptr);
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(slider, nullptr);
    // Worked out once, before the frames run. It is the place the follower heads for, and the test
    // asks only that the distance to it shrinks, not that it is reached.
    const engine::Vector3 goal =
        scenes::find_scene_object(scenes::kDemoCharacter)->transform().position() +
        follow->offset_Vector;
    const float far_before = engine::distance(follow->transform().position(), goal);
    const float x_before = scroll->transform().position().x;
    // The new value must reach the camera mover at once: moveSpeed is checked before another frame
    // runs.
    slider->set_value(3.0f);
    EXPECT_FLOAT_EQ(scroll->moveSpeed, 3.0f);
    engine::testing::step_frames(30);
    EXPECT_LT(engine::distance(follow->transform().position(), goal), far_before);
    // Speed 3 over 30 frames of a sixtieth of a second makes 1.5 units along x. The tolerance
    // leaves room for the rounding of 30 float additions.
    EXPECT_NEAR(scroll->transform().position().x - x_before, 3.0f * 30.0f / 60.0f, 1e-3f);

    auto* fps = component_of<engine::Text>(scenes::kDemoFpsText);
    ASSERT_NE(fps, nullptr);
    // The expected text is built from the smoothed time the display holds now. No frame has run
    // since the display last wrote its text, so both must come from the same value.
    EXPECT_EQ(fps->text(), demo::frame_time_text(component_of<demo::FPSDisplay>("FPS")->deltaTime));
    EXPECT_EQ(engine::journal().count(engine::JournalKind::log_error), 0u);
}

}  // namespace
