#pragma once
// The tutorial dialogue: speaker names and lines shown one per tap, with a one-time gift of
// 9 gold at the seventh line in the dialogue that has a gift picture, and the lobby loaded
// directly after the last line. What it shows is published in `events`. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/connection.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"

namespace items {

struct TutorialEvents {
    // A line appeared: the speaker's name and the line.
    engine::Signal<const std::string&, const std::string&> line;
    // The gift was given: the gold stored now.
    engine::Signal<std::int32_t> gift;
};

class TutoriQuest : public engine::Component {
  public:
    static constexpr int kGiftLine = 7;
    static constexpr std::int32_t kGiftGold = 9;
    static constexpr int kLobbyScene = 1;

    engine::Ref<engine::Object> Winobj;
    engine::Ref<engine::Text> IDText;
    engine::Ref<engine::Text> MsgText;
    // Lines shown so far.
    int TalkCount = 0;
    // Speaker and line message numbers of each line; arrays of unequal length are walked to
    // the shorter one.
    std::vector<int> IDTxtArray;
    std::vector<int> msgTxtArray;
    // The gift picture; only the dialogue that gives gold has one.
    engine::Ref<engine::Object> RewardObj;

    TutorialEvents events;

    // Opens the dialogue and shows its first line.
    void ActiveWindow();
    // The next line; after the last one, the lobby.
    void OnClick();

    int lines() const;

  private:
    // The gift, for a stored gold of exactly 0 or 88 (a first pass through the tutorial),
    // shown only when its guarded write was carried out.
    void give_gift();
};

}  // namespace items
