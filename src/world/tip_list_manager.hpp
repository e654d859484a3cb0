#pragma once
// The tip panel that walks a new player through the first steps of a match: tip i shows
// picture i and message 264 + i. Game events move it forward, never back; its two buttons
// page back and forth. It removes itself 15 s after the last tip is first shown.

#include <string>
#include <vector>

#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"

namespace world {

class TipListManager : public engine::Component {
  public:
    static engine::Ref<TipListManager> current;

    static constexpr int kFirstTipMessage = 264;
    // Tips with a text of their own (0 to 5); later ones show their picture only.
    static constexpr int kTextTips = 6;
    static constexpr int kLastTextTip = kTextTips - 1;
    static constexpr float kRemoveSeconds = 15.0f;

    engine::Ref<engine::Text> TipText;
    engine::Ref<engine::Image> TipImage;
    int Tipcount = 0;
    // One picture (sprite name) per tip: its length is the number of tips.
    std::vector<std::string> spriteArray;

    void awake() override;

    // Moves forward to `index` (limited to the last tip); nothing when not beyond the tip
    // shown.
    void SetTipIndex(int index);
    void Pre();
    void Next();
    void DisableThis();

    // SetTipIndex on the current panel; nothing when there is none.
    static void set_index(int index);

  private:
    void show_tip(int i);
    int last_tip() const { return static_cast<int>(spriteArray.size()) - 1; }
};

}  // namespace world
