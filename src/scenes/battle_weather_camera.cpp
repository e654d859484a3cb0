// The battle scenes' sky, play zone, follow camera, camera drag area and minimap.

#include <string>
#include <string_view>

#include "engine/math.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "scenes/battle_parts.hpp"
#include "scenes/scenes.hpp"
#include "world/cam_follow.hpp"
#include "world/cam_rot.hpp"
#include "world/minimap.hpp"
#include "world/play_zone.hpp"
#include "world/weather.hpp"
#include "world/weather_scenery.hpp"

namespace scenes {

namespace {

// Markers for the other players: one per row of the room's ranking list that can show.
constexpr int kEnemyMarkers = 10;
constexpr float kMapRatio = 0.5f;
// A marker's size on the map window, in pixels.
constexpr float kMarkerSize = 12.0f;
constexpr float kMapButtonSize = 80.0f;
// Distant scenery around the map, hidden while the player is far from it.
constexpr float kBackdropMargin = 60.0f;
constexpr float kBackdropHeight = 40.0f;
// Where the sun stands at the start of a match (the weather turns it from the first frame).
constexpr float kSunStartHeight = 100.0f;

engine::Object* add_child(engine::Scene& scene, std::string_view name, engine::Object& parent) {
    return scene.create_object(name, &parent.transform());
}

// A UI rectangle with an image, of `size` pixels around its anchor.
engine::RectTransform* add_image(engine::Scene& scene, std::string_view name,
                                 engine::Object& parent, engine::Vector2 size,
                                 std::string_view sprite) {
    engine::Object* o = add_child(scene, name, parent);
    auto* rect = o->add_component<engine::RectTransform>();
    rect->set_size_delta(size);
    o->add_component<engine::Image>()->set_sprite(sprite);
    return rect;
}

void build_sky(engine::Scene& scene, const MapLayout& map) {
    engine::Object* sun_object = scene.create_object("Directional Light");
    sun_object->transform().set_position(
        engine::Vector3(map.width * 0.5f, kSunStartHeight, map.depth * 0.5f));
    auto* sun = sun_object->add_component<engine::Light>();
    sun->type = engine::LightType::directional;
    sun->color = world::Weather::kDayLight;
    sun->shadows = engine::LightShadows::soft;
    sun->intensity = 0.0f;

    auto* weather = scene.create_object("Weather")->add_component<world::Weather>();
    weather->SunLight = sun;
}

void build_play_zone(engine::Scene& scene, const MapLayout& map) {
    engine::Object* zone = scene.create_object("MagField");
    zone->transform().set_position(engine::Vector3(map.width * 0.5f, 0.0f, map.depth * 0.5f));
    zone->transform().set_local_scale(engine::Vector3(world::MagField::kStartSize));
    zone->add_component<engine::Renderer>();
    zone->add_component<world::MagField>();
    zone->set_active(false);

    scene.create_object("MagStarter")->add_component<world::MagStartger>()->mag = zone;
}

// Mountains beyond the four edges of the map.
void build_backdrop(engine::Scene& scene, const MapLayout& map) {
    const float w = map.width;
    const float d = map.depth;
    const float m = kBackdropMargin;
    const engine::Vector3 spots[] = {{w * 0.5f, kBackdropHeight, -m},
                                     {w * 0.5f, kBackdropHeight, d + m},
                                     {-m, kBackdropHeight, d * 0.5f},
                                     {w + m, kBackdropHeight, d * 0.5f}};
    engine::Object* backdrop = scene.create_object("Backdrop");
    for (const engine::Vector3& at : spots) {
        engine::Object* o = add_child(scene, "Mountain", *backdrop);
        o->transform().set_position(at);
        o->add_component<engine::Renderer>();
        o->add_component<world::MaterialBlockSet>();
        o->add_component<world::BackObjectCulling>();
    }
}

void build_camera(engine::Scene& scene, engine::Object& hud, engine::Object& camera) {
    // What the night shows once the weather turns the sky off: the night fog's own colour.
    if (auto* lens = camera.get_component<engine::Camera>())
        lens->background_color = world::Weather::kNightFog;
    camera.add_component<world::CamFollow>();
    auto* effects = camera.add_component<world::GraphicSettingOption>();
    effects->Bloom = camera.add_component<engine::BloomEffect>();
    effects->Antial = camera.add_component<engine::AntialiasingEffect>();
    effects->depth = camera.add_component<engine::DepthOfFieldEffect>();
    for (engine::ImageEffect* e : camera.get_components<engine::ImageEffect>())
        e->set_enabled(false);

    // The drag area covers the screen beneath every other piece of the HUD.
    engine::Object* area = add_child(scene, "CamRotArea", hud);
    auto* rect = area->add_component<engine::RectTransform>();
    rect->set_anchors(engine::Vector2(0.0f, 0.0f), engine::Vector2(1.0f, 1.0f));
    rect->set_size_delta(engine::Vector2(0.0f, 0.0f));
    area->add_component<engine::Image>()->set_color(engine::Color{0.0f, 0.0f, 0.0f, 0.0f});
    area->add_component<world::CamRotUI>();
    area->transform().set_as_first_sibling();
}

void build_minimap(engine::Scene& scene, engine::Object& hud, const MapLayout& map) {
    const engine::Vector2 picture(map.width * kMapRatio, map.depth * kMapRatio);
    const engine::Vector2 marker(kMarkerSize, kMarkerSize);

    engine::Object* holder = add_child(scene, "MiniMap", hud);
    auto* printer = holder->add_component<world::mapPrinter>();
    printer->Ratio = kMapRatio;
    // The map's centre lands on the window's centre.
    printer->PivotX = picture.x * 0.5f;
    printer->PivotY = picture.y * 0.5f;

    engine::Object& window = add_image(scene, "MapWindow", hud, picture, "map")->object();
    printer->obj = window;
    printer->player = add_image(scene, "MyMarker", window, marker, "marker_me");
    for (int i = 0; i < kEnemyMarkers; ++i) {
        engine::RectTransform* m =
            add_image(scene, "EnemyMarker" + std::to_string(i), window, marker, "marker_enemy");
        printer->EnemyList.emplace_back(m->transform());
    }
    window.set_active(false);

    // The button in the top right corner opens and closes the map window.
    engine::Object* button_object = add_child(scene, "MapButton", hud);
    auto* rect = button_object->add_component<engine::RectTransform>();
    rect->set_anchors(engine::Vector2(1.0f, 1.0f), engine::Vector2(1.0f, 1.0f));
    rect->set_pivot(engine::Vector2(1.0f, 1.0f));
    rect->set_size_delta(engine::Vector2(kMapButtonSize, kMapButtonSize));
    button_object->add_component<engine::Image>()->set_sprite("map_button");
    auto* button = button_object->add_component<engine::Button>();
    const engine::Ref<engine::Object> shown(&window);
    button->on_click().add_listener(shown, [shown] {
        if (engine::Object* w = shown.get())
            w->set_active(!w->active_self());
    });
}

}  // namespace

void build_battle_weather_and_camera(engine::Scene& scene, engine::Object& hud,
                                     engine::Object& camera) {
    MapLayout map = map_layout(scene.build_index());
    if (map.width <= 0.0f || map.depth <= 0.0f) {
        map.width = 800.0f;
        map.depth = 800.0f;
    }
    build_sky(scene, map);
    build_play_zone(scene, map);
    build_backdrop(scene, map);
    build_camera(scene, hud, camera);
    build_minimap(scene, hud, map);
}

}  // namespace scenes
