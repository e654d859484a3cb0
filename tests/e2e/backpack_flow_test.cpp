// The local player's backpack against the stand-in battle server: the starting set arrives
// with the stats report, an axe tapped in the bag is worn once the server echoes the choice,
// strikes at a resource gather into the bag, and a tap on fruit eats one.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "e2e/e2e_fixture.hpp"
#include "engine/ui.hpp"
#include "items/inven_manager.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "world/charactor_equip.hpp"
#include "world/object_state.hpp"
#include "world/unit_kinds.hpp"

namespace e2e {
namespace {

using enum world::ItemType;

constexpr std::int16_t kItemEquip = 4139;

// A finger's tap on the middle of a slot widget.
void tap(const items::itemSlot& slot) {
    const auto corners = slot.get_component<engine::RectTransform>()->world_corners();
    const engine::Vector2 middle{(corners[0].x + corners[2].x) * 0.5f,
                                 (corners[0].y + corners[2].y) * 0.5f};
    engine::EventSystem::current()->pointer_down(middle);
    engine::EventSystem::current()->pointer_up(middle);
}

std::int64_t held(world::ItemType type) {
    const items::itemSlot* slot = items::InvenManager::current->FindItem(type);
    return slot != nullptr ? slot->GetItemCount() : 0;
}

TEST(BackpackFlow, TheLocalPlayerGathersEquipsAndEats) {
    Battle b(BattleOptions::server(
        {"--units", "0", "--resources", "20", "--crowd", "10", "--seed", "11"}));
    // The set bought in the lobby: fruit 15, wood 5, a wooden axe and a bonfire.
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::GameItem, 3);
    b.join_and_spawn();
    ASSERT_TRUE(b.run_until([] { return held(AXE1) == 1; }, 10)) << "no starting set";
    EXPECT_EQ(held(LEAF), 15);
    EXPECT_EQ(held(BRANCH), 5);
    EXPECT_EQ(held(CAMPFIRE), 1);
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::GameItem, -1), 0);
    // The player's first frame makes its equipment its own.
    ASSERT_TRUE(b.run_until([&] { return b.me() != nullptr && b.me()->myEquip; }, 2));
    player::MyPlayer* me = b.me();

    // The axe is asked for; it is worn, and marked, when the server echoes the choice.
    const items::itemSlot& axe = *items::InvenManager::current->FindItem(AXE1);
    tap(axe);
    ASSERT_TRUE(b.run_until([&] { return me->worn(world::kWeaponSlot) == 1; }, 5))
        << "the server's echo did not come";
    EXPECT_TRUE(axe.equipped());
    const auto asked = b.relay().client_frames(kItemEquip);
    ASSERT_FALSE(asked.empty());
    std::uint8_t slot = 9, number = 9;
    FieldReader r(asked.back());
    ASSERT_TRUE(r.u8(slot) && r.u8(number));
    EXPECT_EQ(std::make_pair(slot, number), std::make_pair(std::uint8_t{0}, std::uint8_t{1}));
    EXPECT_TRUE(Battle::console_has("[bag] equipped Wooden Axe"));

    // Strikes at the nearest resource the wooden axe gathers (fruit, wood or stone) until
    // the bag holds more of its material.
    const auto nearest_resource = [&]() -> world::NetworkObj* {
        world::NetworkObj* best = nullptr;
        float nearest = 30.0f;
        for (const auto& ref : b.registry()->GetPlayerList()) {
            world::NetworkObj* u = ref.get();
            if (u == nullptr || u->ObjType != world::kKindResource || u->m_Level > 3 ||
                u->objstate.get() == nullptr) {
                continue;
            }
            const float d = engine::distance(u->transform().position(), me->transform().position());
            if (d < nearest) {
                nearest = d;
                best = u;
            }
        }
        return best;
    };
    // The server's world runs on real time: the resources around come in view meanwhile.
    b.run_paced(2);
    ASSERT_NE(nearest_resource(), nullptr) << "no resource in reach";
    const engine::Ref<world::NetworkObj> target(nearest_resource());
    const auto material = static_cast<world::ItemType>(target->objstate->hitItemType);
    const std::int64_t before = held(material);
    const auto gathered = [&] { return held(material) > before; };
    for (int i = 0; i < 40 && !gathered() && target; ++i) {
        me->target = &target->transform();
        me->m_targetSn = target->GetSN();
        me->aniAttack(0.0f, 1);
        b.run_for(0.2);
    }
    ASSERT_TRUE(gathered()) << "nothing gathered from resource LV." << target->m_Level;
    const std::string name = items::InvenManager::GetName(material);
    EXPECT_TRUE(Battle::console_has(fmt::format("[bag] got 1 {}, {} held", name, before + 1)) ||
                Battle::console_has(fmt::format("[bag] got 2 {}, {} held", name, before + 2)));

    // Hungry, a tap on the fruit eats one.
    const std::int64_t fruit = held(LEAF);
    me->SetMan(10);
    tap(*items::InvenManager::current->FindItem(LEAF));
    EXPECT_EQ(held(LEAF), fruit - 1);
    EXPECT_EQ(me->GetMana(), 18);
    EXPECT_TRUE(Battle::console_has(fmt::format("[bag] ate Fruit, {} left", fruit - 1)));
    EXPECT_TRUE(b.session()->network_manager()->is_connected());
}

}  // namespace
}  // namespace e2e
