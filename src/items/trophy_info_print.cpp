/*
 * Fills the loot book from the stored trophies. start walks the buttons once, enables those whose
 * trophy is owned and counts them for the share line, then writes the bonus lines. OnClick works
 * apart from that pass and changes just the detail widgets of the chosen trophy.
 */
#include "items/trophy_info_print.hpp"

#include <fmt/format.h>

#include "items/trophy_manager.hpp"
#include "record/language_mgr.hpp"
#include "record/security_player_prefs.hpp"
#include "record/state_id.hpp"
#include "record/stored_keys.hpp"

namespace items {

namespace {

using record::LanguageMgr;
using record::StateID;

// Sets the order of the lines in bonus_text; each stat here needs a message number from
// stat_message.
constexpr StateID kBonusOrder[] = {StateID::STR, StateID::HEA, StateID::MAN, StateID::LUK};

}  // namespace

std::string TrophyInfoPrint::share_text(int owned, int buttons) {
    // The casts keep the fraction that integer division would drop: 5 owned of 19 buttons gives
    // 26.32%. The test on buttons avoids dividing by zero.
    const float share =
        buttons > 0 ? static_cast<float>(owned) / static_cast<float>(buttons) * 100.0f : 0.0f;
    return LanguageMgr::GetMsg(kMsgObtained) + fmt::format(" : {0:.2f}%", share);
}

std::string TrophyInfoPrint::bonus_text() {
    const record::Stats bonus = record::trophy_bonus(
        record::SecurityPlayerPrefs::GetInt(record::StoredKey::TrophyPoint, 0));
    std::string text = LanguageMgr::GetMsg(kMsgAdditional) + "\n";
    for (StateID stat : kBonusOrder) {
        text += LanguageMgr::GetMsg(stat_message(stat)) + " +" +
                std::to_string(bonus[record::index(stat)]) + "\n";
    }
    return text;
}

void TrophyInfoPrint::start() {
    int owned = 0;
    for (std::size_t i = 0; i < BtnArray.size(); ++i) {
        // Ownership is asked by position, so BtnArray must follow trophy order. An owned trophy
        // counts even when its button reference is empty, since the share is taken over the
        // array's size.
        const bool on = TrophyManager::CheckData(static_cast<int>(i));
        if (engine::Button* button = BtnArray[i].get())
            button->set_interactable(on);
        if (on)
            ++owned;
    }
    if (engine::Text* total = TotalCount.get())
        total->set_text(share_text(owned, static_cast<int>(BtnArray.size())));
    if (engine::Text* add = AddState.get())
        add->set_text(bonus_text());
}

void TrophyInfoPrint::OnClick(int Index) {
    // The picture is bounded by the icon list and the texts by the trophy table, so a short icon
    // list still lets the name and text change.
    if (engine::Image* image = SelectImage.get();
        image != nullptr && Index >= 0 && static_cast<std::size_t>(Index) < TrophyIcon.size()) {
        image->set_sprite(TrophyIcon[static_cast<std::size_t>(Index)]);
    }
    if (!is_trophy(Index))
        return;
    const TrophyRow& row = kTrophies[static_cast<std::size_t>(Index)];
    if (engine::Text* name = SelectName.get())
        name->set_text(LanguageMgr::GetMsg(row.name));
    if (engine::Text* content = SelectContant.get()) {
        content->set_text(LanguageMgr::GetMsg(row.text) + " \n " +
                          LanguageMgr::GetMsg(trophy_stat_message(Index)) + " +1");
    }
}

}  // namespace items
