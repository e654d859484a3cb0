/*
 * Steps through a dialogue with TalkCount as the index of the next line. ActiveWindow opens the
 * window and uses OnClick for the first line; later taps call OnClick until the lines run out and
 * the lobby loads.
 */
#include "items/tutori_quest.hpp"

#include <algorithm>

#include "engine/scene.hpp"
#include "record/language_mgr.hpp"
#include "record/save_data_sc.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"

namespace items {

int TutoriQuest::lines() const {
    return static_cast<int>(std::min(IDTxtArray.size(), msgTxtArray.size()));
}

void TutoriQuest::ActiveWindow() {
    if (engine::Object* window = Winobj.get())
        window->set_active(true);
    OnClick();
}

void TutoriQuest::OnClick() {
    // A negative count would become a huge index in the cast below.
    if (TalkCount < 0)
        TalkCount = 0;
    // With either array empty, the first call already loads the lobby.
    if (TalkCount >= lines()) {
        engine::load_scene(kLobbyScene);
        return;
    }
    const auto at = static_cast<std::size_t>(TalkCount);
    const std::string speaker = record::LanguageMgr::GetMsg(IDTxtArray[at]);
    const std::string line = record::LanguageMgr::GetMsg(msgTxtArray[at]);
    if (engine::Text* id = IDText.get())
        id->set_text(speaker);
    if (engine::Text* msg = MsgText.get())
        msg->set_text(line);
    ++TalkCount;
    events.line.invoke(speaker, line);
    // TalkCount has already been raised, so 7 here means the line at index 6 was just shown.
    if (RewardObj.get() != nullptr && TalkCount == kGiftLine)
        give_gift();
}

void TutoriQuest::give_gift() {
    const std::int32_t gold = record::SecurityPlayerPrefs::GetInt(record::StoredKey::Gold, 0);
    // A gift turns 0 into 9 or 88 into 97, and neither result passes this test, so repeating the
    // dialogue with that gold gives nothing more.
    if (gold != 0 && gold != 88)
        return;
    if (!record::SaveDataSc::SetInt(record::StoredKey::Gold, gold + kGiftGold))
        return;
    if (engine::Object* picture = RewardObj.get())
        picture->set_active(true);
    events.gift.invoke(gold + kGiftGold);
}

}  // namespace items
