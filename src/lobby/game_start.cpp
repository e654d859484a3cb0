/*
 * Switches the lobby's tab panels, sells starting sets for silver and carries both paths into a
 * battle. A purchase is refused while a set waits; otherwise it checks and takes the silver,
 * stores the set number and ends in GameStart, which settles the death penalty before it asks the
 * scene loader for the battle scene. The stored GameItem value links these steps: 0 means that no
 * set waits, and other values block a further set.
 */
#include "lobby/game_start.hpp"

#include "engine/log.hpp"
#include "lobby/load_main.hpp"
#include "lobby/lobby_frame.hpp"
#include "lobby/scene_loader.hpp"
#include "lobby/server_select.hpp"
#include "lobby/skin_shop.hpp"
#include "record/save_data_mgr.hpp"
#include "record/save_data_sc.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"

namespace lobby {

namespace {

using record::SecurityPlayerPrefs;
namespace key = record::StoredKey;

void set_active(const engine::Ref<engine::Object>& object, bool on) {
    if (engine::Object* o = object.get())
        o->set_active(on);
}

}  // namespace

// ---- StartMainCam -----------------------------------------------------------------------

void StartMainCam::start() {
    if (SkinManager* browser = skin.get())
        browser->InitSet();
    // Passing the index already selected takes the toggle branch of SelectMenu, so the lobby opens
    // on panel 0 whatever in-range selectIndex the scene data holds.
    SelectMenu(selectIndex);
}

void StartMainCam::SelectMenu(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= MenuArray.size())
        return;
    // With tab 2 open, pressing 2 gives 0 and pressing 3 gives 3; pressing 0 on the home tab
    // leaves it at 0.
    selectIndex = index == selectIndex ? 0 : index;
    for (const engine::Ref<engine::Object>& panel : MenuArray)
        set_active(panel, false);
    set_active(MenuArray[static_cast<std::size_t>(selectIndex)], true);
}

void StartMainCam::GameStart() {
    for (const engine::Ref<engine::Object>& panel : MenuArray)
        set_active(panel, false);
    set_active(BGM, false);
    set_active(StartSound, true);
    // A flag that was never stored reads as 1, so the penalty applies unless another value is
    // stored.
    if (SecurityPlayerPrefs::GetInt(key::dead, 1) == 1) {
        if (record::SaveDataMgr* sheet = record::SaveDataMgr::current.get()) {
            sheet->StatecClear();
        } else {
            engine::log_error("game start: no character sheet for the death penalty");
        }
    }
    const int scene = battle_scene_for(Selectserver::Chosen());
    if (SceneLoader* loader = SceneLoader::current.get()) {
        loader->OnPlay(scene);
    } else {
        engine::log_error("game start: the lobby has no scene loader");
    }
}

bool StartMainCam::PaidSetPending() {
    return SecurityPlayerPrefs::GetInt(key::GameItem, 0) != 0;
}

bool StartMainCam::RefusePendingSet() {
    if (!PaidSetPending())
        return false;
    show_message(kSetPendingMsg);
    return true;
}

void StartMainCam::BuyItemGameStart(std::int32_t Index) {
    // This check has to come before the write, or the new number would replace a set already
    // waiting.
    if (RefusePendingSet())
        return;
    SecurityPlayerPrefs::SetInt(key::GameItem, Index);
    GameStart();
}

// ---- ItemShopManager --------------------------------------------------------------------

std::int32_t ItemShopManager::GetPriceItemBox(std::int32_t Index) {
    switch (Index) {
        case 1:
            return 15;
        case 2:
            return 30;
        case 3:
            return 100;
        case 4:
            return 160;
        default:
            // OnBuyClick turns such numbers away before it asks for a price, so it does not charge
            // this amount.
            return 10000;
    }
}

void ItemShopManager::OnBuyClick(std::int32_t Index) {
    // Only the four sets the backpack knows are sold.
    if (Index < kFirstSet || Index > kLastSet)
        return;
    StartMainCam* frame = Startmana.get();
    // A missing frame ends the purchase before silver is taken, since the game could not be
    // started afterwards. A waiting set is reported first, even when the silver would not suffice.
    if (frame == nullptr || StartMainCam::RefusePendingSet())
        return;
    const std::int32_t silver = SecurityPlayerPrefs::GetInt(key::Iron, 0);
    const std::int32_t price = GetPriceItemBox(Index);
    if (silver < price) {
        show_message(kNotEnoughSilverMsg);
        return;
    }
    // With 120 silver and set 3 at 100, 20 is stored. The set number is written only after this
    // succeeds, so a failed payment hands out no set.
    if (!record::SaveDataSc::SetInt(key::Iron, silver - price)) {
        // The progress was reset instead: nothing is sold, the counters show what is left.
        refresh_counters();
        return;
    }
    SecurityPlayerPrefs::SetInt(key::GameItem, Index);
    SecurityPlayerPrefs::Save();
    show_message(kPurchasedMsg);
    refresh_counters();
    frame->GameStart();
}

}  // namespace lobby
