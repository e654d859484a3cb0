/*
 * Casts rays at box colliders and checks what the hit reports, or that there is no hit. The helper
 * builds a named, tagged box with a material; tests then move, disable, destroy or relayer it and
 * cast again, mostly without a frame in between, since raycast is expected to see such changes at
 * once. Static colliders differ: a moved one is found at its new place only after refresh().
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/log.hpp"
#include "engine/math.hpp"
#include "engine/physics.hpp"
#include "engine/runtime.hpp"
#include "extras_fixture.hpp"

namespace engine {
namespace {

class PhysicsTest : public EngineTest {
  protected:
    // The box is centred on pos: a height of 1 at y = -0.5 puts its top at 0.
    BoxCollider* box(const char* name, Vector3 pos, Vector3 size, const char* tag = "Untagged",
                     const char* material = "") {
        Object* o = create_object(name);
        o->set_tag(tag);
        o->transform().set_position(pos);
        auto* c = o->add_component<BoxCollider>();
        c->set_size(size);
        c->set_material_name(material);
        return c;
    }
};

TEST_F(PhysicsTest, NearestHitCarriesPointNormalDistanceTagAndMaterial) {
    // A floor tile with a crate on it and a roof above; rays from different places.
    box("floor", {0, -0.5f, 0}, {10, 1, 10}, "F", "Sand");
    box("crate", {2, 0.5f, 2}, {1, 1, 1}, "Untagged", "Wood");
    box("roof", {-3, 20, -3}, {2, 0.2f, 2}, "Roof", "Metal");
    struct Case {
        Vector3 origin;
        Vector3 dir;
        float max;
        const char* object;  // nullptr: a miss
        // World units, whatever the length of dir: the {0, 0, 2} ray starts at z = -5, meets the
        // crate's face at z = 1.5 and reports 6.5, not 3.25.
        float distance;
        Vector3 normal;
        const char* tag;
        const char* material;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Downward distances follow from the box tops: 1000 to the floor at 0, 999 to the crate at 1,
    // 979.9 to the roof at 20.1. The fourth ray starts under the roof and so reaches the floor.
    const Case cases[] = {
        {{0, 1000, 0}, {0, -1, 0}, inf, "floor", 1000, {0, 1, 0}, "F", "Sand"},
        {{2, 1000, 2}, {0, -1, 0}, inf, "crate", 999, {0, 1, 0}, "Untagged", "Wood"},
        {{-3, 1000, -3}, {0, -1, 0}, inf, "roof", 979.9f, {0, 1, 0}, "Roof", "Metal"},
        {{-3, 10, -3}, {0, -1, 0}, inf, "floor", 10, {0, 1, 0}, "F", "Sand"},
        {{2, 0.5f, -5}, {0, 0, 2}, inf, "crate", 6.5f, {0, 0, -1}, "Untagged", "Wood"},
        {{2, 0.5f, -5}, {0, 0, 1}, 6.0f, nullptr, 0, {}, "", ""},   // beyond reach
        {{50, 1000, 50}, {0, -1, 0}, inf, nullptr, 0, {}, "", ""},  // off the map
        {{0, 1000, 0}, {0, 1, 0}, inf, nullptr, 0, {}, "", ""},     // pointing away
        {{0, -0.5f, 0}, {0, -1, 0}, inf, nullptr, 0, {}, "", ""},   // starts inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.origin.x << "," << c.origin.y << "," << c.origin.z);
        const auto hit = raycast(c.origin, c.dir, c.max);
        ASSERT_EQ(hit.has_value(), c.object != nullptr);
        if (!hit) {
            continue;
        }
        ASSERT_TRUE(hit->object);
        EXPECT_EQ(hit->object->name(), c.object);
        EXPECT_EQ(hit->object->tag(), c.tag);
        EXPECT_EQ(hit->collider->material_name(), c.material);
        EXPECT_EQ(hit->material_name, c.material);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        const Vector3 expect_point = c.origin + normalized(c.dir) * c.distance;
        EXPECT_NEAR(distance(hit->point, expect_point), 0.0f, 1e-3f);
        EXPECT_NEAR(distance(hit->normal, c.normal), 0.0f, 1e-4f);
        EXPECT_EQ(hit->transform(), &hit->object->transform());
    }
}

TEST_F(PhysicsTest, NonFiniteOrDegenerateRaysMiss) {
    box("floor", {0, 0, 0}, {10, 1, 10});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        Vector3 origin;
        Vector3 dir;
        float max;
    };
    // Each ray has one bad part and would otherwise meet the floor: NaN origin, NaN direction,
    // infinite origin, zero direction, NaN reach, negative reach. Infinite reach by itself is
    // allowed.
    for (const Case& c : {Case{{nan, 10, 0}, {0, -1, 0}, inf}, Case{{0, 10, 0}, {0, nan, 0}, inf},
                          Case{{0, inf, 0}, {0, -1, 0}, inf}, Case{{0, 10, 0}, {0, 0, 0}, inf},
                          Case{{0, 10, 0}, {0, -1, 0}, nan}, Case{{0, 10, 0}, {0, -1, 0}, -1}}) {
        EXPECT_FALSE(raycast(c.origin, c.dir, c.max).has_value());
    }
    EXPECT_TRUE(raycast({0, 10, 0}, {0, -1e-3f, 0}).has_value());  // short but not zero
}

TEST_F(PhysicsTest, OnlyEnabledCollidersOfActiveLiveObjectsTakePart) {
    BoxCollider* floor = box("floor", {0, 0, 0}, {10, 1, 10}, "F");
    BoxCollider* cover = box("cover", {0, 5, 0}, {10, 1, 10}, "Cover");
    // The cover's top is at 5.5 and the floor's at 0.5, so the tag names the higher box still
    // taking part; a dash means neither was hit.
    const auto tag_below = [] {
        const auto hit = raycast({0, 100, 0}, {0, -1, 0});
        return hit ? hit->object->tag() : std::string("-");
    };
    EXPECT_EQ(tag_below(), "Cover");
    cover->set_enabled(false);
    EXPECT_EQ(tag_below(), "F");
    cover->set_enabled(true);
    cover->object().set_active(false);
    EXPECT_EQ(tag_below(), "F");
    cover->object().set_active(true);
    EXPECT_EQ(tag_below(), "Cover");
    destroy(cover->object());  // dead at once, before the sweep
    EXPECT_EQ(tag_below(), "F");
    step();
    EXPECT_EQ(collider_count(), 1u);
    // A tag changed after creation counts at once.
    floor->object().set_tag("Die");
    EXPECT_EQ(tag_below(), "Die");
}

TEST_F(PhysicsTest, MovedScaledRotatedAndChildCollidersCountAtOnce) {
    BoxCollider* c = box("block", {0, 0, 0}, {1, 1, 1});
    c->set_center({0, 0.5f, 0});
    auto hit = raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 1.0f, 1e-4f);
    // Moving the transform (without a frame in between) moves the box.
    c->transform().set_position({100, 0, 100});
    EXPECT_FALSE(raycast({0, 10, 0}, {0, -1, 0}).has_value());
    hit = raycast({100, 10, 100}, {0, -1, 0});
    ASSERT_TRUE(hit);
    // Scale multiplies size and centre.
    c->transform().set_local_scale({4, 2, 4});
    // x now spans 98 to 102, so 101.5 is inside. In y the centre moves to 0.5 * 2 = 1 and the half
    // height becomes 1, which puts the top at 2.
    hit = raycast({101.5f, 10, 100}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 2.0f, 1e-4f);
    // A long box turned a quarter about y covers z instead of x.
    c->transform().set_local_scale({10, 1, 1});
    c->transform().set_rotation(euler(0, 90, 0));
    // Length 10 reaches 5 either way, so a point 4 off the centre tells the two axes apart: it
    // would hit along x before the turn and hits along z after it.
    EXPECT_FALSE(raycast({104, 10, 100}, {0, -1, 0}).has_value());
    EXPECT_TRUE(raycast({100, 10, 104}, {0, -1, 0}).has_value());
    // A collider on a child follows its parent.
    Object* parent = create_object("parent");
    Object* child = create_object("child", &parent->transform());
    child->add_component<BoxCollider>();
    // Only the parent is moved after the collider exists, so the child's box must take its place
    // from the whole chain of transforms.
    parent->transform().set_position({-50, 0, -50});
    hit = raycast({-50, 10, -50}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "child");
}

TEST_F(PhysicsTest, LayerMaskSelectsLayers) {
    BoxCollider* low = box("low", {0, 0, 0}, {4, 1, 4});
    BoxCollider* high = box("high", {0, 3, 0}, {4, 1, 4});
    high->object().set_layer(5);
    EXPECT_EQ(raycast({0, 10, 0}, {0, -1, 0})->object->name(), "high");
    // Bit n of the mask lets layer n in: clearing bit 5 makes the ray pass through the upper box
    // to the lower one.
    EXPECT_EQ(raycast({0, 10, 0}, {0, -1, 0}, infinite_distance, ~(1u << 5))->object->name(),
              "low");
    low->object().set_layer(2);
    EXPECT_FALSE(raycast({0, 10, 0}, {0, -1, 0}, infinite_distance, 1u << 0).has_value());
}

TEST_F(PhysicsTest, ManyFloorTilesStillFindTheTileBelow) {
    // A 100 x 100 grid of 8-unit tiles covering 800 x 800.
    for (int x = 0; x < 100; ++x) {
        for (int z = 0; z < 100; ++z) {
            Object* o = create_object("tile");
            o->set_tag("F");
            o->transform().set_position({x * 8.0f + 4.0f, 0.0f, z * 8.0f + 4.0f});
            auto* c = o->add_component<BoxCollider>();
            c->set_size({8, 0.1f, 8});
            c->set_static(true);
        }
    }
    Object* hole = nullptr;
    for (Object* o : find_all_with_tag("F")) {
        // Tile x = 31, z = 50 sits at 31 * 8 + 4 = 252 and 50 * 8 + 4 = 404. These small whole
        // numbers are exact in float, so == is enough.
        if (o->transform().position() == Vector3(252, 0, 404)) {
            hole = o;
        }
    }
    ASSERT_NE(hole, nullptr);
    const auto hit = raycast({250, 1000, 403}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.get(), hole);
    EXPECT_NEAR(hit->point.y, 0.05f, 1e-3f);
    destroy(hole);
    // The neighbours begin where this tile ended, at x 248 and 256 and z 400 and 408, so the ray
    // drops through the gap.
    EXPECT_FALSE(raycast({250, 1000, 403}, {0, -1, 0}).has_value());
    // A long horizontal ray along the tiles' tops from outside meets nothing.
    EXPECT_FALSE(raycast({-10, 1, 400}, {1, 0, 0}).has_value());
    // A slanted ray lands on a tile.
    EXPECT_TRUE(raycast({-10, 50, -10}, {1, -1, 1}).has_value());
    // A static tile that is moved counts once it is refreshed.
    Object* tile = find_all_with_tag("F").front();
    tile->transform().set_position({2000, 0, 2000});
    // Moving the transform alone does not carry a static collider along, unlike the block in the
    // earlier test.
    EXPECT_FALSE(raycast({2000, 10, 2000}, {0, -1, 0}).has_value());
    tile->get_component<BoxCollider>()->refresh();
    EXPECT_TRUE(raycast({2000, 10, 2000}, {0, -1, 0}).has_value());
}

}  // namespace
}  // namespace engine
