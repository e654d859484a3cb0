/*
 * Fills the reward popup for one trophy number and then shows it; a missing widget or an index out
 * of range skips that part, and the popup still opens.
 */
#include "items/reward_window.hpp"

#include "items/trophy_manager.hpp"

namespace items {

void RewardWindow::ActiveReward(int index) {
    if (engine::Image* image = RewardImage.get();
        image != nullptr && index >= 0 && static_cast<std::size_t>(index) < rewardSprite.size()) {
        image->set_sprite(rewardSprite[static_cast<std::size_t>(index)]);
    }
    if (engine::Text* name = ItemName.get(); name != nullptr && is_trophy(index))
        name->set_text(kTrophies[static_cast<std::size_t>(index)].popup);
    object().set_active(true);
}

}  // namespace items
