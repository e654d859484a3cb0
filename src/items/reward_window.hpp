#pragma once
// The reward popup: the picture and name of a trophy just won. Its object stays hidden until
// a trophy is shown; a control of the scene hides it again. Main thread only.

#include <string>
#include <vector>

#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"

namespace items {

class RewardWindow : public engine::Component {
  public:
    engine::Ref<engine::Image> RewardImage;
    engine::Ref<engine::Text> ItemName;
    // One picture per trophy, in trophy order (sprite names).
    std::vector<std::string> rewardSprite;

    // Shows the popup for trophy `index`: its picture when `rewardSprite` has one, its
    // name for 0 to 18 (any other index leaves the name as it was).
    void ActiveReward(int index);
};

}  // namespace items
