#pragma once
// Render state as plain data: nothing is drawn, tests and the front end read the state.
//
// * Render settings of the scene: fog switch, colour, density and mode; ambient light.
// * Lights (directional, point, spot): colour, intensity, shadows.
// * Cameras: clear mode, background colour, a perspective (or orthographic) projection over
//   the application's screen for world-to-screen and screen-to-world conversions; the main
//   camera is the first enabled camera whose object is tagged "MainCamera".
// * Renderers: enabled flag, materials (replaceable, also by name from the material
//   registry) and a property block of per-renderer overrides.
// * Full-screen effects (bloom, antialiasing, depth of field): components whose enabled
//   flag is the switch.
// * Particle systems: play, stop, is playing (for their duration, or until stopped when
//   looping), advanced by scaled frame time.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/math.hpp"
#include "engine/object.hpp"

namespace engine {

// ---- render settings --------------------------------------------------------------------

enum class FogMode { linear, exponential, exponential_squared };

struct RenderSettings {
    bool fog = false;
    Color fog_color{0.5f, 0.5f, 0.5f, 1.0f};
    float fog_density = 0.01f;
    FogMode fog_mode = FogMode::exponential_squared;
    float fog_start_distance = 0.0f;
    float fog_end_distance = 300.0f;
    Color ambient_light{0.212f, 0.227f, 0.259f, 1.0f};
};

RenderSettings& render_settings();

// ---- lights -----------------------------------------------------------------------------

enum class LightType { directional, point, spot };
enum class LightShadows { none, hard, soft };

class Light : public Component {
  public:
    LightType type = LightType::directional;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    LightShadows shadows = LightShadows::none;
    float range = 10.0f;
    float spot_angle = 30.0f;
};

// ---- cameras ----------------------------------------------------------------------------

enum class CameraClearFlags { skybox, solid_color, depth, nothing };

struct Ray {
    Vector3 origin{0.0f};
    Vector3 direction{0.0f, 0.0f, 1.0f};
    Vector3 point_at(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
  public:
    CameraClearFlags clear_flags = CameraClearFlags::skybox;
    Color background_color{0.192f, 0.302f, 0.475f, 0.0f};
    // Vertical field of view in degrees.
    float field_of_view = 60.0f;
    float near_clip = 0.3f;
    float far_clip = 1000.0f;
    bool orthographic = false;
    // Half the view's height in world units, when orthographic.
    float orthographic_size = 5.0f;

    // The main camera: the first enabled camera (in creation order) on an active object
    // tagged "MainCamera"; nullptr when there is none.
    static Camera* main();

    // The screen in pixels (the application's screen size).
    float pixel_width() const;
    float pixel_height() const;
    float aspect() const;

    // x and y in pixels (origin bottom left), z the depth in world units along the view.
    // A point behind the camera gets a negative z. Non-finite input gives zero.
    Vector3 world_to_screen_point(Vector3 world) const;
    // The inverse: the world point at depth z through pixel (x, y).
    Vector3 screen_to_world_point(Vector3 screen) const;
    // The ray from the camera through a pixel (unit direction).
    Ray screen_point_to_ray(Vector2 screen) const;

    void on_enable() override;
    void on_disable() override;
};

// ---- materials and renderers ------------------------------------------------------------

struct Material {
    std::string name;
    std::string shader;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, Color, std::less<>> colors;
};

// Named materials that renderers can be given by name.
void register_material(std::shared_ptr<Material> material);
std::shared_ptr<Material> find_material(std::string_view name);
void clear_materials();

// Per-renderer values that override the material's (plain data).
class MaterialPropertyBlock {
  public:
    using Value = std::variant<float, Color, Vector3>;
    void set_float(std::string_view name, float v) { values_[std::string(name)] = v; }
    void set_color(std::string_view name, Color c) { values_[std::string(name)] = c; }
    void set_vector(std::string_view name, Vector3 v) { values_[std::string(name)] = v; }
    std::optional<Value> get(std::string_view name) const;
    bool empty() const { return values_.empty(); }
    void clear() { values_.clear(); }
    std::size_t size() const { return values_.size(); }

  private:
    std::map<std::string, Value, std::less<>> values_;
};

enum class RendererKind { mesh, skinned_mesh, particle, other };

class Renderer : public Component {
  public:
    RendererKind kind = RendererKind::mesh;

    // The first material (nullptr without one).
    std::shared_ptr<Material> material() const;
    void set_material(std::shared_ptr<Material> material);
    // A registered material by name; false (logged, nothing changed) when unknown.
    bool set_material(std::string_view name);
    // The first material's name (empty without one).
    std::string material_name() const;
    const std::vector<std::shared_ptr<Material>>& materials() const { return materials_; }
    void set_materials(std::vector<std::shared_ptr<Material>> materials) {
        materials_ = std::move(materials);
    }

    bool has_property_block() const { return !block_.empty(); }
    const MaterialPropertyBlock& property_block() const { return block_; }
    // An empty block clears the overrides.
    void set_property_block(const MaterialPropertyBlock& block) { block_ = block; }
    void clear_property_block() { block_.clear(); }

    // Shown: enabled and on an active object.
    bool is_visible() const { return is_active_and_enabled(); }

  private:
    std::vector<std::shared_ptr<Material>> materials_;
    MaterialPropertyBlock block_;
};

// ---- full-screen effects ----------------------------------------------------------------

// Switched by the component's enabled flag.
class ImageEffect : public Component {
  public:
    virtual std::string_view effect_name() const = 0;
};

class BloomEffect : public ImageEffect {
  public:
    float intensity = 1.0f;
    float threshold = 1.0f;
    std::string_view effect_name() const override { return "bloom"; }
};

class AntialiasingEffect : public ImageEffect {
  public:
    std::string_view effect_name() const override { return "antialiasing"; }
};

class DepthOfFieldEffect : public ImageEffect {
  public:
    float focal_distance = 10.0f;
    float aperture = 0.5f;
    std::string_view effect_name() const override { return "depth_of_field"; }
};

// ---- particle systems -------------------------------------------------------------------

class ParticleSystem : public Component {
  public:
    float duration = 5.0f;
    bool loop = true;
    bool play_on_awake = true;

    void play();
    // Stops emitting; is_playing() is false from now on.
    void stop();
    void pause();
    bool is_playing() const { return playing_ && !paused_; }
    bool is_paused() const { return paused_; }
    // Seconds since play (within the current loop).
    float time() const { return time_; }
    int play_count() const { return play_count_; }

    void on_enable() override;
    void on_disable() override;
    void update() override;

  private:
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0.0f;
    int play_count_ = 0;
};

}  // namespace engine
