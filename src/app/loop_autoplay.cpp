#include "app/loop_autoplay.hpp"

#include <string_view>
#include <vector>

#include "app/autoplay_controls.hpp"
#include "engine/input.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/settings.hpp"
#include "engine/time.hpp"
#include "engine/ui.hpp"
#include "lobby/game_start.hpp"
#include "lobby/lobby_frame.hpp"
#include "lobby/server_select.hpp"
#include "scenes/lobby_rank.hpp"
#include "scenes/quest_scenes.hpp"
#include "scenes/scenes.hpp"

namespace app {

namespace {

// Steps of a lobby visit and of a battle.
enum LobbyStep {
    shopping,
    open_servers,
    choose_server,
    buy_or_start,
    start_without_set,
    departing
};
enum BattleStep { playing, quitting, looking_at_result, leaving };
constexpr int kRankLookSteps = 4;

bool battle_scene(int index) {
    return index == scenes::kBattleScene || index == scenes::kBattleSmallScene ||
           index == scenes::kBattleColdScene;
}

// One look at the weekly rankings per lobby visit: the rank tab, the top list, the list
// around the player, and back to the home tab. A control not on view is passed over.
void look_at_rankings(int& step) {
    constexpr int kRankTab = 4;
    constexpr int kHomeTab = 0;
    switch (step++) {
        case 0:
            press(on_view(scenes::tab_button_object(kRankTab)));
            return;
        case 1:
            press(on_view(scenes::kTopListButtonObject));
            return;
        case 2:
            press(on_view(scenes::kNearListButtonObject));
            return;
        default:
            press(on_view(scenes::tab_button_object(kHomeTab)));
            return;
    }
}

}  // namespace

LoopAutoPlay::LoopAutoPlay(std::uint32_t seed, double battle_seconds, int rounds)
    : rng_(seed), battle_seconds_(battle_seconds), rounds_(rounds) {}

void LoopAutoPlay::after_frame() {
    const engine::Scene& scene = engine::active_scene();
    const double now = engine::time().time_as_double();
    if (scene.id() != scene_id_) {
        // A battle's return may pass through a tutorial scene on its way to the lobby.
        if (battle_scene(scene_index_))
            came_from_battle_ = true;
        scene_id_ = scene.id();
        scene_index_ = scene.build_index();
        entered_ = now;
        next_at_ = now + kLookSeconds;
        step_ = 0;
        shop_.reset(came_from_battle_);
        rank_look_ = 0;
        if (scene_index_ == scenes::kLobbyScene && came_from_battle_) {
            ++rounds_played_;
            came_from_battle_ = false;
        }
    }
    if (now < next_at_)
        return;
    next_at_ = now + kLookSeconds;
    if (scene_index_ == scenes::kStartScene) {
        start_control();
    } else if (scene_index_ == scenes::kTutorialScene1 || scene_index_ == scenes::kTutorialScene2) {
        tutorial();
    } else if (scene_index_ == scenes::kLobbyScene) {
        lobby();
    } else if (battle_scene(scene_index_)) {
        battle();
    }
}

void LoopAutoPlay::start_control() {
    if (step_ == 0 && press(on_view(scenes::kStartButtonObject)))
        step_ = 1;
}

void LoopAutoPlay::tutorial() {
    // The old man first; then one tap on the dialogue's next control per look, until its end
    // loads the lobby.
    if (engine::Object* dialogue = on_view(scenes::kDialogueObject)) {
        press_in(*dialogue, scenes::kDialogueNextObject);
        return;
    }
    press(on_view(scenes::kTutorialTalkObject));
}

void LoopAutoPlay::lobby() {
    // What stands in the way first: the death notice, a message.
    if (engine::Object* notice = on_view(scenes::kDeadWindowObject)) {
        press_in(*notice, scenes::kCloseButtonObject);
        return;
    }
    if (engine::Object* popup = on_view(scenes::kMessagePopupObject)) {
        press_in(*popup, scenes::kCloseButtonObject);
        return;
    }
    if (rank_look_ < kRankLookSteps) {
        look_at_rankings(rank_look_);
        return;
    }
    if (rounds_ > 0 && rounds_played_ >= rounds_) {
        if (engine::Object* quit = on_view(scenes::kLobbyQuitObject)) {
            press_in(*quit, scenes::kYesButtonObject);
        } else {
            engine::input().queue_key_tap(engine::kBackKey);
        }
        return;
    }
    switch (step_) {
        case shopping:
            if (!shop_.step())
                step_ = shop_.departed() ? departing : open_servers;
            return;
        case open_servers:
            if (press(on_view(scenes::kServerButtonObject)))
                step_ = choose_server;
            return;
        case choose_server: {
            std::vector<engine::Object*> open;
            if (const auto* chooser = engine::find_object_of_type<lobby::Selectserver>()) {
                for (const engine::Ref<engine::Button>& entry : chooser->btnarray) {
                    if (engine::Button* b = entry.get(); b != nullptr && b->is_interactable())
                        open.push_back(&b->object());
                }
            }
            if (!open.empty())
                press(open[std::uniform_int_distribution<std::size_t>(0, open.size() - 1)(rng_)]);
            step_ = buy_or_start;
            return;
        }
        case buy_or_start: {
            const std::int64_t silver = counter_shown(false);
            for (std::int32_t set = lobby::ItemShopManager::kLastSet;
                 set >= lobby::ItemShopManager::kFirstSet; --set) {
                if (lobby::ItemShopManager::GetPriceItemBox(set) <= silver &&
                    press(on_view(scenes::starting_set_object(set)))) {
                    // A purchase starts the game; a refused one leaves a message.
                    step_ = start_without_set;
                    return;
                }
            }
            press(on_view(scenes::kGameStartButtonObject));
            step_ = departing;
            return;
        }
        case start_without_set:
            if (on_view(scenes::kLoadingScreenObject) == nullptr)
                press(on_view(scenes::kGameStartButtonObject));
            step_ = departing;
            return;
        default:
            return;
    }
}

void LoopAutoPlay::battle() {
    const double now = engine::time().time_as_double();
    engine::Object* result = on_view(scenes::kResultWindowObject);
    if (result == nullptr)
        result = on_view(scenes::kDieResultObject);
    if (result != nullptr) {
        if (step_ < looking_at_result) {
            step_ = looking_at_result;
            next_at_ = now + kResultSeconds;
        } else if (step_ == looking_at_result && press_in(*result, scenes::kToLobbyButtonObject)) {
            step_ = leaving;
        }
        return;
    }
    if (engine::Object* quit = on_view(scenes::kQuitWindowObject)) {
        press_in(*quit, scenes::kYesButtonObject);
        return;
    }
    if (step_ != playing || now - entered_ < battle_seconds_)
        return;
    // A player who died watches on until the battle time is up, then opens the die
    // screen's result; a living one quits with the back key.
    if (!press(on_view(scenes::kDieResultButtonObject)))
        engine::input().queue_key_tap(engine::kBackKey);
    step_ = quitting;
}

}  // namespace app
