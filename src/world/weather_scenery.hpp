#pragma once
// Small components of the battle map's scenery: distant background objects that hide when
// the local player is far from them, renderers that drop their per-object material
// overrides, and the trees' marker component.

#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/render.hpp"

namespace world {

// Shows its object's renderer only while the local player is within 200 units.
class BackObjectCulling : public engine::Component {
  public:
    static constexpr float kVisibleDistance = 200.0f;

    engine::Ref<engine::Renderer> mRender;

    void start() override;
    void update() override;
};

// Clears its renderer's per-object material overrides when it starts, so the renderer draws
// with its material's own values.
class MaterialBlockSet : public engine::Component {
  public:
    void start() override;
};

// Marks a tree of the map; it has no behaviour.
class TreeSet : public engine::Component {};

}  // namespace world
