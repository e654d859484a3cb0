#pragma once
// The lobby's loot book: one button per trophy, enabled when it is owned, the share of
// trophies owned, the stat bonuses they give, and for a chosen trophy its picture, name,
// text and stat. It reads the trophy bits once, when it is first shown. Main thread only.

#include <string>
#include <vector>

#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"

namespace items {

class TrophyInfoPrint : public engine::Component {
  public:
    static constexpr int kMsgObtained = 67;
    static constexpr int kMsgAdditional = 68;

    // One picture per trophy, in trophy order (sprite names).
    std::vector<std::string> TrophyIcon;
    engine::Ref<engine::Image> SelectImage;
    engine::Ref<engine::Text> SelectName;
    engine::Ref<engine::Text> SelectContant;
    engine::Ref<engine::Text> AddState;
    engine::Ref<engine::Text> TotalCount;
    // One button per trophy, in trophy order.
    std::vector<engine::Ref<engine::Button>> BtnArray;

    // Enables the buttons of the owned trophies and writes the share and the bonus lines.
    void start() override;
    // A trophy button: its picture (when `TrophyIcon` has one), and for 0 to 18 its name,
    // text and stat line.
    void OnClick(int Index);

    // "<message 67> : <share>%" with two decimals; 0.00% with no buttons.
    static std::string share_text(int owned, int buttons);
    // Message 68, then Strength, Health, Hunger and Cold with the stored trophies' bonuses.
    static std::string bonus_text();
};

}  // namespace items
