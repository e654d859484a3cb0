#pragma once
// Scene data of the trophies, the NPC quests and the tutorial dialogue: the battle scenes'
// NPC spots and templates, quest button and windows and reward popup; the tutorial scenes'
// dialogue; the lobby's loot book.

#include <string>
#include <string_view>
#include <vector>

#include "engine/math.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace scenes {

// The NPCs of battle scene `build_index` with the quest button, the offer and result windows,
// the reward popup and the trophy manager, on the HUD's canvas.
void build_battle_npcs(engine::Scene& scene, engine::Object& hud, int build_index);
// The eleven NPC spots of battle scene `build_index` (2, 5 or 6), in quest order.
std::vector<engine::Vector3> npc_spots(int build_index);
// The chatter lines (message numbers) of NPC `npc`.
std::vector<int> npc_chatter(int npc);

// The dialogue of tutorial scene `build_index` (3 or 4) on `canvas`.
void build_tutorial_dialogue(engine::Scene& scene, engine::Transform& canvas, int build_index);

// The lobby's loot book: the button that opens it and the book itself.
void build_lobby_loot_book(engine::Scene& scene, engine::Transform& canvas);

// Names the battle scenes give the quests' objects.
inline constexpr std::string_view kNpcManagerObject = "NPCManager";
inline constexpr std::string_view kTalkButtonObject = "TalkButton";
inline constexpr std::string_view kQuestWindowObject = "QuestWindow";
inline constexpr std::string_view kQuestResultObject = "QuestResult";
inline constexpr std::string_view kRewardPopupObject = "RewardPopup";
// "NpcSpot0" ... "NpcSpot10".
std::string npc_spot_object(int npc);
// The tutorial scenes: the old man, whom a tap starts talking, and the dialogue window with
// its next control and the gift picture.
inline constexpr std::string_view kTutorialTalkObject = "OldMan";
inline constexpr std::string_view kDialogueObject = "Dialogue";
inline constexpr std::string_view kDialogueNextObject = "Next";
inline constexpr std::string_view kGiftObject = "Gift";
// The lobby: the loot book's button, the book, its trophy buttons ("Loot0" ... "Loot18").
inline constexpr std::string_view kLootButtonObject = "LootButton";
inline constexpr std::string_view kLootBookObject = "LootBook";
std::string loot_button_object(int trophy);

}  // namespace scenes
