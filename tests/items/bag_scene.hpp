#pragma once
// The game's battle scene with its backpack and the local player, a loopback listener reading
// what the client sends (the player fixture), and the backpack as a finger and a test use it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/testing.hpp"
#include "engine/ui.hpp"
#include "items/backpack_fixture.hpp"
#include "items/craft_manager.hpp"
#include "items/inven_manager.hpp"
#include "player/my_player_fixture.hpp"
#include "scenes/scenes.hpp"

namespace bag_test {

using backpack_test::Held;
namespace id = battle_test::id;
using world::ItemType;
using enum world::ItemType;

inline constexpr ItemType kEmpty = NULL_ITEM;

class BagTest : public my_player_test::PlayerTest {
  protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ASSERT_NE(items::InvenManager::current.get(), nullptr);
        ASSERT_NE(items::CraftManager::current.get(), nullptr);
        rebuilds = items::CraftManager::current->events.listed.connect(
            [this](const std::vector<ItemType>&) { ++craft_list_rebuilds; });
    }

    items::InvenManager& bag() { return *items::InvenManager::current; }
    items::itemSlot& slot(int i) { return *bag().Slotlist.at(static_cast<std::size_t>(i)); }

    // The open slots filled as listed, slot by slot (kEmpty leaves a slot empty).
    void fill(const Held& contents) {
        for (std::size_t i = 0; i < contents.size(); ++i) {
            const auto [type, count] = contents[i];
            if (type != kEmpty) {
                slot(static_cast<int>(i))
                    .AddItem(type, bag().GetImage(type), count, items::InvenManager::GetName(type));
            }
        }
    }
    Held slots() { return backpack_test::slots(bag()); }

    // Backpack sounds played so far.
    static std::size_t sounds() {
        return engine::journal().count(engine::JournalKind::sound, scenes::kBackpackClip);
    }

    // Where a finger touches the middle of slot `i` (an open slot, or a panel child).
    engine::Vector2 middle(int i) {
        const engine::Transform* t = bag().transform().child(static_cast<std::size_t>(i));
        const auto corners = t->object().get_component<engine::RectTransform>()->world_corners();
        return {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
    }
    static engine::EventSystem& pointer() { return *engine::EventSystem::current(); }
    // A finger's tap on slot `i`.
    void tap(int i) {
        pointer().pointer_down(middle(i));
        pointer().pointer_up(middle(i));
    }
    // A finger pressed on slot `from`, moved and lifted over slot `to` `seconds` later.
    void press_and_release(int from, int to, float seconds = 0.0f) {
        pointer().pointer_down(middle(from));
        pointer().pointer_move(middle(to));
        if (seconds > 0.0f)
            engine::testing::step_seconds(seconds, 0.02f);
        pointer().pointer_up(middle(to));
    }

    int craft_list_rebuilds = 0;
    engine::Connection rebuilds;
};

}  // namespace bag_test
