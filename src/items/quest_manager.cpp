/*
 * Runs an NPC delivery from the talk button to the reward popup. BtnActive stores the selected
 * quest, OnTextActive opens its offer, and OnYesclick checks the backpack, stores the trophy,
 * takes the items and queues the popup that ActiveReward opens later. Trophies announced through
 * world::trophy_award reach ProphyRewardComplate, which uses the same trophy bits and popup but
 * skips the queue. Both winning paths store the trophy before they announce it. A widget that is
 * not there skips its own step and the rest goes on.
 */
#include "items/quest_manager.hpp"

#include "engine/current.hpp"
#include "engine/log.hpp"
#include "engine/time.hpp"
#include "items/inven_manager.hpp"
#include "items/item_slot.hpp"
#include "items/trophy_manager.hpp"
#include "record/language_mgr.hpp"
#include "world/items.hpp"

namespace items {

engine::Ref<QuestManager> QuestManager::current;

using world::ItemType;

// A row's position is both its quest number and its trophy number, so moving a row would tie it to
// another stored trophy. Offer numbers leave room for the follow-ups: quest 0 has offer 270 and
// follow-ups 271 and 272, so quest 1 starts at 273.
const std::array<QuestRow, kQuestCount> kQuests{{
    {ItemType::GOBLIN, 3, 270, 2, 362, 363},
    {ItemType::LEAF, 15, 273, 2, 364, 365},
    {ItemType::STON, 15, 276, 2, 366, 367},
    {ItemType::GOLD, 10, 279, 3, 368, 369},
    {ItemType::ORC, 5, 283, 2, 370, 371},
    {ItemType::RAWMEAT, 5, 286, 3, 372, 373},
    {ItemType::CAMPFIRE, 1, 290, 3, 374, 375},
    {ItemType::OGRE, 5, 294, 3, 376, 377},
    {ItemType::DIAMOND, 20, 298, 3, 378, 379},
    {ItemType::COOKEDMEAT, 20, 302, 3, 380, 381},
    {ItemType::AMETHYST, 30, 306, 3, 382, 383},
}};

namespace {

void show(const engine::Ref<engine::Object>& o, bool shown) {
    if (engine::Object* object = o.get())
        object->set_active(shown);
}

}  // namespace

void QuestManager::awake() {
    // Returning before the connect keeps a second instance from answering the same award.
    if (!engine::claim_current(current, this, engine::LogLevel::error, "Not Single QuestManager"))
        return;
    award_ = world::trophy_award().connect(
        *this, [this](std::int32_t index) { ProphyRewardComplate(index); });
}

void QuestManager::ProphyRewardComplate(int Index) {
    if (!is_trophy(Index) || TrophyManager::CheckData(Index))
        return;
    if (!TrophyManager::SetData(Index))
        return;
    events.trophy_won.invoke(Index);
    if (RewardWindow* popup = rewardWin.get()) {
        popup->ActiveReward(Index);
        events.popup.invoke(Index);
    }
}

void QuestManager::ActiveReward() {
    // The entry leaves the queue before the popup is looked up, so it is used up even when no
    // popup exists.
    if (pending_rewards_.empty())
        return;
    const int trophy = pending_rewards_.front();
    pending_rewards_.pop_front();
    if (RewardWindow* popup = rewardWin.get()) {
        popup->ActiveReward(trophy);
        events.popup.invoke(trophy);
    }
}

void QuestManager::BtnActive(int index) {
    selectindex = index;
    show(Btn, true);
}

void QuestManager::DisActive() {
    selectindex = -1;
    show(Btn, false);
}

bool QuestManager::show_followup_when_done(int q) {
    if (!TrophyManager::CheckData(q))
        return false;
    const QuestRow& quest = kQuests[static_cast<std::size_t>(q)];
    const int draw = engine::random().range_int(0, quest.followups);
    // The + 1 steps over the offer itself: for quest 0, a draw of 0 gives message 271 and a draw
    // of 1 gives 272.
    const std::string line = record::LanguageMgr::GetMsg(quest.offer + draw + 1);
    show_result(line);
    events.followed_up.invoke(q, line);
    return true;
}

void QuestManager::show_result(const std::string& line) {
    if (engine::Text* text = ResultText.get())
        text->set_text(line);
    show(RWindow, true);
}

void QuestManager::OnTextActive() {
    const int q = selectindex;
    if (!is_quest(q)) {
        show(QWindow, true);
        return;
    }
    const QuestRow& quest = kQuests[static_cast<std::size_t>(q)];
    if (show_followup_when_done(q))
        return;
    const std::string offer = record::LanguageMgr::GetMsg(quest.offer);
    if (engine::Text* title = TitleText.get())
        title->set_text(offer);
    show(QWindow, true);
    events.offered.invoke(q, offer);
}

void QuestManager::OnYesclick() {
    const int q = selectindex;
    show(QWindow, false);
    if (!is_quest(q)) {
        show(RWindow, true);
        return;
    }
    // A done quest takes nothing again: the NPC only chats.
    if (show_followup_when_done(q))
        return;
    const QuestRow& quest = kQuests[static_cast<std::size_t>(q)];
    InvenManager* bag = InvenManager::current.get();
    itemSlot* slot = bag != nullptr ? bag->FindItem(quest.item) : nullptr;
    // The count is that of the one slot FindItem returned. Quest 0 needs 3, so a slot holding 2
    // gets complaint 363 and nothing is taken.
    if (slot == nullptr || slot->GetItemCount() < quest.count) {
        const std::string line = record::LanguageMgr::GetMsg(quest.complaint);
        show_result(line);
        events.delivered.invoke(q, false, line);
        return;
    }
    // The trophy first: a refused write (the progress was reset) takes nothing.
    if (!TrophyManager::SetData(q))
        return;
    slot->changeCount(-quest.count);
    events.trophy_won.invoke(q);
    rebuild_craft_list();
    // The trophy number is queued before the delayed call is set up, so ActiveReward does not
    // depend on selectindex, which may have changed by then.
    pending_rewards_.push_back(q);
    invoke(kRewardCall, kRewardDelay, [this] { ActiveReward(); });
    const std::string line = record::LanguageMgr::GetMsg(quest.thanks);
    show_result(line);
    events.delivered.invoke(q, true, line);
}

}  // namespace items
