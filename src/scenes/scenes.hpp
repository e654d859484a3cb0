#pragma once
// Scene data of the game: one builder per build index, registered with the engine, and the
// named templates and animator controllers the battle scenes use.
//
//   0 "Start"        the opening scene with its start control (the start routing)
//   1 "Lobby"        the lobby: counters, status, windows, tabs, server list, starting sets,
//                    options, the loading screen
//   2 "Battle"       battle map of 800 x 800 (servers 0, 1, 3)
//   3 "Tutorial1"    the first tutorial scene: the old man's dialogue with the gift; its end
//                    loads the lobby (scenes/quest_scenes.hpp)
//   4 "Tutorial2"    the second tutorial scene: the old man's second dialogue, likewise
//   5 "BattleSmall"  battle map of 600 x 400 (server 4)
//   6 "BattleCold"   battle map of 800 x 800 of the two harsh servers (2, 5)
//   7 "EffectDemo"   the effect demonstration scene (scenes/demo_scene.hpp)

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.hpp"
#include "engine/render.hpp"
#include "engine/scene.hpp"
#include "lobby/load_main.hpp"

namespace scenes {

inline constexpr int kStartScene = lobby::kStartScene;
inline constexpr int kLobbyScene = lobby::kLobbyScene;
inline constexpr int kBattleScene = lobby::kBattleScene;
inline constexpr int kTutorialScene1 = lobby::kTutorialScene1;
inline constexpr int kTutorialScene2 = lobby::kTutorialScene2;
inline constexpr int kBattleSmallScene = lobby::kBattleSmallScene;
inline constexpr int kBattleColdScene = lobby::kBattleColdScene;
inline constexpr int kDemoScene = 7;

// Registers every scene builder, template, resource and animator controller. Call again
// after the engine was reset.
void register_all();
// The templates, resources and controllers alone.
void register_battle_templates();

// A step that other parts of the game add to every battle scene, run after the scene's own
// objects are built (inside the same deferred wake).
using BattleSceneStep = std::function<void(engine::Scene& scene, int build_index)>;
void add_battle_scene_step(BattleSceneStep step);
void clear_battle_scene_steps();

// An object of the active scene by name, searched through every root's subtree, inactive
// objects included (placeholders such as "DieImage" start inactive). nullptr when none.
engine::Object* find_scene_object(std::string_view name);

// The map of a battle scene: its extent, the areas without floor (water) and the rocks
// that stand on the floor (colliders not tagged "F").
struct Area {
    float x0, z0, x1, z1;
    bool contains(float x, float z) const { return x >= x0 && x < x1 && z >= z0 && z < z1; }
};
struct MapLayout {
    float width = 0.0f;
    float depth = 0.0f;
    float tile = 50.0f;
    std::vector<Area> water;
    std::vector<Area> rocks;
};
// The layout of battle scene `build_index` (2, 5 or 6); an empty layout for others.
MapLayout map_layout(int build_index);

// The start, lobby and tutorial scenes (called by register_all).
void register_lobby_scenes();

// The captions of the lobby's server list, by entry (message numbers): the region's name,
// the rule that opens it, the kind of game and the region's description.
struct ServerEntry {
    int name;
    int rule;
    int mode;
    int description;
};
const std::array<ServerEntry, 6>& server_entries();

// Names the start, tutorial and lobby scenes give their objects.
inline constexpr std::string_view kCanvasObject = "Canvas";
inline constexpr std::string_view kStartButtonObject = "StartButton";
inline constexpr std::string_view kCloseButtonObject = "Close";
inline constexpr std::string_view kYesButtonObject = "Yes";
inline constexpr std::string_view kDeadWindowObject = "DeadWindow";
inline constexpr std::string_view kRestoreWindowObject = "ResenWindow";
inline constexpr std::string_view kPayButtonObject = "Pay";
inline constexpr std::string_view kLobbyQuitObject = "QuitWindow";
inline constexpr std::string_view kMessagePopupObject = "MessagePopup";
inline constexpr std::string_view kServerButtonObject = "ServerButton";
inline constexpr std::string_view kServerListObject = "ServerList";
inline constexpr std::string_view kGameStartButtonObject = "GameStartButton";
inline constexpr std::string_view kLoadingScreenObject = "LoadingScreen";
inline constexpr std::string_view kNameInputObject = "NameInput";
// "Server0" ... "Server5", "SetButton1" ... "SetButton4", "Tab0" ... "Tab5".
std::string server_entry_object(int entry);
std::string starting_set_object(int set);
std::string tab_button_object(int tab);
// The lobby's audio clips.
inline constexpr std::string_view kLobbyMusicClip = "LobbyMusic";
inline constexpr std::string_view kStartSoundClip = "GameStart";

// Names the battle scenes give their objects.
inline constexpr std::string_view kBattleManagerObject = "BattleManager";
inline constexpr std::string_view kEffectPoolObject = "EffectPool";
inline constexpr std::string_view kCameraObject = "Main Camera";
inline constexpr std::string_view kHudObject = "HUD";
inline constexpr std::string_view kScreensObject = "Screens";
inline constexpr std::string_view kControlsObject = "Controls";
inline constexpr std::string_view kSkillButtonObject = "SkillButton";
inline constexpr std::string_view kAttackButtonObject = "AttackButton";
// The backpack panel on the HUD, its sound, and the icon of an item type (0 to 37).
inline constexpr std::string_view kBackpackObject = "Backpack";
inline constexpr std::string_view kBackpackClip = "backpack";
std::string item_icon_name(int item_type);
// The craft panel on the HUD (its CraftManager), one craft button (the template's root), the
// recipe guide window and its product button of an item type.
inline constexpr std::string_view kCraftPanelObject = "CraftPanel";
inline constexpr std::string_view kCraftButtonObject = "CraftButton";
inline constexpr std::string_view kCraftGuideObject = "RecipeGuide";
std::string craft_guide_button_object(int item_type);
// The match end: the quit window (under the screens' canvas) with its "Yes" and "No", the
// result window, the die screen's button to its own result window, and the result windows'
// two buttons.
inline constexpr std::string_view kQuitWindowObject = "QuitWindow";
inline constexpr std::string_view kNoButtonObject = "No";
inline constexpr std::string_view kResultWindowObject = "ResultWindow";
inline constexpr std::string_view kDieResultObject = "DieResult";
inline constexpr std::string_view kDieResultButtonObject = "ResultButton";
inline constexpr std::string_view kToLobbyButtonObject = "ToLobby";
inline constexpr std::string_view kQuitGameButtonObject = "QuitGame";

// Template names.
inline constexpr std::string_view kPlayerTemplate = "Player";
// World resources and player-built objects by level 1 to 9 (7 bonfire, 8 meat bonfire).
std::string_view object_template_name(int level);
inline constexpr int kObjectLevels = 9;
// Effect pool templates in index order: the damage text, then hit effects 1 to 4.
const std::vector<std::string_view>& effect_template_names();

// What a character wears: weapon models 1 to 10, coat pieces 1 to 4, armour pieces 1 to 14
// and helmets 1 to 5 (all hidden), the body with the plain skin, and the equipment that
// shows them (world::CharactorEquip) with one body material per skin.
void add_character_equipment(engine::Object& character);
// The body materials, one per skin; registered with the templates.
inline constexpr int kSkins = 15;
std::string skin_material_name(int skin);
// Body material `skin`, registered on first use.
std::shared_ptr<engine::Material> skin_material(int skin);

}  // namespace scenes
