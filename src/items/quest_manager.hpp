#pragma once
// The eleven delivery quests of the battle's NPCs and the trophy award. NPC i asks for a
// number of one item; delivering them takes the items from the backpack and wins trophy i,
// after which the NPC only says one of its follow-up lines. A quest is done exactly when its
// trophy is owned, so the state lives in the trophy bits, across battles.
//
// The manager also awards the trophies won otherwise (the ranking panel's point trophies
// through world::trophy_award, the kill trophies from the dispatcher): once per trophy, with
// the reward popup at once. A delivery's popup follows 1.5 s later and shows the trophy of
// the quest delivered, captured at the delivery. A guarded write that is refused (the save
// checksum reset the progress) takes nothing and shows neither thanks nor popup.
//
// What the quests did is published in `events` for the console. Main thread only.

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "engine/connection.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"
#include "items/reward_window.hpp"
#include "world/item_numbers.hpp"

namespace items {

inline constexpr int kQuestCount = 11;

struct QuestRow {
    world::ItemType item;
    std::int64_t count;
    int offer;      // the offer message; the follow-ups are the next `followups` messages
    int followups;  // 2 or 3
    int thanks;
    int complaint;
};

// The quests in NPC order; quest i wins trophy i.
extern const std::array<QuestRow, kQuestCount> kQuests;

constexpr bool is_quest(int index) {
    return index >= 0 && index < kQuestCount;
}

// What the quests did, as it happens.
struct QuestEvents {
    // A trophy was won: its bit is stored (the guarded write was carried out).
    engine::Signal<int> trophy_won;
    // The talk button opened the offer of quest q, with the offer text.
    engine::Signal<int, const std::string&> offered;
    // The talk button found quest q done: the follow-up line shown.
    engine::Signal<int, const std::string&> followed_up;
    // A delivery of quest q: whether it was made, and the line shown.
    engine::Signal<int, bool, const std::string&> delivered;
    // The reward popup opened for trophy i.
    engine::Signal<int> popup;
};

class QuestManager : public engine::Component {
  public:
    static engine::Ref<QuestManager> current;

    static constexpr float kRewardDelay = 1.5f;
    static constexpr const char* kRewardCall = "ActiveReward";

    engine::Ref<engine::Object> QWindow;
    engine::Ref<engine::Object> RWindow;
    engine::Ref<engine::Text> TitleText;
    engine::Ref<engine::Text> ResultText;
    engine::Ref<RewardWindow> rewardWin;
    // The quest of the NPC in talking reach; -1 for none.
    int selectindex = -1;
    engine::Ref<engine::Object> Btn;

    QuestEvents events;

    // Claims `current` (a second instance logs "Not Single QuestManager" and does nothing
    // more) and takes the trophy award of the ranking panel.
    void awake() override;

    // Awards trophy `Index` once, with the popup at once. Nothing for an owned trophy, an
    // index outside 0 to 18 or a refused write.
    void ProphyRewardComplate(int Index);
    // Opens the popup of the earliest delivery still waiting for it; nothing when none
    // waits.
    void ActiveReward();

    // Selects quest `index` and shows the talk button.
    void BtnActive(int index);
    // Selects none and hides the talk button.
    void DisActive();
    // The talk button: the offer of the selected quest, or one of its follow-ups once done.
    // With no quest selected the offer window opens unchanged.
    void OnTextActive();
    // The offer's yes button: delivers the selected quest when the backpack holds its
    // items.
    void OnYesclick();

  private:
    // Shows `line` in the result window.
    void show_result(const std::string& line);
    // For a done quest q (0 to 10): one of its follow-up lines, at random, in the result
    // window; true. False, with nothing shown, while q is open.
    bool show_followup_when_done(int q);

    // Trophies of deliveries whose popup is still to come, earliest first.
    std::deque<int> pending_rewards_;
    engine::Connection award_;
};

}  // namespace items
