#pragma once
// The start routing and the link that sends every return from a battle through it.
//
// The routing advances the tutorial step, the plain preference "Tuto", one step per call: a
// new player is sent to the first tutorial scene, then to the second, then to the lobby,
// and from then on always to the lobby. The start control of the opening scene calls it,
// and so does every return from a battle to the lobby; the scene is loaded directly, without
// the loading screen. Main thread only.

#include <cstdint>

#include "engine/connection.hpp"
#include "engine/object.hpp"

namespace lobby {

// Scenes by build index.
inline constexpr int kStartScene = 0;
inline constexpr int kLobbyScene = 1;
inline constexpr int kBattleScene = 2;
inline constexpr int kTutorialScene1 = 3;
inline constexpr int kTutorialScene2 = 4;
inline constexpr int kBattleSmallScene = 5;
inline constexpr int kBattleColdScene = 6;

// The tutorial step: 0 not begun, 1 and 2 a tutorial scene entered, 3 finished.
inline constexpr std::int32_t kTutorialDone = 3;

// The battle scene of a stored server index: 2 and 5 the cold map, 4 the small map, any
// other value the main map.
int battle_scene_for(std::int32_t svid);

class LoadMain : public engine::Component {
  public:
    // The start routing: reads "Tuto" (plain store, default 0), stores the next step while
    // it is below 3, and loads the scene of the step.
    static void GoMain();
    // The same, for the start control of a scene.
    void GoMain2() { GoMain(); }
};

// Put in every scene that returns to the lobby: while it lives, the battle's returns
// (battle::lobby_route) go through LoadMain::GoMain.
class LobbyRouteLink : public engine::Component {
  public:
    void awake() override;

  private:
    engine::Connection route_;
};

}  // namespace lobby
