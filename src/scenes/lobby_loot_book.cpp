// The lobby's loot book: a button that opens it, one button per trophy in trophy order, the
// chosen trophy's picture, name and text, the share owned and the stat bonuses.

#include <fmt/format.h>

#include "items/trophy_info_print.hpp"
#include "items/trophy_manager.hpp"
#include "scenes/quest_scenes.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_parts.hpp"

namespace scenes {

namespace {

constexpr int kLootMsg = 2;
constexpr int kConfirmMsg = 445;

}  // namespace

std::string loot_button_object(int trophy) {
    return fmt::format("Loot{}", trophy);
}

void build_lobby_loot_book(engine::Scene& scene, engine::Transform& canvas) {
    engine::Object* book = add_panel(scene, kLootBookObject, canvas, false);
    add_caption(scene, "Title", book->transform(), kLootMsg);
    auto* print = book->add_component<items::TrophyInfoPrint>();
    print->SelectImage =
        scene.create_object("SelectImage", &book->transform())->add_component<engine::Image>();
    print->SelectName = add_ui_text(scene, "SelectName", book->transform());
    print->SelectContant = add_ui_text(scene, "SelectContant", book->transform());
    print->AddState = add_ui_text(scene, "AddState", book->transform());
    print->TotalCount = add_ui_text(scene, "TotalCount", book->transform());
    for (int i = 0; i < items::kTrophyCount; ++i) {
        print->TrophyIcon.push_back(fmt::format("trophy_{}", i));
        engine::Button* b = add_ui_button(scene, loot_button_object(i), book->transform());
        bind_click(*b, *print, [i](items::TrophyInfoPrint& p) { p.OnClick(i); });
        print->BtnArray.emplace_back(b);
    }
    click_shows(*add_ui_button(scene, kCloseButtonObject, book->transform(), kConfirmMsg), *book,
                false);
    click_shows(*add_ui_button(scene, kLootButtonObject, canvas, kLootMsg), *book);
}

}  // namespace scenes
