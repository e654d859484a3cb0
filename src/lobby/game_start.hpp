#pragma once
// The lobby's tab frame and game start (StartMainCam) and the starting-set shop
// (ItemShopManager).
//
// A game start hides the lobby's tabs and music, applies the death penalty when the stored
// "dead" flag is set, and loads the battle scene of the stored server through the scene
// loader. A starting set is paid for and stored as "GameItem" in one save, so a set paid for
// reaches the next battle even when the application ends on the way; while a set paid for
// has not been given out (its battle never joined), no other set is sold or given, and the
// next game start departs with it. Main thread only.

#include <cstdint>
#include <vector>

#include "engine/object.hpp"
#include "engine/ref.hpp"

namespace lobby {

class SkinManager;

class StartMainCam : public engine::Component {
  public:
    static constexpr int kSetPendingMsg = 502;
    // The set a completed rewarded video gives.
    static constexpr std::int32_t kVideoSet = 2;

    // Scene data: the tab panels (0 the home tab), the music, the start sound.
    std::vector<engine::Ref<engine::Object>> MenuArray;
    engine::Ref<engine::Object> BGM;
    engine::Ref<engine::Object> StartSound;
    // The skin browser, set to the worn skin when the lobby starts.
    engine::Ref<SkinManager> skin;
    int selectIndex = 0;

    // Sets up the skin browser and opens the home tab.
    void start() override;
    // Opens tab `index`; the open tab pressed again opens the home tab.
    void SelectMenu(int index);
    // Starts a game with the stored starting set.
    void GameStart();
    // Stores set `Index` for the next game and starts it; refused (with a popup, no game
    // start) while a set paid for is still waiting.
    void BuyItemGameStart(std::int32_t Index);
    void AdsGameStart() { BuyItemGameStart(kVideoSet); }

    // A starting set waits for the next game ("GameItem" not 0).
    static bool PaidSetPending();
    // True, after the popup that says so, when a set waits.
    static bool RefusePendingSet();
};

class ItemShopManager : public engine::Component {
  public:
    static constexpr int kPurchasedMsg = 202;
    static constexpr int kNotEnoughSilverMsg = 203;
    static constexpr std::int32_t kFirstSet = 1;
    static constexpr std::int32_t kLastSet = 4;

    engine::Ref<StartMainCam> Startmana;

    // 15, 30, 100 and 160 silver for sets 1 to 4; 10000 for any other number.
    static std::int32_t GetPriceItemBox(std::int32_t Index);
    // Buys set `Index` (1 to 4) and starts the game.
    void OnBuyClick(std::int32_t Index);
};

}  // namespace lobby
