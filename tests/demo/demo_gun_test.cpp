// The gun: aiming inside the screen's borders, one shot per press at most every fireRate
// seconds, the hit effect of each physic material as a child of the hit object, and hit
// effects removed after their lifetime while they move with their object.

#include <memory>
#include <string>
#include <vector>

#include "demo/gun.hpp"
#include "demo_fixture.hpp"
#include "engine/animator.hpp"
#include "engine/animator_controller.hpp"
#include "engine/app.hpp"
#include "engine/log.hpp"
#include "engine/math.hpp"
#include "engine/math_transform.hpp"
#include "engine/physics.hpp"
#include "engine/render.hpp"
#include "engine/time.hpp"

namespace {

using engine::Vector2;
using engine::Vector3;

// The screen's centre: straight ahead of the camera.
const Vector2 kCentre(960.0f, 540.0f);

// An effect destroyed since the shot is listed as "<gone>" instead of being dereferenced, and it
// still counts in the comparison.
std::vector<std::string> names_of(const demo::ShotReport& shot) {
    std::vector<std::string> out;
    for (const auto& e : shot.effects)
        out.push_back(e ? e->name() : "<gone>");
    return out;
}

// A camera at the origin looking along +z with the gun on it, its muzzle a little ahead,
// and a 2 × 2 target 5 units ahead (its face toward the gun at z 4.75).
class GunTest : public demo_test::DemoTest {
  protected:
    void SetUp() override {
        DemoTest::SetUp();
        // The controller is registered before the animator below asks for it by name.
        auto controller = std::make_shared<engine::AnimatorController>();
        controller->name = "gun";
        controller->add_parameter("Fire", engine::AnimatorParameterType::trigger);
        controller->add_state("Idle", 1.0f, true);
        engine::register_animator_controller(controller);

        engine::Object* cam = engine::create_object("Camera");
        camera = cam->add_component<engine::Camera>();
        // The gun hangs below the camera's object. No camera is assigned to the aim here, so the
        // aim has to find it by itself.
        gun = engine::create_object("Gun", &cam->transform());
        aim = gun->add_component<demo::GunAim>();
        aim->borderLeft = aim->borderRight = aim->borderTop = aim->borderBottom = 100;
        animator = gun->add_component<engine::Animator>();
        animator->set_controller("gun");
        shoot = gun->add_component<demo::GunShoot>();
        engine::Object* muzzle = engine::create_object("GunEnd", &gun->transform());
        // The muzzle sits at z 0.2 and the target's face at 4.75, so a straight shot travels 4.55
        // units. The weapon range test relies on that distance.
        muzzle->transform().set_local_position(Vector3(0.0f, 0.0f, 0.2f));
        shoot->gunEnd = muzzle->transform();
        // Goes through the addresses of the two members so that the assignment sets them on the
        // gun. Both systems are kept from playing by themselves, because the tests read their play
        // counts as a count of shots.
        for (auto* system : {&shoot->muzzleFlash, &shoot->cartridgeEjection}) {
            auto* p = engine::create_object("Particles", &gun->transform())
                          ->add_component<engine::ParticleSystem>();
            p->play_on_awake = false;
            p->loop = false;
            *system = p;
        }
        shoot->sandHitEffect = demo_test::plain_template("Sand");
        shoot->stoneHitEffect = demo_test::plain_template("Stone");
        shoot->metalHitEffect = demo_test::plain_template("Metal");
        shoot->woodHitEffect = demo_test::plain_template("Wood");
        shoot->waterLeakEffect = demo_test::plain_template("Leak");
        for (const char* f : {"Flesh0", "Flesh1", "Flesh2"})
            shoot->fleshHitEffects.push_back(demo_test::plain_template(f));
        // The report is copied into the list, so a test can look at it after the shot is over. The
        // effects in it remain references and turn false when their objects are destroyed.
        shoot->on_shot().add_listener([this](const demo::ShotReport& r) { shots.push_back(r); });

        target = engine::create_object("Target");
        target->transform().set_position(Vector3(0.0f, 0.0f, 5.0f));
        collider = target->add_component<engine::BoxCollider>();
        // A depth of 0.5 around z 5 puts the near face at 4.75, the point where hit effects are
        // expected.
        collider->set_size(Vector3(2.0f, 2.0f, 0.5f));
        // The pointer is placed before the first frame, so the gun starts inside the borders and
        // aimed straight ahead at the target. That frame also brings the engine time to 0.02.
        engine::input().queue_pointer_move(kCentre);
        step();
    }

