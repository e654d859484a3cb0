/*
 * An equipment change runs through OnUpdateItem, which checks the slot and number, removes the old
 * backpack mark, clears the slot, switches the models or material, and then records the number and
 * sets the new mark. The show functions reach parts through bounds-checked helpers, so an
 * incomplete list leaves gaps on the model but does not stop the change. EquipSN is the record
 * that later changes and GetItemInfo read.
 */
#include "world/charactor_equip.hpp"

#include <string>

#include <fmt/format.h>

#include "engine/log.hpp"
#include "world/items.hpp"

namespace world {

namespace {

using PartList = std::vector<engine::Ref<engine::Object>>;

// The armour pieces each armour number shows (1 to 5); a higher number shows none.
struct ArmorPieces {
    // Only the first `count` entries are valid; the rest of the array is zero, and 0 is the
    // element that must stay untouched.
    std::size_t count;
    std::array<std::size_t, 8> pieces;
};
// Row n - 1 belongs to armour n: armour 2 shows pieces 3 to 8.
constexpr std::array<ArmorPieces, 5> kArmorShown{{
    {4, {1, 2, 3, 4}},
    {6, {3, 4, 5, 6, 7, 8}},
    {8, {5, 6, 7, 8, 9, 10, 11, 12}},
    {8, {5, 6, 7, 8, 9, 10, 11, 12}},
    {8, {5, 6, 7, 8, 9, 10, 13, 14}},
}};
// Coats from this number on wear material 9 on their first three pieces; the fourth keeps
// its own.
constexpr int kHeavyCoat = 3;
constexpr std::size_t kHeavyCoatDressedPieces = 3;
// Armour from this number on wears material 1, the lighter ones material 0.
constexpr int kHeavyArmor = 4;
constexpr std::size_t kLightMaterial = 0;
constexpr std::size_t kHeavyArmorMaterial = 1;
constexpr std::size_t kHeavyCoatMaterial = 9;

// Gives nullptr both for an index past the end and for a reference that yields no object, so
// callers need a single check.
engine::Object* part(const PartList& list, std::size_t index) {
    return index < list.size() ? list[index].get() : nullptr;
}

void show_part(const PartList& list, std::size_t index, bool shown) {
    if (engine::Object* o = part(list, index))
        o->set_active(shown);
}

// Every element but the first, which is never touched.
void hide_parts(const PartList& list) {
    for (std::size_t i = 1; i < list.size(); ++i)
        show_part(list, i, false);
}

// Without a material, or without a renderer on the part, the part keeps what it wears.
void dress_part(const PartList& list, std::size_t index,
                const std::shared_ptr<engine::Material>& material) {
    if (!material)
        return;
    engine::Object* o = part(list, index);
    if (engine::Renderer* r = o != nullptr ? o->get_component<engine::Renderer>() : nullptr)
        r->set_material(material);
}

}  // namespace

void CharactorEquip::awake() {
    struct Length {
        const char* name;
        std::size_t have;
        std::size_t need;
    };
    const Length lengths[] = {
        {"WeaponList", WeaponList.size(), kWeaponModels},
        {"CoatList", CoatList.size(), kCoatPieces},
        {"ArmorList", ArmorList.size(), kArmorPieces},
        {"helmetList", helmetList.size(), kHelmetModels},
        {"matItem", matItem.size(), kDressMaterials},
    };
    // Collects the shortfalls into one text, such as "CoatList holds 3 of 5, matItem holds 2 of
    // 10".
    std::string short_lists;
    for (const Length& l : lengths) {
        if (l.have >= l.need)
            continue;
        if (!short_lists.empty())
            short_lists += ", ";
        short_lists += fmt::format("{} holds {} of {}", l.name, l.have, l.need);
    }
    if (!short_lists.empty()) {
        engine::log_warning(fmt::format("CharactorEquip on {}: {}; what is missing is not shown",
                                        object().name(), short_lists));
    }
}

bool CharactorEquip::accepts(int type, int number) {
    // The slot is checked before it indexes the table. The highest limit is 255, so an accepted
    // number fits the byte that EquipSN keeps.
    return type >= 0 && type < kEquipSlots && number >= 0 &&
           number <= kHighestNumber[static_cast<std::size_t>(type)];
}

std::uint8_t CharactorEquip::GetItemInfo(int type) const {
    if (type < 0 || type >= kEquipSlots)
        return 0;
    return EquipSN[static_cast<std::size_t>(type)];
}

std::shared_ptr<engine::Material> CharactorEquip::material(std::size_t index) const {
    return index < matItem.size() ? matItem[index] : nullptr;
}

void CharactorEquip::mark(int type, int number, bool worn) const {
    if (!IsMine)
        return;
    // The skin slot and armour 6 to 14 have no catalogue type, so wearing them moves no mark.
    if (const auto item = equipment_item_type(type, number))
        backpack_equip_mark()(*item, worn);
}

bool CharactorEquip::OnUpdateItem(int type, int itemSN) {
    if (!accepts(type, itemSN)) {
        engine::log_warning(fmt::format("CharactorEquip on {}: slot {} cannot hold item {}",
                                        object().name(), type, itemSN));
        return false;
    }
    const auto slot = static_cast<std::size_t>(type);
    // The old mark must go while the slot still holds the old number, since that number names the
    // item to unmark. Wearing the same number again removes its mark and sets it anew.
    if (EquipSN[slot] != 0)
        mark(type, EquipSN[slot], false);
    // Cleared before the switch, so a skin without a material leaves the slot at 0 while the call
    // still returns true.
    EquipSN[slot] = 0;
    switch (type) {
        case kWeaponSlot:
            show_weapon(itemSN);
            break;
        case kCoatSlot:
            show_coat(itemSN);
            break;
        case kArmorSlot:
            show_armor(itemSN);
            break;
        case kHelmetSlot:
            show_helmet(itemSN);
            break;
        // accepts() has already limited the slot to 0 to 4, so what arrives here is the skin.
        default:
            if (!show_skin(itemSN))
                return true;
            break;
    }
    EquipSN[slot] = static_cast<std::uint8_t>(itemSN);
    if (itemSN != 0)
        mark(type, itemSN, true);
    return true;
}

void CharactorEquip::show_weapon(int n) {
    hide_parts(WeaponList);
    if (n != 0)
        show_part(WeaponList, static_cast<std::size_t>(n), true);
}

void CharactorEquip::show_coat(int n) {
    hide_parts(CoatList);
    const bool heavy = n >= kHeavyCoat;
    // Coat n shows pieces 1 to n, and coat 0 shows none. Coat 2 shows two pieces in material 0;
    // coat 4 shows four, the first three in material 9.
    for (std::size_t i = 1; i <= static_cast<std::size_t>(n); ++i) {
        show_part(CoatList, i, true);
        if (!heavy) {
            dress_part(CoatList, i, material(kLightMaterial));
        } else if (i <= kHeavyCoatDressedPieces) {
            dress_part(CoatList, i, material(kHeavyCoatMaterial));
        }
    }
}

void CharactorEquip::show_armor(int n) {
    const std::shared_ptr<engine::Material> dress =
        material(n >= kHeavyArmor ? kHeavyArmorMaterial : kLightMaterial);
    // Hides each piece first, so nothing of the previous armour remains. For a number other than 0
    // it also dresses the pieces that stay hidden; armour 4 puts material 1 on all of them.
    for (std::size_t i = 1; i < ArmorList.size(); ++i) {
        show_part(ArmorList, i, false);
        if (n != 0)
            dress_part(ArmorList, i, dress);
    }
    // Numbers 6 to 14 pass accepts() but have no row in the table, so the function ends with all
    // pieces hidden.
    if (n < 1 || n > static_cast<int>(kArmorShown.size()))
        return;
    const ArmorPieces& shown = kArmorShown[static_cast<std::size_t>(n - 1)];
    for (std::size_t k = 0; k < shown.count; ++k)
        show_part(ArmorList, shown.pieces[k], true);
}

void CharactorEquip::show_helmet(int n) {
    hide_parts(helmetList);
    if (n != 0)
        show_part(helmetList, static_cast<std::size_t>(n), true);
}

bool CharactorEquip::show_skin(int n) {
    // Number 0 is not special here: taking the skin off puts material 0 back on the body. A number
    // past the list returns false, while an empty entry inside it returns true, so that number is
    // recorded although the body keeps its material.
    if (static_cast<std::size_t>(n) >= matItem.size())
        return false;
    if (engine::Renderer* body = BodyRender.get();
        body != nullptr && matItem[static_cast<std::size_t>(n)])
        body->set_material(matItem[static_cast<std::size_t>(n)]);
    return true;
}

}  // namespace world
