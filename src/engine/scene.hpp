#pragma once
// Scenes, scene loading by build index, and named templates and resources.
//
// A scene is built by a builder function registered under a build index. load_scene(i)
// switches at the end of the frame: every object of the old scene is disabled and destroyed
// (their on_destroy runs), then the new scene is built and woken. load_scene_async(i)
// returns an operation whose progress runs from 0 to 1 over a few frames and which is done
// once the new scene is active.
//
// Templates (instantiate) and resources (load_resource) are named factories that build a
// fresh object tree in the active scene and return its root.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.hpp"

namespace engine {

class Scene {
  public:
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const noexcept { return name_; }
    // -1 for the scene before any load and for the scene of objects kept across loads.
    int build_index() const noexcept { return build_index_; }
    // Names this scene among every scene of the process: a scene loaded again, or built
    // where an old one stood in memory, has another id.
    std::uint64_t id() const noexcept { return id_; }

    // A new active object in this scene (under `parent` when given; it then joins the
    // parent's scene).
    Object* create_object(std::string_view name, Transform* parent = nullptr);
    // Live root objects, in creation order.
    std::vector<Object*> root_objects() const;

  private:
    friend class Runtime;
    Scene(std::string name, int build_index);
    std::string name_;
    int build_index_;
    std::uint64_t id_;
};

using SceneBuilder = std::function<void(Scene&)>;

class SceneLoadOperation {
  public:
    int build_index() const noexcept { return build_index_; }
    float progress() const noexcept { return progress_; }
    bool is_done() const noexcept { return done_; }
    // While false the load stops at 0.9 and the old scene stays.
    bool allow_scene_activation() const noexcept { return allow_activation_; }
    void set_allow_scene_activation(bool on) noexcept { allow_activation_ = on; }

  private:
    friend class Runtime;
    int build_index_ = -1;
    int frames_ = 0;
    float progress_ = 0.0f;
    bool done_ = false;
    bool allow_activation_ = true;
};

// A named factory: builds a fresh object tree (in the active scene) and returns its root.
using ObjectFactory = std::function<Object*()>;

struct Template {
    std::string name;
    ObjectFactory build;
};

void register_scene(int build_index, std::string_view name, SceneBuilder builder);
// The build index of a registered scene name, or -1.
int scene_index(std::string_view name);
// Queue a switch for the end of this frame. False (logged) when nothing is registered.
bool load_scene(int build_index);
bool load_scene(std::string_view name);
// nullptr (logged) when nothing is registered under that index.
std::shared_ptr<SceneLoadOperation> load_scene_async(int build_index);
Scene& active_scene();

void register_template(std::string_view name, ObjectFactory factory);
const Template* find_template(std::string_view name);
void register_resource(std::string_view name, ObjectFactory factory);
// The resource's factory, or nullptr when no resource has that name.
const Template* load_resource(std::string_view name);

// Builds a copy of a template (named "<root name>(Clone)"), places its root and wakes the
// tree once it is complete. nullptr (logged) for an unknown name or a factory that returned
// nothing.
Object* instantiate(std::string_view template_name, Vector3 position, Quaternion rotation,
                    Transform* parent = nullptr);
Object* instantiate(const Template& source, Vector3 position, Quaternion rotation,
                    Transform* parent = nullptr);
// Keeps the position and rotation the factory gave.
Object* instantiate(const Template& source, Transform* parent = nullptr);
Object* instantiate(std::string_view template_name, Transform* parent = nullptr);

// While one of these lives, components added to objects wait with awake and on_enable;
// when the outermost one ends they wake in the order they were added. Scene builders and
// template factories run inside one, as scene data is complete before any of it wakes.
class DeferredWake {
  public:
    DeferredWake();
    ~DeferredWake();
    DeferredWake(const DeferredWake&) = delete;
    DeferredWake& operator=(const DeferredWake&) = delete;
};

}  // namespace engine