    // One click at the centre, in a frame far enough from the last shot.
    const demo::ShotReport& shoot_once() {
        // Removes the wait between shots, and stays in force for the rest of the test that calls
        // this.
        shoot->fireRate = 0.0f;
        const std::size_t before = shots.size();
        click();
        step();
        EXPECT_EQ(shots.size(), before + 1);
        // The reference points into the list of shots, so it holds only until the next shot is
        // added; a caller has to finish with it, or copy from it, before firing again.
        return shots.back();
    }

    engine::Camera* camera = nullptr;
    engine::Object* gun = nullptr;
    demo::GunAim* aim = nullptr;
    engine::Animator* animator = nullptr;
    demo::GunShoot* shoot = nullptr;
    engine::Object* target = nullptr;
    engine::BoxCollider* collider = nullptr;
    std::vector<demo::ShotReport> shots;
};

TEST_F(GunTest, APointerOnABorderLineIsOutOfBoundsAndDoesNotFire) {
    // The four borders all differ, so a mix-up of two sides would move a limit and fail a row. The
    // upper limits come from the screen size: 1920 - 200 is 1720 and 1080 - 50 is 1030. Heights
    // count from the bottom, so the bottom border gives the lower limit of 150.
    aim->borderLeft = 100;
    aim->borderRight = 200;
    aim->borderTop = 50;
    aim->borderBottom = 150;
    shoot->fireRate = 0.0f;
    struct Case {
        Vector2 pointer;
        bool inside;
    };
    // The screen is 1920 × 1080: the inside runs from x 100 to 1720 and y 150 to 1030.
    const Case cases[] = {
        {{100.0f, 540.0f}, false},  {{100.5f, 540.0f}, true},  {{1720.0f, 540.0f}, false},
        {{1719.5f, 540.0f}, true},  {{960.0f, 150.0f}, false}, {{960.0f, 150.5f}, true},
        {{960.0f, 1030.0f}, false}, {{960.0f, 1029.5f}, true}, {{0.0f, 0.0f}, false},
        {{2500.0f, 540.0f}, false}, {kCentre, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pointer.x << "," << c.pointer.y);
        const std::size_t before = shots.size();
        // The move and the click arrive in the same frame, and neighbouring rows often switch
        // between inside and outside. The shot must therefore go by the bounds of this frame; a
        // result left from the frame before would fire or hold back wrongly.
        engine::input().queue_pointer_move(c.pointer);
        click();
        step();
        EXPECT_EQ(aim->GetIsOutOfBounds(), !c.inside);
        EXPECT_EQ(aim->is_inside(c.pointer, 1920, 1080), c.inside);
        EXPECT_EQ(shots.size(), before + (c.inside ? 1u : 0u));
    }
}

TEST_F(GunTest, InsideTheGunLooksAtThePointerFiveUnitsOutAndOutsideItKeepsItsAim) {
    const Vector2 pointer(1300.0f, 800.0f);
    engine::input().queue_pointer_move(pointer);
    step();
    // The third component is the distance ahead of the camera. As the camera looks along +z from
    // the origin, the point lies at z 5.
    const Vector3 aimed = camera->screen_to_world_point(Vector3(pointer, 5.0f));
    EXPECT_LT(engine::angle(gun->transform().forward(), aimed - gun->transform().position()),
              0.01f);
    EXPECT_NEAR(aimed.z, 5.0f, 1e-4f);
    const engine::Quaternion kept = gun->transform().rotation();
    engine::input().queue_pointer_move(Vector2(50.0f, 50.0f));
    step();
    EXPECT_TRUE(aim->isOutOfBounds);
    // Compared exactly, since an aim that is out of bounds must leave the rotation untouched
    // rather than set it to nearly the same value.
    EXPECT_EQ(gun->transform().rotation(), kept);
}

TEST_F(GunTest, AHeldButtonFiresOnceWithFlashCartridgeAndTrigger) {
    const int flashes = shoot->muzzleFlash->play_count();
    const int cartridges = shoot->cartridgeEjection->play_count();
    engine::input().queue_pointer_down(0);
    // 40 frames of 0.02 s are 0.8 s, more than three intervals of 0.25 s, so a gun that repeated
    // while the button is held would have fired again.
    for (int i = 0; i < 40; ++i)
        step();
    EXPECT_EQ(shots.size(), 1u);
    EXPECT_EQ(shoot->muzzleFlash->play_count(), flashes + 1);
    EXPECT_EQ(shoot->cartridgeEjection->play_count(), cartridges + 1);
    EXPECT_EQ(engine::journal().count(engine::JournalKind::animator_trigger, "Gun:Fire"), 1u);
    // The release has to be seen in a frame of its own, so that the next button down counts as a
    // new press.
    engine::input().queue_pointer_up(0);
    step();
    engine::input().queue_pointer_down(0);
    step();
    EXPECT_EQ(shots.size(), 2u);
}

TEST_F(GunTest, PressesFasterThanTheFireRateAreDropped) {
    // Frames of 0.05 s; the gun woke at 0.02. A shot at t blocks presses up to t + 0.25.
    struct Press {
        float at;
        bool fires;
    };
    // The shot at 0.07 blocks until 0.32, so 0.17 and 0.27 are dropped and 0.37 fires; that one
    // blocks until 0.62 and the one at 0.67 until 0.92. A dropped press does not push the limit
    // back, or 0.37 would fail, and it is not saved up to fire later.
    const Press presses[] = {{0.07f, true},  {0.17f, false}, {0.27f, false}, {0.37f, true},
                             {0.47f, false}, {0.57f, false}, {0.67f, true},  {0.72f, false}};
    for (const Press& p : presses) {
        SCOPED_TRACE(p.at);
        // Stops one frame short of the press, so the frame that carries the click ends at the
        // wanted time. The limit is 0.06 rather than 0.05 to leave room for rounding: for 0.17 it
        // steps from 0.07 to 0.12, and the click's frame ends at 0.17.
        while (engine::time().time() < p.at - 0.06f)
            step(0.05f);
        const std::size_t before = shots.size();
        click();
        step(0.05f);
        EXPECT_NEAR(engine::time().time(), p.at, 1e-4f);
        EXPECT_EQ(shots.size(), before + (p.fires ? 1u : 0u));
        if (p.fires) {
            EXPECT_NEAR(shoot->nextFire, p.at + 0.25f, 1e-4f);
        }
    }
}

TEST_F(GunTest, AShotLeavesItsSurfacesEffectsAsChildrenOfTheHitObject) {
    struct Case {
        const char* material;
        std::vector<std::string> effects;
    };
    // A water-filled object leaves the leak first and then the metal hit, in that order. The name
    // must match exactly: "metal" in lower case leaves nothing, like an unknown or empty name,
    // though the shot still counts as a hit and reports the name.
    const Case cases[] = {
        {"Sand", {"Sand(Clone)"}},
        {"Stone", {"Stone(Clone)"}},
        {"Metal", {"Metal(Clone)"}},
        {"Wood", {"Wood(Clone)"}},
        {"WaterFilled", {"Leak(Clone)", "Metal(Clone)"}},
        {"", {}},
        {"Glass", {}},
        {"metal", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        collider->set_material_name(c.material);
        // Effects of earlier rows may still hang on the target, so the row checks the growth in
        // children and not their total.
        const std::size_t children = target->transform().child_count();
        const demo::ShotReport& shot = shoot_once();
        EXPECT_TRUE(shot.hit);
        EXPECT_EQ(shot.target, "Target");
        EXPECT_EQ(shot.material, c.material);
        EXPECT_EQ(names_of(shot), c.effects);
        EXPECT_EQ(target->transform().child_count(), children + c.effects.size());
        for (const auto& e : shot.effects) {
            ASSERT_TRUE(e);
            EXPECT_EQ(e->transform().parent(), &target->transform());
            EXPECT_LT(engine::distance(e->transform().position(), Vector3(0.0f, 0.0f, 4.75f)),
                      1e-4f);
            // Turned to look along the surface's normal, toward the gun.
            EXPECT_LT(engine::angle(e->transform().forward(), Vector3(0.0f, 0.0f, -1.0f)), 0.01f);
        }
    }
}

TEST_F(GunTest, MeatAndCharactersTakeOneFleshEffectAtRandom) {
    for (const char* material : {"Meat", "Character"}) {
        SCOPED_TRACE(material);
        collider->set_material_name(material);
        for (int pick : {2, 0, 1}) {
            // The scripted value replaces the next random draw, and it picks the entry with that
            // index. The order 2, 0, 1 would expose a gun that takes the entries in turn.
            engine::random().script({static_cast<double>(pick)});
            EXPECT_EQ(names_of(shoot_once()),
                      std::vector<std::string>{"Flesh" + std::to_string(pick) + "(Clone)"});
        }
        // Nothing is scripted here, so which entry comes is open; the loop checks that a real draw
        // also stays within the list and gives exactly one effect.
        for (int i = 0; i < 10; ++i) {
            const auto names = names_of(shoot_once());
            ASSERT_EQ(names.size(), 1u);
            EXPECT_EQ(names[0].rfind("Flesh", 0), 0u) << names[0];
        }
    }
}

TEST_F(GunTest, AnEmptyFleshListOrAMissingTemplateLeavesNothing) {
    shoot->fleshHitEffects.clear();
    collider->set_material_name("Meat");
    engine::random().script({1.0});
    EXPECT_TRUE(shoot_once().effects.empty());
    // No draw was made for an empty list.
    EXPECT_EQ(engine::random().scripted_left(), 1u);

    // An empty template drops the leak alone: the metal hit of the same shot still appears, and no
    // error is logged.
    shoot->waterLeakEffect = engine::Template{};
    collider->set_material_name("WaterFilled");
    EXPECT_EQ(names_of(shoot_once()), std::vector<std::string>{"Metal(Clone)"});
    EXPECT_EQ(engine::journal().count(engine::JournalKind::log_error), 0u);
}

// Three causes of a miss are tried one at a time: no active target, a target out of range and no
// muzzle. Each one still plays the muzzle flash, hence three more plays at the end.
TEST_F(GunTest, AMissOrAMissingMuzzleHitsNothingButStillFires) {
    const int flashes = shoot->muzzleFlash->play_count();
    target->set_active(false);
    EXPECT_FALSE(shoot_once().hit);
    target->set_active(true);
    shoot->weaponRange = 4.0f;  // the target's face is 4.55 from the muzzle
    EXPECT_FALSE(shoot_once().hit);
    // Puts the target back within range, so the next miss can come only from the missing muzzle.
    shoot->weaponRange = 20.0f;
    shoot->gunEnd.reset();
    EXPECT_FALSE(shoot_once().hit);
    EXPECT_EQ(shoot->muzzleFlash->play_count(), flashes + 3);
}

TEST_F(GunTest, WithoutAnAimTheGunFiresAndWithoutACameraTheAimStays) {
    // Without a camera there is no point to aim at, so moving the pointer must neither turn the
    // gun nor mark it as out of bounds.
    aim->parentCamera.reset();
    const engine::Quaternion kept = gun->transform().rotation();
    engine::input().queue_pointer_move(Vector2(1300.0f, 800.0f));
    step();
    EXPECT_FALSE(aim->isOutOfBounds);
    EXPECT_EQ(gun->transform().rotation(), kept);

    engine::destroy(aim);
    // This corner is outside the borders and would block the shot if an aim were present. The gun
    // still points straight ahead from the set-up, so the shot hits the target.
    engine::input().queue_pointer_move(Vector2(0.0f, 0.0f));
    step();
    EXPECT_TRUE(shoot_once().hit);
}

TEST_F(GunTest, AHitEffectMovesWithItsObjectAndGoesFiveSecondsAfterItWasSpawned) {
    const std::string decal = "Decal";
    // The name is captured by value, so the builder does not depend on this test's local variable
    // when it is called.
    engine::register_template(decal, [decal] {
        engine::Object* o = engine::create_object(decal);
        o->add_component<demo::DecalDestroyer>();
        return o;
    });
    shoot->metalHitEffect = *engine::find_template(decal);
    collider->set_material_name("Metal");
    const demo::ShotReport& shot = shoot_once();
    ASSERT_EQ(shot.effects.size(), 1u);
    // A copy of the reference, which does not keep the effect alive and can therefore show later
    // that it was destroyed.
    const engine::Ref<engine::Object> spawned = shot.effects[0];
    const float spawned_at = engine::time().time();
    EXPECT_FLOAT_EQ(spawned->get_component<demo::DecalDestroyer>()->lifeTime, 5.0f);

    // The effect keeps its offset of -0.25 in z from the target, so a target at (3, 1, 5) carries
    // it to (3, 1, 4.75).
    target->transform().set_position(Vector3(3.0f, 1.0f, 5.0f));
    EXPECT_LT(engine::distance(spawned->transform().position(), Vector3(3.0f, 1.0f, 4.75f)), 1e-4f);
    // The two loops bracket the lifetime of 5 seconds: at about 4.9 the effect must still exist,
    // and soon after 5.05 it must be gone. The target moves a little in each frame of the first
    // loop, so following it is tested over time and not just for one jump.
    while (engine::time().time() < spawned_at + 4.9f) {
        step();
        target->transform().translate(Vector3(0.01f, 0.0f, 0.0f), true);
    }
    ASSERT_TRUE(spawned);
    EXPECT_NEAR(spawned->transform().position().x, target->transform().position().x, 1e-4f);
    while (engine::time().time() < spawned_at + 5.05f)
        step();
    EXPECT_FALSE(spawned);
    // The effect is a child of the target, and its removal must not take the parent with it.
    EXPECT_TRUE(target->alive());
}

}  // namespace
