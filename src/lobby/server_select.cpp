/*
 * Decides which battle servers a player may pick and records the pick. Enabling the list reads the
 * stored level and bought stats once and sets each button from its entry's rule. A pick reads them
 * afresh and tests the same rule before it stores the index, saves, hides the list and tells the
 * listeners. The buttons therefore show the state at the time of enabling, while the pick goes by
 * the state at the click.
 */
#include "lobby/server_select.hpp"

#include <cstddef>

#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"

namespace lobby {

namespace {

using record::SecurityPlayerPrefs;
namespace key = record::StoredKey;

constexpr std::int32_t kBeginnersLevel = 10;
constexpr std::int32_t kBeginnersBoughtStat = 16;
constexpr std::int32_t kSecondLevel = 6;
constexpr std::int32_t kThirdLevel = 35;
constexpr std::int32_t kFourthLevel = 15;

}  // namespace

bool server_open(int entry, const ServerGateInput& in) {
    // The rules overlap, so several entries are open at once: level 8 with no bought stats opens 0
    // to 3, and level 40 opens 1, 2 and 4.
    switch (entry) {
        case 0:
            return in.level <= kBeginnersLevel && in.bought_str <= kBeginnersBoughtStat &&
                   in.bought_hea <= kBeginnersBoughtStat && in.bought_man <= kBeginnersBoughtStat &&
                   in.bought_luk <= kBeginnersBoughtStat;
        case 1:
            return true;
        case 2:
            return in.level >= kSecondLevel;
        case 3:
            return in.level <= kThirdLevel;
        case 4:
            return in.level >= kFourthLevel;
        default:
            return false;
    }
}

ServerGateInput stored_gate_input() {
    ServerGateInput in;
    in.level = SecurityPlayerPrefs::GetInt(key::LV, 1);
    in.bought_str = SecurityPlayerPrefs::GetInt(key::PSTR, 0);
    in.bought_hea = SecurityPlayerPrefs::GetInt(key::PHEA, 0);
    in.bought_man = SecurityPlayerPrefs::GetInt(key::PMAN, 0);
    in.bought_luk = SecurityPlayerPrefs::GetInt(key::PLUK, 0);
    return in;
}

engine::Signal<int>& Selectserver::chosen() {
    static engine::Signal<int> signal;
    return signal;
}

std::int32_t Selectserver::Chosen() {
    return SecurityPlayerPrefs::GetInt(key::svid, 0);
}

void Selectserver::on_enable() {
    if (engine::Object* list = ServerList.get())
        list->set_active(true);
    const ServerGateInput in = stored_gate_input();
    for (std::size_t i = 0; i < btnarray.size(); ++i) {
        engine::Button* entry = btnarray[i].get();
        if (entry == nullptr)
            continue;
        // Closed first, so an entry whose rule fails, or one past index 4, stays unclickable
        // however the scene set it up.
        entry->set_interactable(false);
        if (server_open(static_cast<int>(i), in))
            entry->set_interactable(true);
    }
}

void Selectserver::OnchangeVal(int index) {
    // The list's buttons are not the only caller: a closed entry is never chosen.
    if (!server_open(index, stored_gate_input()))
        return;
    // Stored before the signal goes out, so a listener that calls Chosen() reads the new index.
    SecurityPlayerPrefs::SetInt(key::svid, index);
    SecurityPlayerPrefs::Save();
    if (engine::Object* list = ServerList.get())
        list->set_active(false);
    chosen().invoke(index);
}

}  // namespace lobby
