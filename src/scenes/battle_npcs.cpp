// The battle scenes' NPCs and quests: eleven spots along the band of the map where players
// come into the battle, so that a player meets them in play; one figure template per spot
// with its chatter; the talk button, the offer and result windows and the reward popup on
// the HUD; the trophy and quest managers.

#include <fmt/format.h>

#include "engine/runtime.hpp"
#include "items/npc_manager.hpp"
#include "items/quest_manager.hpp"
#include "items/reward_window.hpp"
#include "items/trophy_manager.hpp"
#include "scenes/battle_parts.hpp"
#include "scenes/quest_scenes.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_parts.hpp"

namespace scenes {

namespace {

constexpr int kTalkMsg = 444;
constexpr int kYesMsg = 225;
constexpr int kNoMsg = 226;
constexpr int kConfirmMsg = 445;
constexpr int kGotLootMsg = 446;
constexpr int kLootInLobbyMsg = 447;
// The NPCs' chatter: messages 448 to 488, shared out in order.
constexpr int kFirstChatter = 448;
constexpr int kChatterLines = 41;

// A row of spots along x at two alternating depths, clear of the map's water and rocks.
struct SpotRow {
    float x0, dx, z_even, z_odd;
};

SpotRow spot_row(int build_index) {
    switch (build_index) {
        case kBattleSmallScene:
            return {70.0f, 46.0f, 110.0f, 130.0f};
        case kBattleColdScene:
            return {110.0f, 58.0f, 130.0f, 160.0f};
        default:
            return {110.0f, 58.0f, 215.0f, 245.0f};
    }
}

engine::Object* build_figure(int npc) {
    engine::Object* figure = engine::create_object(fmt::format("Npc{}", npc));
    auto* chatter = figure->add_component<items::NPCMsg>();
    chatter->msgArray = npc_chatter(npc);
    engine::Object* speech = engine::create_object("Speech", &figure->transform());
    chatter->msgtext = speech->add_component<engine::Text>();
    return figure;
}

}  // namespace

std::string npc_spot_object(int npc) {
    return fmt::format("NpcSpot{}", npc);
}

std::vector<engine::Vector3> npc_spots(int build_index) {
    const SpotRow row = spot_row(build_index);
    std::vector<engine::Vector3> spots;
    for (int i = 0; i < items::kQuestCount; ++i) {
        spots.emplace_back(row.x0 + row.dx * static_cast<float>(i), 0.0f,
                           i % 2 == 0 ? row.z_even : row.z_odd);
    }
    return spots;
}

std::vector<int> npc_chatter(int npc) {
    std::vector<int> lines;
    const int first = npc * kChatterLines / items::kQuestCount;
    const int end = (npc + 1) * kChatterLines / items::kQuestCount;
    for (int i = first; i < end; ++i)
        lines.push_back(kFirstChatter + i);
    return lines;
}

void build_battle_npcs(engine::Scene& scene, engine::Object& hud, int build_index) {
    engine::Transform& t = hud.transform();
    scene.create_object("TrophyManager")->add_component<items::TrophyManager>();

    // The reward popup, its two captions and the control that closes it.
    engine::Object* popup = add_panel(scene, kRewardPopupObject, t, false);
    add_caption(scene, "Title", popup->transform(), kGotLootMsg);
    add_caption(scene, "Note", popup->transform(), kLootInLobbyMsg);
    auto* reward = popup->add_component<items::RewardWindow>();
    reward->RewardImage =
        scene.create_object("RewardImage", &popup->transform())->add_component<engine::Image>();
    reward->ItemName = add_ui_text(scene, "ItemName", popup->transform());
    for (int i = 0; i < items::kTrophyCount; ++i)
        reward->rewardSprite.push_back(fmt::format("trophy_{}", i));
    click_shows(*add_ui_button(scene, kCloseButtonObject, popup->transform(), kConfirmMsg), *popup,
                false);

    // The quest manager with its talk button and two windows.
    auto* quests = scene.create_object("QuestManager")->add_component<items::QuestManager>();
    quests->rewardWin = reward;
    engine::Button* talk = add_ui_button(scene, kTalkButtonObject, t, kTalkMsg);
    talk->object().set_active(false);
    quests->Btn = &talk->object();
    bind_click(*talk, *quests, [](items::QuestManager& q) { q.OnTextActive(); });

    engine::Object* offer = add_panel(scene, kQuestWindowObject, t, false);
    quests->QWindow = offer;
    quests->TitleText = add_ui_text(scene, "TitleText", offer->transform());
    bind_click(*add_ui_button(scene, kYesButtonObject, offer->transform(), kYesMsg), *quests,
               [](items::QuestManager& q) { q.OnYesclick(); });
    click_shows(*add_ui_button(scene, kNoButtonObject, offer->transform(), kNoMsg), *offer, false);

    engine::Object* result = add_panel(scene, kQuestResultObject, t, false);
    quests->RWindow = result;
    quests->ResultText = add_ui_text(scene, "ResultText", result->transform());
    click_shows(*add_ui_button(scene, kCloseButtonObject, result->transform(), kConfirmMsg),
                *result, false);

    // The spots and their figures' templates.
    auto* npcs = scene.create_object(kNpcManagerObject)->add_component<items::NPCManager>();
    const std::vector<engine::Vector3> spots = npc_spots(build_index);
    for (std::size_t i = 0; i < spots.size(); ++i) {
        const int npc = static_cast<int>(i);
        engine::Object* spot = scene.create_object(npc_spot_object(npc), &npcs->transform());
        spot->transform().set_position(spots[i]);
        npcs->NpcPos.emplace_back(&spot->transform());
        npcs->NpcTemplates.push_back(
            engine::Template{fmt::format("Npc{}", npc), [npc] { return build_figure(npc); }});
    }
}

}  // namespace scenes
