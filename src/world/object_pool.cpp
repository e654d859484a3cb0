/*
 * Recycles effect objects by template name. Waking fills one list per template, a fetch takes the
 * front copy, and a return finds the list again through the object's name, so a copy must not be
 * renamed while in use. Callers place and activate what they fetch; on templates with
 * effectDisable, activation arms a timer that returns the copy through the shared current pool.
 * Listed references can go dead, so a fetch checks the one it takes.
 */
#include "world/object_pool.hpp"

#include <algorithm>

#include "engine/runtime.hpp"
#include "engine/scene.hpp"

namespace world {

engine::Ref<ObjectPool> ObjectPool::current;

void ObjectPool::awake() {
    if (ObjectPool* holder = current.get(); holder != nullptr && holder != this) {
        // A second pool removes itself before it builds anything, so `current` keeps pointing to
        // the first.
        engine::destroy(object());
        return;
    }
    current = engine::Ref<ObjectPool>(this);
    containerObject = engine::create_object("ObjectPool");
    pooledObjects.assign(templates.size(), {});
    for (std::size_t i = 0; i < templates.size(); ++i) {
        // With 3 templates, amounts {4, 0} and the default 10, the lists start with 4, 0 and 10
        // copies.
        const std::int32_t n = i < amountToBuffer.size() ? amountToBuffer[i] : defaultBufferAmount;
        for (std::int32_t k = 0; k < n; ++k) {
            engine::Object* copy = make_copy(i);
            if (copy == nullptr)
                break;  // an unknown template makes no copies at all
            // Needs the container and the lists set up above. The list is found by name, so a
            // template name entered twice would put both sets of copies in the first list.
            PoolObject(*copy);
        }
    }
}

engine::Object* ObjectPool::make_copy(std::size_t index) {
    engine::Object* copy = engine::instantiate(templates[index]);
    if (copy != nullptr)
        copy->set_name(templates[index]);
    return copy;
}

int ObjectPool::template_index(std::string_view name) const {
    for (std::size_t i = 0; i < templates.size(); ++i) {
        if (templates[i] == name)
            return static_cast<int>(i);
    }
    return -1;
}

engine::Object* ObjectPool::GetObject(std::int32_t Index) {
    if (Index < 0 || static_cast<std::size_t>(Index) >= templates.size())
        return nullptr;
    const auto index = static_cast<std::size_t>(Index);
    // Covers a fetch made before awake or after templates were added; indexing below would
    // otherwise run past the end.
    if (pooledObjects.size() < templates.size())
        pooledObjects.resize(templates.size());
    auto& list = pooledObjects[index];
    if (!list.empty()) {
        engine::Ref<engine::Object> ready = list.front();
        list.pop_front();
        if (engine::Object* copy = ready.get()) {
            // Leaving the container is what lets PoolObject skip the list search for copies in
            // use.
            copy->transform().set_parent(nullptr);
            return copy;
        }
        // The copy was destroyed with the unit it followed: make a fresh one.
        return make_copy(index);
    }
    if (!canGrow)
        return nullptr;
    return make_copy(index);
}

engine::Object* ObjectPool::GetObject(std::string_view objname) {
    const int index = template_index(objname);
    return index < 0 ? nullptr : GetObject(index);
}

void ObjectPool::PoolObject(engine::Object& obj) {
    if (!obj.alive())
        return;
    const int index = template_index(obj.name());
    if (index < 0)
        return;
    if (pooledObjects.size() < templates.size())
        pooledObjects.resize(templates.size());
    auto& list = pooledObjects[static_cast<std::size_t>(index)];
    engine::Object* container = containerObject.get();
    // Only a copy already under the container can be in a list (a fetch takes it out of both
    // at once), so the list is searched only for those: a busy battle keeps long lists.
    const bool may_be_listed =
        container == nullptr || obj.transform().parent() == &container->transform();
    // The parent test has to stay ahead of the move below, after which each returned object is
    // under the container. Deactivating also lets effectDisable cancel its timer.
    obj.set_active(false);
    if (container != nullptr) {
        obj.transform().set_parent(&container->transform());
    }
    const bool listed =
        may_be_listed &&
        std::any_of(list.begin(), list.end(), [&](const auto& ref) { return ref.get() == &obj; });
    if (!listed)
        list.emplace_back(&obj);
}

std::size_t ObjectPool::ready_count(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= pooledObjects.size())
        return 0;
    const auto& list = pooledObjects[static_cast<std::size_t>(index)];
    return static_cast<std::size_t>(
        std::count_if(list.begin(), list.end(), [](const auto& ref) { return ref.get(); }));
}

void effectDisable::on_enable() {
    invoke("Die", lifetimer, [this] { Die(); });
}

void effectDisable::on_disable() {
    cancel_invoke("Die");
}

void effectDisable::Die() {
    if (ObjectPool* pool = ObjectPool::current.get())
        pool->PoolObject(object());
}

}  // namespace world
