/*
 * Chooses which scene to load: a battle map from the server index, or a tutorial or lobby scene
 * from the stored step. LobbyRouteLink connects the battle's return route to GoMain, so coming
 * back from a tutorial scene moves on to the next step.
 */
#include "lobby/load_main.hpp"

#include "battle/battle_session_lobby.hpp"
#include "engine/prefs.hpp"
#include "engine/scene.hpp"
#include "record/stored_keys.hpp"

namespace lobby {

int battle_scene_for(std::int32_t svid) {
    if (svid == 2 || svid == 5)
        return kBattleColdScene;
    if (svid == 4)
        return kBattleSmallScene;
    return kBattleScene;
}

void LoadMain::GoMain() {
    // The step lives in the plain store, outside the secure one, and is not flushed here.
    engine::PreferenceStore& store = engine::prefs();
    switch (store.get_int(record::StoredKey::Tuto, 0)) {
        case 0:
            // The next step is stored before the load, so the following call goes on from there: 0
            // becomes 1, then 2, then 3.
            store.set_int(record::StoredKey::Tuto, 1);
            engine::load_scene(kTutorialScene1);
            return;
        case 1:
            store.set_int(record::StoredKey::Tuto, 2);
            engine::load_scene(kTutorialScene2);
            return;
        case 2:
            store.set_int(record::StoredKey::Tuto, kTutorialDone);
            engine::load_scene(kLobbyScene);
            return;
        // Step 3 and values outside 0 to 2 load the lobby without a write.
        default:
            engine::load_scene(kLobbyScene);
            return;
    }
}

void LobbyRouteLink::awake() {
    route_ = battle::lobby_route().connect(*this, [] { LoadMain::GoMain(); });
}

}  // namespace lobby
