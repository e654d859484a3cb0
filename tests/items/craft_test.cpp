// Crafting on the game's battle scene: the craft list for what the backpack holds, a tap on
// each kind of craft button (the bag, a tier that replaces the one before, roast meat, a
// button the backpack no longer matches, a full bag), and the recipe guide.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "bag_scene.hpp"
#include "engine/ui.hpp"
#include "items/craft_guide_manager.hpp"
#include "items/craft_manager.hpp"
#include "items/craft_recipes.hpp"
#include "world/tip_list_manager.hpp"

namespace bag_test {
namespace {

using Types = std::vector<ItemType>;

// Tests built on this fixture fill the backpack with hold(), press a button with tap_button(),
// then look at the slots, the rebuilt list and the messages sent.
class CraftTest : public BagTest {
  protected:
    void SetUp() override {
        // The base set-up has to run first, because the player is spawned and the current
        // CraftManager is read from what it prepared.
        BagTest::SetUp();
        me = spawn();
        ASSERT_NE(me, nullptr);
        crafts = items::CraftManager::current.get();
        ASSERT_NE(crafts, nullptr);
        // Drops whatever was sent during set-up, so that checks for equip requests see just what
        // the test itself caused.
        forget_sent();
    }

    // The backpack filled as listed (slot by slot), the list built again.
    void hold(const Held& contents, bool at_fire = false) {
        // Tests that call this for several cases clear the open slots beforehand, so that no stack
        // from one case counts towards the next.
        fill(contents);
        // The flag has to be set before the list is built, since roast meat is offered or left out
        // at that moment.
        me->IsIncampFire = at_fire;
        crafts->OnListUpdate();
    }

    // The live craft buttons under the list, in order.
    std::vector<items::CraftSlot*> buttons() const {
        std::vector<items::CraftSlot*> out;
        for (engine::Transform* child : crafts->ContantList->children()) {
            // A destroyed button can still hang under the list for a while; counting it would mix
            // the previous list with the new one.
            if (child->alive())
                out.push_back(child->object().get_component<items::CraftSlot>());
        }
        return out;
    }
    Types button_types() const {
        Types out;
        for (const items::CraftSlot* b : buttons())
            out.push_back(b->type);
        return out;
    }
    // A tap on the button of `type`; false when no such button is shown.
    bool tap_button(ItemType type) {
        for (items::CraftSlot* b : buttons()) {
            if (b->type == type) {
                // Pressing rebuilds the list, so the other pointers in the copied vector may now
                // belong to destroyed buttons. Returning at once avoids touching them.
                b->get_component<engine::Button>()->press();
                return true;
            }
        }
        return false;
    }
    // Each pair is an equipment category and the number to wear in it. Real numbers start at 1, so
    // {3, 0} means the helmet comes off.
    std::vector<std::pair<int, int>> equip_requests() {
        std::vector<std::pair<int, int>> out;
        for (const battle_test::Sent& s : sent(id::ITEM_EQUIP))
            out.emplace_back(s.fields.at(0), s.fields.at(1));
        return out;
    }
    int tip_index() const { return world::TipListManager::current->Tipcount; }

