/*
 * Switches between scenes and keeps the registries of scene builders, templates and resources by
 * build index or name. A load request is checked against the registry and then waits in the
 * runtime's state; apply_pending_scene_change picks it up, and switch_scene tears down the old
 * scene and runs the new builder. Instantiation runs a registered factory and then sets the name,
 * parent and pose of what it built. The free functions at the end forward to the process-wide
 * runtime.
 */
#include "engine/scene.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/log.hpp"
#include "engine/runtime.hpp"

namespace engine {

namespace {

// The old scene's memory, freed piece by piece, goes back whole before the next scene is
// built: its objects are then laid out one after the other instead of in the old scene's
// holes, which a frame over thousands of units pays for in cache misses (and a phone has
// the memory back).
void release_freed_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace

Scene::Scene(std::string name, int build_index)
    : name_(std::move(name)), build_index_(build_index), id_([] {
          // Ids start at 1 and grow for the whole process, so loading the same build index twice
          // gives two scenes with different ids. Relaxed order is enough because only uniqueness
          // matters.
          static std::atomic<std::uint64_t> next{1};
          return next.fetch_add(1, std::memory_order_relaxed);
      }()) {}

Object* Scene::create_object(std::string_view name, Transform* parent) {
    return runtime().create_object(*this, name, parent);
}

// Scans every object of the runtime, so the cost grows with all scenes together. The result is in
// creation order, and dead objects that still await the sweep are left out.
std::vector<Object*> Scene::root_objects() const {
    std::vector<Object*> out;
    for (const auto& o : runtime().objects()) {
        if (o->alive() && o->scene() == this && o->transform().parent() == nullptr) {
            out.push_back(o.get());
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------

void Runtime::register_scene(int build_index, std::string_view name, SceneBuilder builder) {
    // Registering an index again replaces its name and builder.
    scenes_[build_index] = SceneEntry{std::string(name), std::move(builder)};
}

int Runtime::scene_index(std::string_view name) const {
    // The map is ordered by index, so of two scenes with the same name the lower index wins.
    for (const auto& [index, entry] : scenes_) {
        if (entry.name == name)
            return index;
    }
    return -1;
}

bool Runtime::load_scene(int build_index) {
    if (scenes_.find(build_index) == scenes_.end()) {
        log_error(fmt::format("no scene with build index {}", build_index));
        return false;
    }
    // There is one pending slot, so the last request wins: load_scene(2) followed by load_scene(5)
    // before the change is applied builds only scene 5.
    pending_scene_ = build_index;
    has_pending_scene_ = true;
    return true;
}

std::shared_ptr<SceneLoadOperation> Runtime::load_scene_async(int build_index) {
    if (scenes_.find(build_index) == scenes_.end()) {
        log_error(fmt::format("no scene with build index {}", build_index));
        return nullptr;
    }
    auto op = std::make_shared<SceneLoadOperation>();
    op->build_index_ = build_index;
    // The runtime shares ownership until the load is done, so the caller may drop the returned
    // pointer.
    async_loads_.push_back(op);
    return op;
}

bool Runtime::load_scene_now(int build_index) {
    if (scenes_.find(build_index) == scenes_.end()) {
        log_error(fmt::format("no scene with build index {}", build_index));
        return false;
    }
    // Inside a frame the passes still walk the old scene's components: wait for its end.
    if (in_step_)
        return load_scene(build_index);
    switch_scene(build_index);
    return true;
}

void Runtime::apply_pending_scene_change() {
    if (!async_loads_.empty()) {
        // Copied: a builder may start another asynchronous load.
        const auto loads = async_loads_;
        for (const auto& op : loads) {
            if (op->done_)
                continue;
            ++op->frames_;
            // With the default of 3 frames, progress reads 0.3, 0.6, 0.9. It then stays at 0.9
            // while activation is held back, although frames_ keeps counting; hence the >= below.
            op->progress_ = std::min(
                0.9f, 0.9f * static_cast<float>(op->frames_) / static_cast<float>(async_frames_));
            if (op->frames_ >= async_frames_ && op->allow_activation_) {
                switch_scene(op->build_index_);
                // Set after the switch returns, so the old scene's callbacks and the new builder
                // still see the operation as unfinished.
                op->progress_ = 1.0f;
                op->done_ = true;
            }
        }
        std::erase_if(async_loads_, [](const auto& op) { return op->done_; });
    }
    // Runs after the asynchronous loads, so a plain request due in the same frame replaces the
    // scene they activated. The flag is cleared before the switch, so a load_scene call from the
    // builder stays pending for the next time instead of being lost.
    if (has_pending_scene_) {
        has_pending_scene_ = false;
        switch_scene(pending_scene_);
    }
}

// Destroys and sweeps the old scene completely before the new one is built. Objects of other
// scenes, such as the persistent one, are left alone. An unknown index leaves the current scene as
// it is.
void Runtime::switch_scene(int build_index) {
    auto it = scenes_.find(build_index);
    if (it == scenes_.end())
        return;
    const std::string name = it->second.name;
    const SceneBuilder builder = it->second.builder;  // the builder may register scenes

    Scene* old = active_scene_.get();
    // An on_destroy may create objects in the old scene; those go in a further round.
    for (int round = 0; round < 8; ++round) {
        // Collected first, because callbacks run during destruction may add to objects_ while it
        // would be walked.
        std::vector<Object*> roots;
        for (const auto& o : objects_) {
            if (o->alive() && !o->destroying_ && o->scene_ == old &&
                o->transform_.parent_ == nullptr) {
                roots.push_back(o.get());
            }
        }
        if (roots.empty())
            break;
        destroy_objects_now(roots);
    }
    // Whatever is still alive after the rounds is marked dead directly, so callbacks that keep
    // creating objects can't hold up the switch for ever.
    for (const auto& o : objects_) {
        if (o->alive() && o->scene_ == old) {
            for (auto& c : o->components_)
                c->mark_dead();
            o->mark_dead();
            sweep_needed_ = true;
        }
    }
    sweep_needed_ = true;
    // Objects point to their scene through scene_, so the dead ones go before the reset below
    // frees the old Scene.
    sweep();
    release_freed_memory();

    active_scene_.reset(new Scene(name, build_index));
    // Recorded before the builder runs, so a scene whose builder throws is journalled too. A
    // nameless scene with index 3 is recorded as "3".
    journal().record(JournalKind::scene_loaded, name.empty() ? std::to_string(build_index) : name);
    if (builder) {
        DeferredWake wake;
        try {
            builder(*active_scene_);
        } catch (const std::exception& e) {
            // The scene stays active with whatever the builder had made before it threw.
            log_error(fmt::format("exception while building scene {}: {}", name, e.what()));
        }
    }
}

// ---------------------------------------------------------------------------------------

void Runtime::register_template(std::string_view name, ObjectFactory factory) {
    // Replacing a name assigns into the existing map node, so a Template pointer handed out
    // earlier stays valid and sees the new factory. Runtime::reset drops the registries and ends
    // that.
    templates_.insert_or_assign(std::string(name), Template{std::string(name), std::move(factory)});
}

const Template* Runtime::find_template(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : &it->second;
}

void Runtime::register_resource(std::string_view name, ObjectFactory factory) {
    resources_.insert_or_assign(std::string(name), Template{std::string(name), std::move(factory)});
}

const Template* Runtime::load_resource(std::string_view name) const {
    auto it = resources_.find(name);
    return it == resources_.end() ? nullptr : &it->second;
}

Object* Runtime::instantiate(const Template& source, const Vector3* position,
                             const Quaternion* rotation, Transform* parent) {
    if (!source.build) {
        log_error(fmt::format("instantiate: template {} has no factory", source.name));
        return nullptr;
    }
    // Copied: the factory may register templates, moving `source`.
    const ObjectFactory factory = source.build;
    const std::string template_name = source.name;
    // Lives until the function returns, so the name, parent and pose are set before deferred
    // waking ends.
    DeferredWake wake;
    Object* root = nullptr;
    try {
        root = factory();
    } catch (const std::exception& e) {
        log_error(fmt::format("exception while building {}: {}", template_name, e.what()));
    }
    // Covers a factory that threw, returned null or returned an object already destroyed. A throw
    // therefore logs two errors.
    if (root == nullptr || !root->alive()) {
        log_error(fmt::format("instantiate: template {} built nothing", template_name));
        return nullptr;
    }
    root->set_name(root->name() + "(Clone)");
    // The parent comes before position and rotation, so reparenting can't alter the values the
    // caller asked for.
    if (parent != nullptr)
        root->transform().set_parent(parent, false);
    if (position != nullptr)
        root->transform().set_position(*position);
    if (rotation != nullptr)
        root->transform().set_rotation(*rotation);
    journal().record(JournalKind::instantiated, template_name);
    return root;
}

// ---------------------------------------------------------------------------------------

void register_scene(int build_index, std::string_view name, SceneBuilder builder) {
    runtime().register_scene(build_index, name, std::move(builder));
}
int scene_index(std::string_view name) {
    return runtime().scene_index(name);
}
bool load_scene(int build_index) {
    return runtime().load_scene(build_index);
}
bool load_scene(std::string_view name) {
    const int index = runtime().scene_index(name);
    if (index < 0) {
        log_error(fmt::format("no scene named {}", name));
        return false;
    }
    return runtime().load_scene(index);
}
std::shared_ptr<SceneLoadOperation> load_scene_async(int build_index) {
    return runtime().load_scene_async(build_index);
}
Scene& active_scene() {
    return runtime().active_scene();
}

void register_template(std::string_view name, ObjectFactory factory) {
    runtime().register_template(name, std::move(factory));
}
const Template* find_template(std::string_view name) {
    return runtime().find_template(name);
}
void register_resource(std::string_view name, ObjectFactory factory) {
    runtime().register_resource(name, std::move(factory));
}
const Template* load_resource(std::string_view name) {
    return runtime().load_resource(name);
}

Object* instantiate(std::string_view template_name, Vector3 position, Quaternion rotation,
                    Transform* parent) {
    const Template* t = runtime().find_template(template_name);
    if (t == nullptr) {
        log_error(fmt::format("instantiate: no template named {}", template_name));
        return nullptr;
    }
    // Both pointers are set, so the given pose replaces the one the factory chose, even when it is
    // all zeros. The overloads without a pose pass nullptr and keep the factory's.
    return runtime().instantiate(*t, &position, &rotation, parent);
}

Object* instantiate(const Template& source, Vector3 position, Quaternion rotation,
                    Transform* parent) {
    return runtime().instantiate(source, &position, &rotation, parent);
}

Object* instantiate(const Template& source, Transform* parent) {
    return runtime().instantiate(source, nullptr, nullptr, parent);
}

Object* instantiate(std::string_view template_name, Transform* parent) {
    // Only templates are searched by name; a resource is instantiated by passing the result of
    // load_resource to the Template overloads.
    const Template* t = runtime().find_template(template_name);
    if (t == nullptr) {
        log_error(fmt::format("instantiate: no template named {}", template_name));
        return nullptr;
    }
    return runtime().instantiate(*t, nullptr, nullptr, parent);
}

}  // namespace engine
