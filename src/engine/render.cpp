/*
 * Converts between world space and screen pixels for cameras, and keeps the state behind renderers
 * and particle systems without drawing anything. Cameras enter a shared list when enabled and
 * leave it when disabled, and the main camera is looked up there on each call. Projection runs
 * through camera space and a view half-height, which both directions share so that they stay
 * inverses. Materials sit in a registry by name, from which renderers take shared ownership.
 * Particle systems are a small clock advanced once per update.
 */
#include "engine/render.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/app.hpp"
#include "engine/input_frame.hpp"
#include "engine/log.hpp"
#include "engine/time.hpp"

namespace engine {

namespace {

LiveList<Camera>& cameras() {
    // Built on the first call, so the list exists however early a camera is enabled.
    static LiveList<Camera> list;
    return list;
}

std::map<std::string, std::shared_ptr<Material>, std::less<>>& materials_by_name() {
    static std::map<std::string, std::shared_ptr<Material>, std::less<>> map;
    return map;
}

}  // namespace

RenderSettings& render_settings() {
    static RenderSettings settings;
    return settings;
}

// ---- Camera -----------------------------------------------------------------------------

Camera* Camera::main() {
    for (const Ref<Camera>& c : cameras().items()) {
        // A handle whose camera was destroyed reads as null and is passed over.
        if (Camera* cam = c.get(); cam != nullptr && cam->is_active_and_enabled() &&
                                   cam->object().compare_tag("MainCamera")) {
            return cam;
        }
    }
    return nullptr;
}

void Camera::on_enable() {
    cameras().add(this);
}

void Camera::on_disable() {
    cameras().remove(this);
}

float Camera::pixel_width() const {
    // At least 1, so that a zero-sized screen never causes a division by zero in the aspect or in
    // the pixel conversions.
    return static_cast<float>(std::max(app().screen_width(), 1));
}

float Camera::pixel_height() const {
    return static_cast<float>(std::max(app().screen_height(), 1));
}

float Camera::aspect() const {
    return pixel_width() / pixel_height();
}

namespace {

// Half the view's height at depth 1 (perspective) or in world units (orthographic).
float half_height(const Camera& c) {
    if (c.orthographic) {
        return c.orthographic_size;
    }
    // The limits keep the tangent finite and above zero, since callers divide by it. A field of
    // view of 60 gives tan(30 degrees), about 0.577.
    const float fov = clamp(c.field_of_view, 1e-3f, 179.0f);
    return std::tan(fov * 0.5f * deg_to_rad);
}

}  // namespace

Vector3 Camera::world_to_screen_point(Vector3 world) const {
    if (!is_finite(world)) {
        return Vector3(0.0f);
    }
    const Transform& t = transform();
    // Into camera space: offset from the camera first, then its rotation undone, so v.z is the
    // depth along the view.
    const Vector3 v = inverse(t.rotation()) * (world - t.position());
    const float h = half_height(*this);
    float x = 0.0f;
    float y = 0.0f;
    if (orthographic) {
        x = v.x / (h * aspect());
        y = v.y / h;
    } else {
        // A point on the camera's own plane has no projection: keep it off the edge.
        const float z = std::fabs(v.z) < 1e-7f ? (v.z < 0.0f ? -1e-7f : 1e-7f) : v.z;
        x = v.x / (z * h * aspect());
        y = v.y / (z * h);
    }
    // Maps -1..1 to 0..pixels: y = 0.5 on a 600 pixel high screen gives 450. The depth returned is
    // the true v.z, not the adjusted divisor.
    return Vector3((x + 1.0f) * 0.5f * pixel_width(), (y + 1.0f) * 0.5f * pixel_height(), v.z);
}

Vector3 Camera::screen_to_world_point(Vector3 screen) const {
    if (!is_finite(screen)) {
        return transform().position();
    }
    const float nx = screen.x / pixel_width() * 2.0f - 1.0f;
    const float ny = screen.y / pixel_height() * 2.0f - 1.0f;
    const float h = half_height(*this);
    Vector3 v;
    if (orthographic) {
        v = Vector3(nx * h * aspect(), ny * h, screen.z);
    } else {
        // Multiplying by depth undoes the perspective division, so at depth 0 every pixel lands on
        // the camera's position.
        v = Vector3(nx * screen.z * h * aspect(), ny * screen.z * h, screen.z);
    }
    const Transform& t = transform();
    return t.position() + t.rotation() * v;
}

Ray Camera::screen_point_to_ray(Vector2 screen) const {
    const Transform& t = transform();
    if (orthographic) {
        // Orthographic rays are parallel: the pixel moves the origin on the near plane, not the
        // direction.
        return Ray{screen_to_world_point(Vector3(screen, near_clip)), t.forward()};
    }
    const Vector3 origin = t.position();
    Vector3 dir = normalized(screen_to_world_point(Vector3(screen, 1.0f)) - origin);
    // Far from the world's origin, rounding can swallow the one-unit offset and leave no
    // direction.
    if (dir == Vector3(0.0f)) {
        dir = t.forward();
    }
    return Ray{origin, dir};
}

// ---- materials and renderers ------------------------------------------------------------

void register_material(std::shared_ptr<Material> material) {
    if (material) {
        // A material of the same name is replaced. std::move is only a cast here, so the name is
        // read before the pointer is given up.
        materials_by_name()[material->name] = std::move(material);
    }
}

std::shared_ptr<Material> find_material(std::string_view name) {
    const auto it = materials_by_name().find(name);
    return it == materials_by_name().end() ? nullptr : it->second;
}

void clear_materials() {
    // Renderers holding a material keep it alive; only lookup by name ends.
    materials_by_name().clear();
}

std::optional<MaterialPropertyBlock::Value> MaterialPropertyBlock::get(
    std::string_view name) const {
    const auto it = values_.find(name);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::shared_ptr<Material> Renderer::material() const {
    return materials_.empty() ? nullptr : materials_.front();
}

void Renderer::set_material(std::shared_ptr<Material> material) {
    // Only the first slot changes; further materials stay as they are.
    if (materials_.empty()) {
        materials_.push_back(std::move(material));
    } else {
        materials_.front() = std::move(material);
    }
}

bool Renderer::set_material(std::string_view name) {
    auto m = find_material(name);
    if (!m) {
        log_error(fmt::format("No material named \"{}\"", name));
        return false;
    }
    set_material(std::move(m));
    return true;
}

std::string Renderer::material_name() const {
    const auto m = material();
    return m ? m->name : std::string();
}

// ---- particle systems -------------------------------------------------------------------

void ParticleSystem::play() {
    // Only a paused system resumes where it was; playing one that already runs restarts it and
    // counts as another play.
    if (!playing_ || !paused_) {
        time_ = 0.0f;
        ++play_count_;
    }
    playing_ = true;
    paused_ = false;
}

void ParticleSystem::stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0.0f;
}

void ParticleSystem::pause() {
    if (playing_) {
        paused_ = true;
    }
}

void ParticleSystem::on_enable() {
    if (play_on_awake) {
        play();
    }
}

void ParticleSystem::on_disable() {
    stop();
}

void ParticleSystem::update() {
    if (!playing_ || paused_) {
        return;
    }
    time_ += engine::time().delta_time();
    if (time_ >= duration) {
        // The remainder carries over, even across several loops: 12 seconds with a duration of 5
        // gives 2. A looping system of zero duration ends instead, as fmod by zero is NaN.
        if (loop && duration > 0.0f) {
            time_ = std::fmod(time_, duration);
        } else {
            playing_ = false;
        }
    }
}

}  // namespace engine
