// The minimap: the map position of a world position, the other players' markers as the
// battle session places them, and the own marker following the main camera while the map
// window is open.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "camera_fixture.hpp"
#include "engine/math_transform.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "hud_fixture.hpp"
#include "world/minimap.hpp"

namespace {

using engine::testing::step_frames;
using world::mapPrinter;

constexpr int kMarkers = 3;

// A map window (closed) with the own marker and three other-player markers, all active
// before the minimap wakes, and a main camera.
class MinimapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hud_test::fresh_engine();
        camera = &camera_test::make_main_camera()->transform();

        engine::Object* canvas = engine::create_object("HUD");
        canvas->add_component<engine::Canvas>();
        window = engine::create_object("MapWindow", &canvas->transform());
        window->add_component<engine::RectTransform>();
        own = engine::create_object("Me", &window->transform())
                  ->add_component<engine::RectTransform>();
        for (int i = 0; i < kMarkers; ++i) {
            markers.push_back(
                engine::create_object("Enemy" + std::to_string(i), &window->transform()));
        }
        window->set_active(false);

        engine::DeferredWake wait;
        map = engine::create_object("MiniMap")->add_component<mapPrinter>();
        map->player = own;
        map->obj = window;
        for (engine::Object* m : markers)
            map->EnemyList.emplace_back(m->transform());
    }
    std::vector<bool> shown() const {
        std::vector<bool> out;
        for (engine::Object* m : markers)
            out.push_back(m->active_self());
        return out;
    }
    engine::Vector3 spot(int i) const {
        return markers[static_cast<std::size_t>(i)]->transform().local_position();
    }

    engine::Transform* camera = nullptr;
    engine::Object* window = nullptr;
    engine::RectTransform* own = nullptr;
    std::vector<engine::Object*> markers;
    mapPrinter* map = nullptr;
};

TEST_F(MinimapTest, MapPositionScalesThenShiftsByThePivots) {
    struct Case {
        engine::Vector2 world, map;
    };
    for (const Case c :
         {Case{{400.0f, 400.0f}, {0.0f, 0.0f}}, Case{{0.0f, 0.0f}, {-200.0f, -200.0f}},
          Case{{800.0f, 800.0f}, {200.0f, 200.0f}}, Case{{100.0f, 700.0f}, {-150.0f, 150.0f}}}) {
        SCOPED_TRACE(testing::Message() << c.world.x << "," << c.world.y);
        EXPECT_EQ(map->map_position(c.world.x, c.world.y), engine::Vector3(c.map.x, c.map.y, 0.0f));
    }
    map->Ratio = 0.25f;
    map->PivotX = 75.0f;
    map->PivotY = 50.0f;
    EXPECT_EQ(map->map_position(300.0f, 200.0f), engine::Vector3(0.0f, 0.0f, 0.0f));
}

TEST_F(MinimapTest, WakeHidesTheMarkersAndASecondMinimapLeavesTheFirst) {
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(mapPrinter::current.get(), map);
    engine::Object* stray = engine::create_object("Stray");
    auto* second = engine::create_object("MiniMap2")->add_component<mapPrinter>();
    second->EnemyList.emplace_back(stray->transform());
    EXPECT_TRUE(
        engine::journal().contains(engine::JournalKind::log_error, "Not Single mapPrinter"));
    EXPECT_EQ(mapPrinter::current.get(), map);
}

TEST_F(MinimapTest, TheSessionPlacesShowsAndClearsMarkersThroughTheCurrentMap) {
    // As the session does: through `current`, when there is a map.
    const auto place = [](std::int32_t index, engine::Vector2 at) {
        if (mapPrinter* m = mapPrinter::current.get())
            m->EnemyMapSetting(index, at);
    };
    ASSERT_EQ(mapPrinter::current.get(), map);
    place(0, {400.0f, 400.0f});
    place(2, {0.0f, 800.0f});
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(spot(0), engine::Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(spot(2), engine::Vector3(-200.0f, 200.0f, 0.0f));

    // Cleared markers keep their last position until they are placed again.
    mapPrinter::current->EnemyMapClear();
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(spot(2), engine::Vector3(-200.0f, 200.0f, 0.0f));

    // The map window needs not be open for the markers to be placed.
    EXPECT_FALSE(window->active_self());

    engine::destroy(&map->object());
    EXPECT_EQ(mapPrinter::current.get(), nullptr);
    place(1, {400.0f, 400.0f});
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
}

TEST_F(MinimapTest, IndicesOutsideTheMarkersAndPositionsThatAreNotNumbersAreIgnored) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (std::int32_t index : {kMarkers, kMarkers + 7, -1, INT32_MIN, INT32_MAX})
        map->EnemyMapSetting(index, {400.0f, 400.0f});
    map->EnemyMapSetting(1, {nan, 400.0f});
    map->EnemyMapSetting(1, {400.0f, -inf});
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));

    map->EnemyMapSetting(1, {500.0f, 300.0f});
    EXPECT_EQ(spot(1), engine::Vector3(50.0f, -50.0f, 0.0f));
    map->MySpot(kMarkers);
    map->MySpot(-1);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    map->MySpot(1);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));

    // A marker destroyed behind the map's back reads as absent.
    engine::destroy(markers[0]);
    map->EnemyMapSetting(0, {400.0f, 400.0f});
    map->EnemyMapClear();
    map->MySpot(0);
}

TEST_F(MinimapTest, TheOwnMarkerFollowsTheCameraOnlyWhileTheWindowIsOpen) {
    camera->set_position({600.0f, 3.0f, 300.0f});
    engine::set_euler_angles(*camera, {15.0f, 30.0f, 0.0f});
    own->transform().set_local_position({7.0f, 7.0f, 0.0f});
    step_frames(2);
    EXPECT_EQ(map->myplayer.get(), nullptr);  // not even taken while closed
    EXPECT_EQ(own->transform().local_position(), engine::Vector3(7.0f, 7.0f, 0.0f));

    window->set_active(true);
    step_frames(1);  // the first open frame takes the camera and does nothing more
    EXPECT_EQ(map->myplayer.get(), camera);
    EXPECT_EQ(own->transform().local_position(), engine::Vector3(7.0f, 7.0f, 0.0f));
    step_frames(1);
    EXPECT_EQ(own->transform().local_position(), engine::Vector3(100.0f, -50.0f, 0.0f));
    // Turned about the screen axis by minus the camera's yaw.
    EXPECT_NEAR(engine::euler_angles(own->transform()).z, 330.0f, 1e-3f);

    camera->set_position({0.0f, 3.0f, 0.0f});
    window->set_active(false);
    step_frames(1);
    EXPECT_EQ(own->transform().local_position(), engine::Vector3(100.0f, -50.0f, 0.0f));
    window->set_active(true);
    step_frames(1);
    EXPECT_EQ(own->transform().local_position(), engine::Vector3(-200.0f, -200.0f, 0.0f));
}

}  // namespace
