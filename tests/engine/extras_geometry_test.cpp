/*
 * Checks ray tests against oriented boxes, then a grid that narrows down which boxes a ray needs
 * testing against. Boxes are given by centre, half extents and rotation. The grid is given only
 * bounds under an id and hands ids to a callback, which does the exact box test itself and returns
 * the distance, or -1 for none. The exact test on every box therefore serves as the reference for
 * the grid.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <random>

#include "engine/physics_geometry.hpp"

namespace engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(RayBox, EntersFromOutsideWithTheFaceNormal) {
    // Half extents of 1 make the box run from -1 to 1, so a ray down from y = 10 meets the top
    // after 9. The reach is inclusive: 9.0 still hits and 8.99 does not.
    const OrientedBox unit{{0, 0, 0}, {1, 1, 1}, identity_rotation()};
    struct Case {
        Vector3 origin;
        Vector3 dir;
        float max;
        bool hit;
        float distance;
        Vector3 normal;
    };
    const Case cases[] = {
        {{0, 10, 0}, {0, -1, 0}, kInf, true, 9, {0, 1, 0}},
        {{-5, 0, 0}, {1, 0, 0}, kInf, true, 4, {-1, 0, 0}},
        {{0, 0, 5}, {0, 0, -1}, kInf, true, 4, {0, 0, 1}},
        {{0, 10, 0}, {0, -1, 0}, 8.99f, false, 0, {}},  // beyond reach
        {{0, 10, 0}, {0, -1, 0}, 9.0f, true, 9, {0, 1, 0}},
        {{0, 10, 0}, {0, 1, 0}, kInf, false, 0, {}},          // pointing away
        {{0, 0, 0}, {0, 1, 0}, kInf, false, 0, {}},           // starts inside
        {{2, 10, 0}, {0, -1, 0}, kInf, false, 0, {}},         // passes beside
        {{-1, 10, 0}, {0, -1, 0}, kInf, true, 9, {0, 1, 0}},  // along the low face: inside
        {{1, 10, 0}, {0, -1, 0}, kInf, false, 0, {}},         // along the high face: outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.origin.x << "," << c.origin.y << "," << c.origin.z);
        const auto hit = ray_box(c.origin, c.dir, unit, c.max);
        ASSERT_EQ(hit.has_value(), c.hit);
        if (hit) {
            EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
            EXPECT_NEAR(hit->normal.x, c.normal.x, 1e-4f);
            EXPECT_NEAR(hit->normal.y, c.normal.y, 1e-4f);
            EXPECT_NEAR(hit->normal.z, c.normal.z, 1e-4f);
        }
    }
}

// A box includes its low faces and excludes its high ones, so x = 8 belongs to the right box
// alone. With both included, a ray on the seam would hit twice; with neither, it would slip
// through.
TEST(RayBox, AFaceSharedByTwoBoxesBelongsToOneOfThem) {
    const OrientedBox left{{4, 0, 0}, {4, 1, 4}, identity_rotation()};    // x 0 to 8
    const OrientedBox right{{12, 0, 0}, {4, 1, 4}, identity_rotation()};  // x 8 to 16
    for (float x : {0.0f, 7.999f, 8.0f, 15.999f}) {
        const bool in_left = ray_box({x, 10, 0}, {0, -1, 0}, left, kInf).has_value();
        const bool in_right = ray_box({x, 10, 0}, {0, -1, 0}, right, kInf).has_value();
        EXPECT_NE(in_left, in_right) << x;
        EXPECT_EQ(in_right, x >= 8.0f) << x;
    }
    EXPECT_FALSE(ray_box({16, 10, 0}, {0, -1, 0}, right, kInf).has_value());
}

TEST(RayBox, RotatedBoxAndFlatBox) {
    // A box 4 long in x turned 90 degrees about y is 4 long in z.
    const OrientedBox turned{{0, 0, 0}, {2, 0.5f, 0.5f}, euler(0, 90, 0)};
    // Unturned, the box would reach x = 2 and be hit at 1.5; turned, it reaches only 0.5.
    EXPECT_FALSE(ray_box({1.5f, 10, 0}, {0, -1, 0}, turned, kInf).has_value());
    const auto hit = ray_box({0, 0, -10}, {0, 0, 1}, turned, kInf);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 8.0f, 1e-4f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
    const Aabb b = turned.bounds();
    EXPECT_NEAR(b.max.z, 2.0f, 1e-4f);
    EXPECT_NEAR(b.max.x, 0.5f, 1e-4f);
    // A floor of no thickness is still met from above.
    const OrientedBox floor{{0, 0, 0}, {5, 0, 5}, identity_rotation()};
    const auto f = ray_box({1, 1000, 1}, {0, -1, 0}, floor, kInf);
    ASSERT_TRUE(f);
    EXPECT_NEAR(f->distance, 1000.0f, 1e-3f);
}

// The grid must give the same nearest hit as testing every box.
TEST(BoxGridTest, NearestHitMatchesBruteForce) {
    // A fixed seed gives the same boxes and rays on each run with the same library, so a failing
    // ray number can be found again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-200.0f, 200.0f);
    std::uniform_real_distribution<float> size(0.5f, 30.0f);
    std::map<std::uint32_t, OrientedBox> boxes;
    BoxGrid grid(8.0f);
    for (std::uint32_t id = 1; id <= 400; ++id) {
        const OrientedBox b{{pos(rng), pos(rng) * 0.1f, pos(rng)},
                            {size(rng), size(rng) * 0.2f, size(rng)},
                            euler(0, pos(rng), 0)};
        boxes[id] = b;
        grid.insert(id, b.bounds());
    }
    // One huge box goes to the list every query visits.
    boxes[1000] = OrientedBox{{0, -50, 0}, {5000, 1, 5000}, identity_rotation()};
    // The box is 10000 long, which with cells of 8 makes 1250 cells along a side, a heavy load to
    // file cell by cell.
    grid.insert(1000, boxes[1000].bounds());
    // Move some boxes and drop others, so the grid's bookkeeping is exercised.
    for (std::uint32_t id = 1; id <= 400; id += 7) {
        // The map and the grid must change together, or the comparison would mix two layouts. Some
        // ids are both moved here and removed below, such as 36.
        boxes[id].center += Vector3(40, 0, -25);
        grid.update(id, boxes[id].bounds());
    }
    for (std::uint32_t id = 3; id <= 400; id += 11) {
        boxes.erase(id);
        grid.remove(id);
    }
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int n = 0; n < 300; ++n) {
        const Vector3 origin{pos(rng) * 1.5f, 30.0f * unit(rng), pos(rng) * 1.5f};
        Vector3 dir = normalized(Vector3(unit(rng), unit(rng) * 0.5f, unit(rng)));
        // Straight-down rays have no x or z movement, a case random directions would hardly ever
        // give.
        if (n % 5 == 0) {
            dir = {0, -1, 0};
        }
        if (dir == Vector3(0)) {
            continue;
        }
        const float max = n % 3 == 0 ? 60.0f : kInf;
        float brute = kInf;
        for (const auto& [id, b] : boxes) {
            if (const auto h = ray_box(origin, dir, b, max)) {
                brute = std::min(brute, h->distance);
            }
        }
        float best = kInf;
        int visits = 0;
        grid.query_ray(origin, dir, max, [&](std::uint32_t id) {
            ++visits;
            const auto it = boxes.find(id);
            EXPECT_NE(it, boxes.end()) << "a removed box was visited";
            if (it == boxes.end()) {
                return -1.0f;
            }
            const auto h = ray_box(origin, dir, it->second, max);
            if (!h) {
                return -1.0f;
            }
            best = std::min(best, h->distance);
            return h->distance;
        });
        // Both sides take their distances from the same ray_box call on the same box, so they must
        // be exactly equal; a ray without hits leaves both infinite.
        EXPECT_EQ(best, brute) << "ray " << n;
        // Large boxes span several cells, so a grid that reported them once per cell could go past
        // this bound.
        EXPECT_LE(visits, static_cast<int>(boxes.size()));
    }
}

TEST(BoxGridTest, ReinsertAndFarAwayBoxes) {
    BoxGrid grid(10.0f);
    grid.insert(1, Aabb{{0, 0, 0}, {1, 1, 1}});
    grid.insert(1, Aabb{{100, 0, 100}, {101, 1, 101}});  // replaces the first placement
    EXPECT_EQ(grid.size(), 1u);
    int visits = 0;
    // This ray falls through the place of the first insert, so a visit would mean the old entry
    // was left behind.
    grid.query_ray({0.5f, 10, 0.5f}, {0, -1, 0}, kInf, [&](std::uint32_t) {
        ++visits;
        return -1.0f;
    });
    EXPECT_EQ(visits, 0);
    // Coordinates beyond the cell index range must not overflow or crash.
    grid.insert(2, Aabb{{1e30f, 0, 1e30f}, {1e30f, 1, 1e30f}});
    grid.insert(3, Aabb{{std::numeric_limits<float>::quiet_NaN(), 0, 0}, {1, 1, 1}});
    grid.query_ray({0, 0, 0}, normalized(Vector3(1, 0, 1)), kInf, [&](std::uint32_t) {
        ++visits;
        return -1.0f;
    });
    grid.remove(2);
    grid.remove(3);
    // 42 was never inserted; removing it must change nothing, and box 1 alone remains.
    grid.remove(42);
    EXPECT_EQ(grid.size(), 1u);
}

}  // namespace
}  // namespace engine
