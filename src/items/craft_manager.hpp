#pragma once
// The battle's craft panel: one button for each product the backpack can make right now (see
// craft_recipes.hpp), rebuilt whenever the backpack changes, after each craft and while the
// local player stands at a bonfire; and the end-of-the-world countdown that the battle
// server starts, shown as "<message 438> h:m:s" and falling by one every second. The play
// zone reads the seconds left every frame (world::countdown_remaining), and the campfires
// ask for the list through player::craft_list_refresh; the manager connects both while it is
// the scene's craft panel. What is offered, what is crafted and each countdown step are
// published in `events` for the console.
//
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/connection.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"
#include "world/item_numbers.hpp"

namespace items {

// Crafts `product` from the scene's backpack as a tap on its button does, and rebuilds the
// list; true when the product was made.
bool craft(world::ItemType product);

struct CraftEvents {
    // The list was built again: the products offered, in the list's order.
    engine::Signal<const std::vector<world::ItemType>&> listed;
    // A product was made.
    engine::Signal<world::ItemType> crafted;
    // One countdown step: the seconds it showed and the text.
    engine::Signal<std::int32_t, const std::string&> countdown;
};

class CraftManager : public engine::Component {
  public:
    using ITEMTYPE = world::ItemType;

    static engine::Ref<CraftManager> current;

    // "End of the World".
    static constexpr int kMsgEndOfWorld = 438;
    static constexpr float kLoopSeconds = 1.0f;

    // One craft button; its tree carries a CraftSlot.
    std::optional<engine::Template> buttonTemplate;
    // The parent of the craft buttons.
    engine::Ref<engine::Transform> ContantList;
    engine::Ref<engine::Text> Timertext;
    // Seconds left until the end of the world; 0 until the server starts the countdown, and
    // below 0 once it has passed.
    std::int32_t EndTimer = 0;

    CraftEvents events;

    // Claims `current` ("Not Single CraftManager" otherwise), connects the campfires' refresh
    // and the play zone's countdown reading, then builds the list.
    void awake() override;

    // Builds the craft list again from what the backpack holds; empty without a backpack.
    void OnListUpdate();
    // Starts the countdown with `timer` seconds: nothing while it runs (unless its count
    // reads exactly 0) or for a `timer` of 0 or less.
    void SetTimer(std::int32_t timer);
    // Takes `dis` seconds off a running countdown; nothing before it has started.
    void DiaconTima(std::int32_t dis);
    std::int32_t GetEndTime() const { return EndTimer; }

    // The countdown runs (a "Loop" is scheduled).
    bool counting() const { return is_invoking(kLoop); }
    // The products the list offers now.
    const std::vector<ITEMTYPE>& offered() const { return offered_; }

  private:
    friend bool craft(world::ItemType product);
    static constexpr const char* kLoop = "Loop";

    void Loop();
    engine::Object* CreateItem(ITEMTYPE type);

    std::vector<ITEMTYPE> offered_;
    // A craft is under way: its steps do not rebuild the list one by one.
    bool crafting_ = false;
    engine::Connection refresh_;
    engine::Connection remaining_;
};

// One craft button: the product, its icon and its name. A tap crafts it.
class CraftSlot : public engine::Component {
  public:
    using ITEMTYPE = world::ItemType;

    ITEMTYPE type = ITEMTYPE::NULL_ITEM;
    engine::Ref<engine::Image> Btnimage;
    engine::Ref<engine::Text> Btntext;

    void CreateCraftBtn(ITEMTYPE _type);
    // Adds the product to the backpack, then takes its materials (and the tier it
    // replaces); a button the backpack no longer matches only rebuilds the list.
    void OnClick();
};

// Destroys every child of `list` that is still alive.
void destroy_children(engine::Transform* list);

}  // namespace items