    player::MyPlayer* me = nullptr;
    items::CraftManager* crafts = nullptr;
};

// Every case compares the computed offer with the buttons on screen, including their order, which
// follows the list's own sequence and not the order of the slots.
TEST_F(CraftTest, TheListOffersWhatTheBackpackCanMakeInItsOrder) {
    struct Case {
        const char* what;
        Held contents;
        bool at_fire;
        // Goes into BackPackLv. The price of the next bag grows with it: 10 wood and 10 stone at
        // level 0, 30 of each at level 2, and at level 5 no bag is offered.
        int bags_made;
        Types offered;
    };
    const Case cases[] = {
        {"nothing", {}, false, 0, {}},
        {"wood 10", {{BRANCH, 10}}, false, 0, {AXE1}},
        {"wood 15, stone 5", {{BRANCH, 15}, {STON, 5}}, false, 0, {CAMPFIRE, AXE1, SWORD1, ARMOR1}},
        {"wood 15, stone 10",
         {{BRANCH, 15}, {STON, 10}},
         false,
         0,
         {CAMPFIRE, AXE1, SWORD1, BACKPACK, ARMOR1}},
        {"tier 2 with the wooden axe: the upgrade, not the first tier",
         {{AXE1, 1}, {BRANCH, 20}, {STON, 10}},
         false,
         0,
         {CAMPFIRE, AXE2, SWORD1, BACKPACK, ARMOR1}},
        {"tier 2 materials without the previous tier",
         {{BRANCH, 20}, {STON, 10}},
         false,
         0,
         {CAMPFIRE, AXE1, SWORD1, BACKPACK, ARMOR1}},
        {"two axes and tier 3: one upgrade, the first in order",
         {{AXE1, 1}, {AXE2, 1}, {BRANCH, 50}, {STON, 20}, {GOLD, 20}},
         false,
         0,
         {CAMPFIRE, AXE2, SWORD1, BACKPACK, ARMOR1}},
        {"any axe held keeps the wooden axe off", {{AXE5, 1}, {BRANCH, 10}}, false, 0, {}},
        {"goblin pants 2: a helmet, no coat",
         {{GOBLIN, 2}, {BRANCH, 15}},
         false,
         0,
         {AXE1, SWORD1, ARMOR1, HELMET1}},
        {"goblin pants 3: the coat too",
         {{GOBLIN, 3}, {BRANCH, 15}},
         false,
         0,
         {AXE1, SWORD1, COAT1, ARMOR1, HELMET1}},
        {"raw meat away from a fire",
         {{RAWMEAT, 4}, {BRANCH, 15}, {STON, 5}},
         false,
         0,
         {CAMPFIRE, CAMPFIRE2, AXE1, SWORD1, ARMOR1}},
        {"raw meat at a fire",
         {{RAWMEAT, 4}, {BRANCH, 15}, {STON, 5}},
         true,
         0,
         {COOKEDMEAT, CAMPFIRE, CAMPFIRE2, AXE1, SWORD1, ARMOR1}},
        {"the third bag costs 30 and 30",
         {{BRANCH, 30}, {STON, 30}},
         false,
         2,
         {CAMPFIRE, AXE1, SWORD1, BACKPACK, ARMOR1}},
        {"29 wood is short of it",
         {{BRANCH, 29}, {STON, 30}},
         false,
         2,
         {CAMPFIRE, AXE1, SWORD1, ARMOR1}},
        {"no sixth bag", {{BRANCH, 999}, {STON, 999}}, false, 5, {CAMPFIRE, AXE1, SWORD1, ARMOR1}},
        {"the fourth helmet",
         {{HELMET3, 1}, {STON, 40}, {GOLD, 20}, {ORC, 5}, {OGRE, 10}, {DIAMOND, 5}},
         false,
         0,
         {HELMET4}},
        {"everything at once: nine buttons",
         {{RAWMEAT, 9}, {BRANCH, 999}, {STON, 999}, {GOBLIN, 99}},
         true,
         0,
         {COOKEDMEAT, CAMPFIRE, CAMPFIRE2, AXE1, SWORD1, BACKPACK, COAT1, ARMOR1, HELMET1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < bag().open_slots(); ++i)
            slot(i).Clear();
        // Set before hold() builds the list, because the bag's price and its limit depend on the
        // level.
        bag().BackPackLv = c.bags_made;
        hold(c.contents, c.at_fire);
        EXPECT_EQ(crafts->offered(), c.offered);
        EXPECT_EQ(button_types(), c.offered);
        // Nine is reached when roast meat, both bonfires and the bag appear together with one
        // button for each of the five equipment families.
        EXPECT_LE(buttons().size(), 9u);
        for (const items::CraftSlot* b : buttons()) {
            EXPECT_EQ(b->Btntext->text(), items::InvenManager::GetName(b->type));
            EXPECT_EQ(b->Btnimage->sprite(), bag().GetImage(b->type));
        }
    }
    // Without a backpack the list is empty.
    engine::destroy(bag().object());
    // The last case left nine buttons on screen, so this rebuild has to remove them even though
    // there is no backpack to read.
    crafts->OnListUpdate();
    EXPECT_TRUE(buttons().empty());
    EXPECT_TRUE(crafts->offered().empty());
}

// Crafting an upgrade consumes the lower tier, which the player may be wearing, so one equip
// request must empty that category.
TEST_F(CraftTest, AHigherTierReplacesThePreviousAndTakesItOff) {
    struct Case {
        Held contents;
        ItemType product;
        ItemType previous;
        std::pair<int, int> take_off;
    };
    const Case cases[] = {
        {{{AXE1, 1}, {BRANCH, 20}, {STON, 10}}, AXE2, AXE1, {0, 0}},
        {{{HELMET3, 1}, {STON, 40}, {GOLD, 20}, {ORC, 5}, {OGRE, 10}, {DIAMOND, 5}},
         HELMET4,
         HELMET3,
         {3, 0}},
        {{{COAT1, 1}, {GOBLIN, 4}, {ORC, 6}}, COAT2, COAT1, {1, 0}},
    };
    // Room for the product beside six materials.
    bag().BackpackActive();
    for (const Case& c : cases) {
        SCOPED_TRACE(world::item_index(c.product));
        for (int i = 0; i < bag().open_slots(); ++i)
            slot(i).Clear();
        hold(c.contents);
        // Filling the backpack and building the list come before this point, so any request found
        // later was caused by the tap.
        forget_sent();
        ASSERT_TRUE(tap_button(c.product));
        // Every material is taken; what was held exactly is gone from its slot.
        const Held left = backpack_test::held(bag());
        EXPECT_EQ(bag().FindItem(c.previous), nullptr);
        ASSERT_NE(bag().FindItem(c.product), nullptr);
        EXPECT_EQ(bag().FindItem(c.product)->GetItemCount(), 1);
        // The COAT2 case holds six ORC and the recipe takes five, so one remains. In the other
        // cases the amounts match the recipe exactly and nothing is left.
        for (const items::CraftMaterial& m : items::find_recipe(c.product)->material_list())
            EXPECT_EQ(items::held_count(bag(), m.type),
                      c.product == COAT2 && m.type == ORC ? 1 : 0);
        EXPECT_EQ(equip_requests(), (std::vector<std::pair<int, int>>{c.take_off}));
        // Counts the occupied slots: the product alone, or COAT2 beside the leftover ORC.
        EXPECT_EQ(left.size(), c.product == COAT2 ? 2u : 1u);
    }
}

TEST_F(CraftTest, BagsOpenTwoSlotsEachAndCostMoreEachTime) {
    world::TipListManager::current->Tipcount = 0;
    // Exactly enough wood for three bags, and one stone too many, which shows that the price is
    // subtracted and the stack is not simply emptied.
    hold({{BRANCH, 60}, {STON, 61}});
    for (int bags = 1; bags <= 3; ++bags) {
        SCOPED_TRACE(bags);
        // Each tap looks the button up again, so the list must have been rebuilt with the new
        // price after the previous bag.
        ASSERT_TRUE(tap_button(BACKPACK));
        EXPECT_EQ(bag().BackPackLv, bags);
        // Starting from 6 open slots, the three bags give 8, 10 and 12.
        EXPECT_EQ(bag().open_slots(), 6 + 2 * bags);
    }
    // 10 + 20 + 30 of each.
    EXPECT_EQ(items::held_count(bag(), BRANCH), 0);
    EXPECT_EQ(items::held_count(bag(), STON), 1);
    // A bag is used up by being made: it raises the level and never lies in a slot.
    EXPECT_EQ(bag().FindItem(BACKPACK), nullptr);
    // Three bags leave the tip at 4, so the tip is moved to a fixed place and not advanced once
    // per craft.
    EXPECT_EQ(tip_index(), 4);
    EXPECT_TRUE(sent(id::ITEM_EQUIP).empty());
}

TEST_F(CraftTest, ABonfireAndAFirstTierTakeTheirMaterialsAndMoveTheTip) {
    world::TipListManager::current->Tipcount = 0;
    // The axe takes 10 wood and the bonfire 15 wood and 5 stone, so 26 wood and 6 stone end as one
    // of each.
    hold({{BRANCH, 26}, {STON, 6}});
    ASSERT_TRUE(tap_button(AXE1));
    EXPECT_EQ(tip_index(), 2);
    ASSERT_TRUE(tap_button(CAMPFIRE));
    EXPECT_EQ(tip_index(), 3);
    EXPECT_EQ(backpack_test::held(bag()), (Held{{BRANCH, 1}, {STON, 1}, {AXE1, 1}, {CAMPFIRE, 1}}));
    // Neither product replaces a lower tier, so there is nothing to take off.
    EXPECT_TRUE(sent(id::ITEM_EQUIP).empty());
    // The list follows: nothing more can be made.
    EXPECT_TRUE(button_types().empty());
}

TEST_F(CraftTest, RoastMeatTakesOneRawMeatAndTheFireIsNotAskedAgain) {
    hold({{RAWMEAT, 2}}, true);
    ASSERT_TRUE(tap_button(COOKEDMEAT));
    EXPECT_EQ(backpack_test::held(bag()), (Held{{RAWMEAT, 1}, {COOKEDMEAT, 1}}));
    // Away from the fire since the list was built: the button on screen still roasts.
    me->IsIncampFire = true;
    // Built while the player is at the fire; the flag is then cleared without another rebuild,
    // which leaves a roast button that outlived its condition.
    crafts->OnListUpdate();
    me->IsIncampFire = false;
    ASSERT_TRUE(tap_button(COOKEDMEAT));
    EXPECT_EQ(backpack_test::held(bag()), (Held{{COOKEDMEAT, 2}}));
    EXPECT_TRUE(button_types().empty());
    // With no raw meat left, nothing is roasted and nothing is lost.
    EXPECT_FALSE(items::craft(COOKEDMEAT));
    EXPECT_EQ(backpack_test::held(bag()), (Held{{COOKEDMEAT, 2}}));
}

// Each case builds a list that offers the product, spoils one condition behind its back and then
// taps the outdated button. The craft has to check the backpack again instead of relying on the
// button.
TEST_F(CraftTest, AButtonTheBackpackNoLongerMatchesOnlyRebuildsTheList) {
    struct Case {
        const char* what;
        Held contents;
        int bags_made;
        ItemType product;
        // What changes after the list was built, without a rebuild.
        void (*change)(items::InvenManager&);
    };
    const Case cases[] = {
        {"the wood went",
         {{BRANCH, 15}},
         0,
         SWORD1,
         [](items::InvenManager& b) { b.FindItem(BRANCH)->changeCount(-1); }},
        {"the previous tier went",
         {{AXE1, 1}, {BRANCH, 20}, {STON, 10}},
         0,
         AXE2,
         [](items::InvenManager& b) { b.FindItem(AXE1)->Clear(); }},
        {"a tier of the family arrived",
         {{BRANCH, 10}, {kEmpty, 0}},
         0,
         AXE1,
         [](items::InvenManager& b) {
             // Slot 1 was left empty by the case for this. The ten wood are still there, but
             // holding any axe rules out AXE1.
             b.Slotlist[1]->AddItem(AXE3, b.GetImage(AXE3), 1, items::InvenManager::GetName(AXE3));
         }},
        {"the bag level reached 5",
         {{BRANCH, 50}, {STON, 50}},
         4,
         BACKPACK,
         [](items::InvenManager& b) { b.BackPackLv = 5; }},
        {"the raw meat went",
         {{RAWMEAT, 1}},
         0,
         COOKEDMEAT,
         [](items::InvenManager& b) { b.FindItem(RAWMEAT)->Clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < bag().open_slots(); ++i)
            slot(i).Clear();
        bag().BackPackLv = c.bags_made;
        // Every case is built at a fire, which the roast meat case needs for its button to appear.
        hold(c.contents, true);
        ASSERT_EQ(std::ranges::count(button_types(), c.product), 1);
        c.change(bag());
        // Taken after the change, so the comparison below measures the tap alone.
        const Held before = slots();
        const int level = bag().BackPackLv;
        forget_sent();
        // Reset after the change as well, so the single rebuild counted below belongs to the
        // refused craft.
        craft_list_rebuilds = 0;
        ASSERT_TRUE(tap_button(c.product));
        EXPECT_EQ(slots(), before);
        EXPECT_EQ(bag().BackPackLv, level);
        EXPECT_TRUE(sent(id::ITEM_EQUIP).empty());
        EXPECT_EQ(craft_list_rebuilds, 1);
        EXPECT_EQ(std::ranges::count(button_types(), c.product), 0);
    }
    // A button without a product only rebuilds the list.
    craft_list_rebuilds = 0;
    EXPECT_FALSE(items::craft(kEmpty));
    EXPECT_EQ(craft_list_rebuilds, 1);
}

// The sword needs all 15 wood, which would free the first slot, yet the craft is still refused:
// room is judged by the bag as it stands, before materials are removed.
TEST_F(CraftTest, AFullBagBlocksACraftAndNothingIsTaken) {
    // Six stacks fill the six slots that are open before any bag has been made.
    const Held full = {{BRANCH, 15}, {LEAF, 1}, {GOLD, 1}, {DIAMOND, 1}, {ORC, 1}, {OGRE, 1}};
    hold(full);
    engine::journal().clear();
    // The handler captures this vector by reference, so it is declared before the connection and
    // destroyed after it.
    std::vector<ItemType> made;
    const engine::Connection listening =
        crafts->events.crafted.connect([&](ItemType t) { made.push_back(t); });
    ASSERT_TRUE(tap_button(SWORD1));
    EXPECT_EQ(slots(), full);
    EXPECT_EQ(hud_lines(), std::vector<std::string>{msg(items::InvenManager::kMsgBagFull)});
    EXPECT_TRUE(made.empty());
    // Made, it is told once.
    bag().FindItem(LEAF)->Clear();
    ASSERT_TRUE(tap_button(SWORD1));
    // One entry proves two things: the refused attempt was not announced, and the successful one
    // was announced once.
    EXPECT_EQ(made, Types{SWORD1});
}

// The guide's window shown, and what it shows.
class GuideTest : public CraftTest {
  protected:
    void SetUp() override {
        // The guide's window is looked up in the scene that this call sets up.
        CraftTest::SetUp();
        engine::Object* window = scenes::find_scene_object(scenes::kCraftGuideObject);
        ASSERT_NE(window, nullptr);
        window->set_active(true);
        guide = window->get_component<items::CraftGuideManager>();
        ASSERT_NE(guide, nullptr);
    }
    // The ingredient icons: sprite and count text.
    std::vector<std::pair<std::string, std::string>> icons() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (engine::Transform* child : guide->Iconlist->children()) {
            // Icons of the previously chosen product may still be attached after being destroyed,
            // and must not be read as part of the current recipe.
            if (!child->alive())
                continue;
            const engine::Object& o = child->object();
            out.emplace_back(o.get_component<engine::Image>()->sprite(),
                             o.get_component_in_children<engine::Text>()->text());
        }
        return out;
    }
    // A tap on the guide's product button of `type`.
    void choose(ItemType type) {
        engine::Transform* b =
            guide->transform().find(scenes::craft_guide_button_object(world::item_index(type)));
        // A fatal assertion leaves just this helper, not the test that called it, so the test goes
        // on and its later checks may fail too.
        ASSERT_NE(b, nullptr);
        b->object().get_component<engine::Button>()->press();
    }
    std::string icon(ItemType type) const { return bag().GetImage(type); }
    // Looks up the current backpack on each call and dereferences it, so it may be used only while
    // one exists.
    items::InvenManager& bag() const { return *items::InvenManager::current; }

    items::CraftGuideManager* guide = nullptr;
};

TEST_F(GuideTest, AProductShowsItsNameTextAndMaterialsInTheGuidesOrder) {
    using Icons = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        ItemType product;
        // The message number of the name; the guide text is the next one, so AXE1 uses 314 and
        // 315.
        int name;
        Icons materials;
    };
    const Case cases[] = {
        {AXE1, 314, {{icon(BRANCH), "10"}}},
        {AXE2, 316, {{icon(STON), "10"}, {icon(BRANCH), "20"}}},
        {SWORD2, 324, {{icon(BRANCH), "20"}, {icon(STON), "10"}}},
        {CAMPFIRE2, 312, {{icon(STON), "5"}, {icon(BRANCH), "15"}, {icon(RAWMEAT), "4"}}},
        // The first bag's cost, whatever has been made.
        {BACKPACK, 332, {{icon(BRANCH), "10"}, {icon(STON), "10"}}},
        {HELMET5,
         360,
         {{icon(GOLD), "30"},
          {icon(ORC), "10"},
          {icon(OGRE), "15"},
          {icon(DIAMOND), "10"},
          {icon(AMETHYST), "5"}}},
    };
    // Three bags made would raise the real crafting price, so the BACKPACK row can only match if
    // the guide ignores the level.
    bag().BackPackLv = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(world::item_index(c.product));
        choose(c.product);
        EXPECT_EQ(guide->IconImage->sprite(), icon(c.product));
        EXPECT_EQ(guide->Titletext->text(), msg(c.name));
        EXPECT_EQ(guide->Contanttext->text(), msg(c.name + 1));
        // The order is compared too: AXE2 lists stone before wood, while SWORD2 lists wood before
        // stone.
        EXPECT_EQ(icons(), c.materials);
    }
}

TEST_F(GuideTest, WithoutAGuideEntryOnlyTheIconChanges) {
    // Puts known texts and material icons on the page first, so the loop can tell what stays from
    // what is cleared.
    choose(AXE2);
    // Roast meat is crafted but has no guide entry; raw materials and the rest have none.
    for (std::int32_t index : {world::item_index(COOKEDMEAT), 0, 5, 12, 18, 22, 38, -1, 99}) {
        SCOPED_TRACE(index);
        // Calls the handler with a bare index, which also allows values such as -1 and 99 that are
        // no item.
        guide->OnClick(index);
        EXPECT_EQ(guide->IconImage->sprite(), bag().GetImage(static_cast<ItemType>(index)));
        EXPECT_EQ(guide->Titletext->text(), msg(316));
        EXPECT_EQ(guide->Contanttext->text(), msg(317));
        // The title and text of AXE2 stay, but its material icons are removed.
        EXPECT_TRUE(icons().empty());
    }
    EXPECT_EQ(guide->IconImage->sprite(), "");
}

TEST(CraftRecipes, OneRowPerProductAndNoRawMaterial) {
    const auto all = items::recipes();
    // Twenty-three pieces of equipment (four axes, five swords, four coats, five armours, five
    // helmets) plus roast meat, two bonfires and the bag.
    EXPECT_EQ(all.size(), 27u);
    for (const items::Recipe& r : all) {
        SCOPED_TRACE(world::item_index(r.product));
        // Comparing addresses shows that the lookup returns the table's own row. It also exposes
        // duplicates: a second row for the same product would find the first one and fail.
        EXPECT_EQ(items::find_recipe(r.product), &r);
        EXPECT_GE(r.material_count, 1u);
        EXPECT_LE(r.material_count, items::Recipe::kMaxMaterials);
        // A higher tier takes its family's equipment off.
        EXPECT_EQ(r.previous != ItemType::NULL_ITEM, r.reset_category >= 0);
    }
    // AXE5 is listed with the raw materials because it has an equipment number but no recipe.
    for (ItemType raw :
         {LEAF, BRANCH, STON, GOLD, DIAMOND, AMETHYST, RAWMEAT, GOBLIN, ORC, OGRE, AXE5, NULL_ITEM})
        EXPECT_EQ(items::find_recipe(raw), nullptr) << world::item_index(raw);
}

}  // namespace
}  // namespace bag_test
