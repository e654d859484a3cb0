#pragma once
// What the headless client shows of the trophies, the NPCs and the tutorial: "[trophy]" when
// one is won and when the reward popup shows it, "[npc]" for what the figures near the player
// say, "[quest]" when an NPC comes into talking reach and for offers, follow-ups and the
// results of deliveries, "[tutorial]" for each line of the dialogue and its gift. It listens
// to the scene's quest and NPC managers and tutorial dialogue; nothing is taken from the
// wire. Main thread only.

#include <memory>

namespace app {

class QuestWatch {
  public:
    QuestWatch();
    ~QuestWatch();
    QuestWatch(const QuestWatch&) = delete;
    QuestWatch& operator=(const QuestWatch&) = delete;

    // After every frame: listens to a new scene's managers, and reports a new quest in reach.
    void after_frame();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace app
