// Crafting and the end-of-the-world countdown against the stand-in battle server: what the
// bag holds is offered on the craft panel, a finger's tap on a button crafts it, and the
// countdown the server starts shrinks the play zone until the player, left outside, pays the
// penalty of the survival tick.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "e2e/e2e_fixture.hpp"
#include "engine/log.hpp"
#include "engine/ui.hpp"
#include "items/craft_manager.hpp"
#include "items/inven_manager.hpp"
#include "record/language_mgr.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "scenes/scenes.hpp"

namespace e2e {
namespace {

using enum world::ItemType;
using items::InvenManager;

std::int64_t held(world::ItemType type) {
    const items::itemSlot* slot = InvenManager::current->FindItem(type);
    return slot != nullptr ? slot->GetItemCount() : 0;
}

// A finger's tap on the middle of the craft button of `type`; false when none is shown.
bool tap_craft(world::ItemType type) {
    for (engine::Transform* child : items::CraftManager::current->ContantList->children()) {
        const items::CraftSlot* button =
            child->alive() ? child->object().get_component<items::CraftSlot>() : nullptr;
        if (button == nullptr || button->type != type)
            continue;
        const auto corners = button->get_component<engine::RectTransform>()->world_corners();
        const engine::Vector2 middle{(corners[0].x + corners[2].x) * 0.5f,
                                     (corners[0].y + corners[2].y) * 0.5f};
        engine::EventSystem::current()->pointer_down(middle);
        engine::EventSystem::current()->pointer_up(middle);
        return true;
    }
    return false;
}

TEST(CraftFlow, CraftsFromTheBagAndTheCountdownShrinksTheZone) {
    Battle b(BattleOptions::server({"--units", "0", "--resources", "0", "--crowd", "0", "--seed",
                                    "5", "--countdown-after", "0", "--countdown", "65"}));
    // The set bought in the lobby: fruit 15, wood 5, a wooden axe and a bonfire.
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::GameItem, 3);
    b.join_and_spawn();
    ASSERT_TRUE(b.run_until([] { return held(AXE1) == 1; }, 10)) << "no starting set";
    ASSERT_NE(items::CraftManager::current.get(), nullptr);

    // Wood and stone arrive as strikes bring them: the list follows.
    InvenManager::current->GetItem(BRANCH, 10);
    InvenManager::current->GetItem(STON, 10);
    b.run_for(0.1);
    EXPECT_TRUE(Battle::console_has(
        fmt::format("[craft] can craft: {}, {}, {}, {}", InvenManager::GetName(CAMPFIRE),
                    InvenManager::GetName(SWORD1), InvenManager::GetName(BACKPACK),
                    InvenManager::GetName(ARMOR1))));
    ASSERT_TRUE(tap_craft(BACKPACK));
    EXPECT_TRUE(Battle::console_has("[craft] crafted " + InvenManager::GetName(BACKPACK)));
    EXPECT_EQ(InvenManager::current->open_slots(), 8);
    EXPECT_EQ(held(BRANCH), 5);
    EXPECT_EQ(held(STON), 0);

    // The countdown starts and reaches a whole minute: the zone takes 12 units.
    engine::Object* zone = scenes::find_scene_object("MagField");
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(
        b.run_until([] { return Battle::console_has("[countdown] End of the World 0:1:0"); }, 15))
        << "no countdown";
    // It started a few seconds above the minute (the server started it as the room opened).
    std::vector<std::string> countdown;
    for (const std::string& line : engine::journal().texts(engine::JournalKind::console)) {
        if (line.starts_with("[countdown] "))
            countdown.push_back(line);
    }
    ASSERT_EQ(countdown.size(), 2u);
    EXPECT_TRUE(countdown[0].starts_with("[countdown] End of the World 0:1:")) << countdown[0];
    const std::string outside = "[hud] " + record::LanguageMgr::GetMsg(405);
    ASSERT_TRUE(b.run_until([&] { return Battle::console_has(outside); }, 20))
        << "never outside the zone";
    EXPECT_LT(zone->transform().local_scale().x, 100.0f);
}

}  // namespace
}  // namespace e2e
