#include "items/craft_manager.hpp"

#include <fmt/format.h>

#include "engine/current.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "items/craft_recipes.hpp"
#include "items/inven_manager.hpp"
#include "player/campfire.hpp"
#include "player/my_player.hpp"
#include "protocol/packet_sender.hpp"
#include "record/language_mgr.hpp"
#include "record/state_id.hpp"
#include "world/play_zone.hpp"
#include "world/tip_list_manager.hpp"

namespace items {

engine::Ref<CraftManager> CraftManager::current;

namespace {

using enum world::ItemType;
using world::ItemType;

// a - b, held within the int32 range (a pause or a count that runs for ages never wraps).
std::int32_t minus(std::int32_t a, std::int32_t b) {
    return record::clamp_to_int32(std::int64_t{a} - std::int64_t{b});
}

void take(InvenManager& bag, ItemType type, std::int64_t count) {
    if (itemSlot* slot = bag.FindItem(type))
        slot->changeCount(-count);
}

// Makes the product of a recipe whose materials the bag holds; false when the bag has no
// room for it (nothing is taken then).
bool make(const Recipe& recipe, InvenManager& bag) {
    if (recipe.product == BACKPACK) {
        // The bag is no item: it opens two more slots. Its cost is read before the level rises.
        for (const CraftMaterial& m : recipe.material_list())
            take(bag, m.type, material_cost(recipe, m, bag));
        bag.BackpackActive();
    } else {
        // The product comes first, so a full bag blocks the craft even where taking the
        // materials would have emptied a slot.
        if (!bag.GetItem(recipe.product, 1))
            return false;
        if (recipe.product == COOKEDMEAT) {
            // One raw meat is roasted; with no raw meat left the roast is taken back, so
            // nothing is gained.
            itemSlot* raw = bag.FindItem(RAWMEAT);
            if (itemSlot* taken = raw != nullptr ? raw : bag.FindItem(COOKEDMEAT))
                taken->changeCount(-1);
        } else {
            for (const CraftMaterial& m : recipe.material_list())
                take(bag, m.type, material_cost(recipe, m, bag));
        }
        if (recipe.previous != NULL_ITEM)
            take(bag, recipe.previous, 1);
        if (recipe.reset_category >= 0) {
            protocol::CPacketSender::ITEM_EQUIP_REQ(
                static_cast<std::uint8_t>(recipe.reset_category), 0);
        }
    }
    if (recipe.tip >= 0)
        world::TipListManager::set_index(recipe.tip);
    return true;
}

}  // namespace

void destroy_children(engine::Transform* list) {
    if (list == nullptr)
        return;
    // Every child present now; children destroyed earlier in this frame are still listed.
    const std::vector<engine::Transform*> children = list->children();
    for (engine::Transform* child : children) {
        if (child != nullptr && child->alive())
            engine::destroy(child->object());
    }
}

bool craft(ItemType product) {
    CraftManager* manager = CraftManager::current.get();
    InvenManager* bag = InvenManager::current.get();
    const Recipe* recipe = find_recipe(product);
    bool made = false;
    // A button the backpack no longer matches (its materials, previous tier or condition
    // gone since the list was built) makes nothing; standing at a fire is not asked again,
    // as the player's flag only clears with the survival tick.
    if (bag != nullptr && recipe != nullptr && can_craft(*recipe, *bag, true)) {
        // The list is built once, after the whole craft, not for each step of it.
        if (manager != nullptr)
            manager->crafting_ = true;
        made = make(*recipe, *bag);
        if (manager != nullptr)
            manager->crafting_ = false;
    }
    if (made && manager != nullptr)
        manager->events.crafted.invoke(product);
    rebuild_craft_list();
    return made;
}

void CraftManager::awake() {
    if (engine::claim_current(current, this, engine::LogLevel::error, "Not Single CraftManager")) {
        refresh_ = player::craft_list_refresh().connect(*this, [this] { OnListUpdate(); });
        remaining_ = world::countdown_remaining().connect(
            *this, [this] { return std::optional<std::int32_t>(EndTimer); });
    }
    OnListUpdate();
}

void CraftManager::OnListUpdate() {
    if (crafting_)
        return;
    destroy_children(ContantList.get());
    offered_.clear();
    if (const InvenManager* bag = InvenManager::current.get()) {
        const player::MyPlayer* me = player::local_player();
        offered_ = craftable(*bag, me != nullptr && me->IsIncampFire);
        for (ITEMTYPE type : offered_)
            CreateItem(type);
    }
    events.listed.invoke(offered_);
}

engine::Object* CraftManager::CreateItem(ITEMTYPE type) {
    engine::Transform* list = ContantList.get();
    if (list == nullptr || !buttonTemplate)
        return nullptr;
    engine::Object* button = engine::instantiate(*buttonTemplate, list);
    if (button == nullptr)
        return nullptr;
    if (CraftSlot* slot = button->get_component_in_children<CraftSlot>(true))
        slot->CreateCraftBtn(type);
    button->transform().set_local_scale(engine::Vector3(1.0f, 1.0f, 1.0f));
    return button;
}

void CraftManager::SetTimer(std::int32_t timer) {
    // A count that has not started, or stands at exactly 0, takes the new start; one that
    // would start at 0 or below would never count down to anything.
    if (EndTimer != 0 || timer <= 0)
        return;
    EndTimer = timer;
    cancel_invoke(kLoop);
    Loop();
    invoke_repeating(kLoop, kLoopSeconds, kLoopSeconds, [this] { Loop(); });
}

void CraftManager::DiaconTima(std::int32_t dis) {
    // The count passes through 0 while it runs; before the server has started it there is
    // nothing to shorten, and a shortened 0 would refuse the start.
    if (!counting())
        return;
    EndTimer = minus(EndTimer, dis);
}

void CraftManager::Loop() {
    const std::int32_t t = EndTimer;
    // Truncating division and remainder: below 0 every part reads negative.
    const std::string text = record::LanguageMgr::GetMsg(kMsgEndOfWorld) +
                             fmt::format(" {0}:{1}:{2}", t / 3600, (t % 3600) / 60, t % 60);
    if (engine::Text* shown = Timertext.get())
        shown->set_text(text);
    EndTimer = minus(EndTimer, 1);
    events.countdown.invoke(t, text);
}

void CraftSlot::CreateCraftBtn(ITEMTYPE _type) {
    type = _type;
    const InvenManager* bag = InvenManager::current.get();
    if (engine::Image* image = Btnimage.get())
        image->set_sprite(bag != nullptr ? bag->GetImage(type) : std::string());
    if (engine::Text* text = Btntext.get())
        text->set_text(InvenManager::GetName(type));
}

void CraftSlot::OnClick() {
    // The rebuild after the craft destroys this button: only the product is needed.
    const ITEMTYPE product = type;
    craft(product);
}

}  // namespace items
