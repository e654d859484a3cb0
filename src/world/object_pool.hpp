#pragma once
// Ready-made, inactive copies of a fixed list of templates (hit effects and the floating
// damage text), so that a hit shows its effect without building objects during play.
//
// A copy is ready (in its template's list, inactive, under the container) or in use
// (active, in no list, without a parent). Lists are first in, first out. Every copy carries
// its template's name, by which it is handed back.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.hpp"
#include "engine/ref.hpp"

namespace world {

class ObjectPool : public engine::Component {
  public:
    static engine::Ref<ObjectPool> current;

    // Scene data: template names (a position here is the template's index), copies to make
    // per index (indices past the end get defaultBufferAmount), and whether an empty list
    // makes a fresh copy.
    std::vector<std::string> templates;
    std::vector<std::int32_t> amountToBuffer;
    std::int32_t defaultBufferAmount = 10;
    bool canGrow = true;

    // Built on wake: one list of ready copies per template, and their parent.
    std::vector<std::deque<engine::Ref<engine::Object>>> pooledObjects;
    engine::Ref<engine::Object> containerObject;

    void awake() override;

    // A ready copy of template `Index`, detached from the container and still inactive; a
    // fresh active copy when the list is empty (with canGrow) or its first copy was destroyed
    // meanwhile. nullptr for an index outside the list, or an empty list without canGrow.
    engine::Object* GetObject(std::int32_t Index);
    // The same for the first template named `objname`; nullptr when none has that name.
    engine::Object* GetObject(std::string_view objname);
    // Hands a copy back: deactivated, under the container, at the end of its template's list.
    // A copy already in its list is not listed again; an object whose name no template has is
    // left untouched.
    void PoolObject(engine::Object& obj);

    // Ready copies of template `index` (0 for an index outside the list).
    std::size_t ready_count(std::int32_t index) const;

  private:
    int template_index(std::string_view name) const;
    engine::Object* make_copy(std::size_t index);
};

// On an effect template: hands its copy back `lifetimer` seconds after each activation.
class effectDisable : public engine::Component {
  public:
    float lifetimer = 3.0f;

    void on_enable() override;
    // A copy handed back early must not be handed back again by a call armed earlier.
    void on_disable() override;
    void Die();
};

}  // namespace world
