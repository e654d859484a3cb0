/*
 * Fills the recipe guide from the shared recipe table when a product button is clicked. OnClick
 * clears the old ingredient icons and sets the product's icon first, then needs a guided recipe
 * and both message numbers before it touches the texts. For each material it has CreateItem place
 * a copy of the template under the list, and the copy's CraftIcon draws the picture and count.
 */
#include "items/craft_guide_manager.hpp"

#include <string>

#include "engine/math.hpp"
#include "items/craft_manager.hpp"
#include "items/craft_recipes.hpp"
#include "items/inven_manager.hpp"
#include "items/item_catalogue.hpp"
#include "record/language_mgr.hpp"

namespace items {

namespace {

// The icon of an item type from the scene's backpack; none without one.
std::string icon_of(world::ItemType type) {
    const InvenManager* bag = InvenManager::current.get();
    return bag != nullptr ? bag->GetImage(type) : std::string();
}

}  // namespace

void CraftGuideManager::OnClick(std::int32_t Index) {
    // This runs before the early return below, so a product such as COOKEDMEAT, whose recipe is
    // not guided, leaves the ingredient list empty.
    destroy_children(Iconlist.get());
    const auto type = static_cast<ITEMTYPE>(Index);
    if (engine::Image* icon = IconImage.get())
        icon->set_sprite(icon_of(type));
    const Recipe* recipe = find_recipe(type);
    const std::optional<int> name = name_message(type);
    const std::optional<int> description = description_message(type);
    // Anything else keeps the title and text it showed.
    if (recipe == nullptr || !recipe->guided || !name || !description)
        return;
    if (engine::Text* title = Titletext.get())
        title->set_text(record::LanguageMgr::GetMsg(*name));
    if (engine::Text* text = Contanttext.get())
        text->set_text(record::LanguageMgr::GetMsg(*description));
    // The counts are the table's own, not material_cost, so BACKPACK reads 10 and 10 however many
    // bags are open.
    for (const CraftMaterial& m : recipe->material_list())
        CreateItem(m.type, m.count);
}

void CraftGuideManager::CreateItem(ITEMTYPE type, std::int32_t count) {
    engine::Transform* list = Iconlist.get();
    if (list == nullptr || !iconTemplate)
        return;
    engine::Object* o = engine::instantiate(*iconTemplate, engine::Vector3(0.0f),
                                            engine::identity_rotation(), list);
    if (o == nullptr)
        return;
    if (CraftIcon* icon = o->get_component<CraftIcon>())
        icon->OnCreate(type, count);
}

void CraftIcon::OnCreate(world::ItemType type, std::int32_t count) {
    if (engine::Image* image = get_component<engine::Image>())
        image->set_sprite(icon_of(type));
    // The first text found below a child takes the count and ends the search; later texts keep
    // what they showed.
    for (engine::Transform* child : transform().children()) {
        if (child == nullptr)
            continue;
        if (engine::Text* text = child->object().get_component_in_children<engine::Text>(true)) {
            text->set_text(std::to_string(count));
            return;
        }
    }
}

}  // namespace items
