#pragma once
// What one character of a battle wears, the local player's and every other player's alike:
// the item number in each of the five equipment slots (weapon, coat, armour, helmet, skin)
// and the model parts and materials that show it. Every change comes from the battle server
// (ITEM_EQUIP_REQ for one slot, ITEM_EQUIP_ALL_REQ for all five), the local player's own
// choices too, which the backpack asks the server for first. For the local player the
// backpack's equipped marks follow what is worn.
//
// The lists and materials are template data. Numbers come from the server and are checked
// against what a slot can hold before anything changes; a list shorter than the tables
// name is reported once when the character wakes, and its missing elements are skipped.
//
// Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/render.hpp"
#include "world/item_numbers.hpp"

namespace world {

class CharactorEquip : public engine::Component {
  public:
    // The list lengths the equipment tables index: weapon models 1 to 10, coat pieces 1 to
    // 4, armour pieces 1 to 14, helmet models 1 to 5 (element 0 of each is never touched),
    // and the materials 0, 1 and 9 that dress coat and armour pieces.
    static constexpr std::size_t kWeaponModels = 11;
    static constexpr std::size_t kCoatPieces = 5;
    static constexpr std::size_t kArmorPieces = 15;
    static constexpr std::size_t kHelmetModels = 6;
    static constexpr std::size_t kDressMaterials = 10;
    // The highest number each slot takes; a skin number beyond the materials is taken and
    // shows nothing.
    static constexpr std::array<int, kEquipSlots> kHighestNumber{10, 4, 14, 5, 255};

    // Element n is weapon n's model.
    std::vector<engine::Ref<engine::Object>> WeaponList;
    // Coat pieces 1 to 4.
    std::vector<engine::Ref<engine::Object>> CoatList;
    // Element n is skin n's body material (0 the plain body); 0, 1 and 9 also dress coat and
    // armour pieces.
    std::vector<std::shared_ptr<engine::Material>> matItem;
    // Armour pieces 1 to 14.
    std::vector<engine::Ref<engine::Object>> ArmorList;
    // Element n is helmet n's model.
    std::vector<engine::Ref<engine::Object>> helmetList;
    // The number worn in each slot; all 0 on creation.
    std::array<std::uint8_t, kEquipSlots> EquipSN{};
    // This is the local player's equipment: its changes move the backpack's marks.
    bool IsMine = false;
    // The body, whose material shows the skin.
    engine::Ref<engine::Renderer> BodyRender;

    // Reports, in one log line, every list shorter than the tables name.
    void awake() override;

    // The number worn in slot `type`; 0 for a slot outside 0 to 4.
    std::uint8_t GetItemInfo(int type) const;
    // Wears number `itemSN` in slot `type` (0 takes the item off). A slot outside 0 to 4 or
    // a number above what the slot holds is refused with a log line and changes nothing;
    // false then.
    bool OnUpdateItem(int type, int itemSN);

    // Whether slot `type` takes number `number`.
    static bool accepts(int type, int number);

  private:
    void show_weapon(int n);
    void show_coat(int n);
    void show_armor(int n);
    void show_helmet(int n);
    // False when the skin has no material: the slot then stays 0.
    bool show_skin(int n);
    // The local player's backpack mark of what (type, number) is, when the catalogue has it.
    void mark(int type, int number, bool worn) const;
    // The material `index`, or nullptr when the list does not hold it.
    std::shared_ptr<engine::Material> material(std::size_t index) const;
};

}  // namespace world
