#pragma once
// The recipe guide: a product button (each with its fixed item type) shows the product's
// icon, name and description and, one icon each, the materials its recipe takes with their
// counts (the first bag's cost for the bag; the tier it replaces is not shown). A product
// without a guide entry changes only the icon.
//
// Main thread only.

#include <cstdint>
#include <optional>

#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"
#include "world/item_numbers.hpp"

namespace items {

class CraftGuideManager : public engine::Component {
  public:
    using ITEMTYPE = world::ItemType;

    engine::Ref<engine::Text> Titletext;
    engine::Ref<engine::Text> Contanttext;
    engine::Ref<engine::Image> IconImage;
    // The parent of the ingredient icons.
    engine::Ref<engine::Transform> Iconlist;
    // One ingredient icon: a CraftIcon and a UI image on its root, a UI text among its
    // children.
    std::optional<engine::Template> iconTemplate;

    // Shows the recipe of the item type `Index`.
    void OnClick(std::int32_t Index);

  private:
    void CreateItem(ITEMTYPE type, std::int32_t count);
};

// One ingredient icon of the guide.
class CraftIcon : public engine::Component {
  public:
    // Shows the material's icon and its count in decimal.
    void OnCreate(world::ItemType type, std::int32_t count);
};

}  // namespace items
