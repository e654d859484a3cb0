#pragma once
// The lobby's skin tab: SkinManager browses the character model in each skin with the
// skin's story and the multipliers it shows, wears a skin owned ("Equipskin") and records a
// skin bought ("SkinIndex", the highest owned: skins 0 to it are owned); SkinBuybtn sells the
// next skin in order, one at a time, for silver. The multipliers the character sheet applies
// are the sheet's own; the ones shown here are the page's. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"

namespace lobby {

class SkinBuybtn;

// A skin's page: its price in silver, the Strength, Health, Hunger and Cold multipliers
// shown (percent) and its story message.
struct SkinPage {
    std::int32_t price;
    std::array<int, 4> shown;
    int story;
};
inline constexpr std::size_t kSkinPages = 15;
const std::array<SkinPage, kSkinPages>& skin_pages();

class SkinManager : public engine::Component {
  public:
    static constexpr int kSkinEffectMsg = 46;
    static constexpr int kFirstStatNameMsg = 47;

    engine::Ref<engine::Renderer> skinrender;
    std::vector<std::shared_ptr<engine::Material>> matSkin;
    int Selectnum = 0;
    engine::Ref<engine::Text> StoryText;
    engine::Ref<engine::Text> AbilityText;
    engine::Ref<engine::Object> SelectBtn;
    engine::Ref<SkinBuybtn> Buysc;

    // Shows the worn skin (the tab's opening and the lobby's start).
    void InitSet();
    void on_enable() override { InitSet(); }
    // Puts the worn skin back on the model: a skin only looked at is taken off again.
    void on_disable() override;
    // The next or the previous skin; browsing does not wrap around.
    void OnNext();
    void OnPre();
    // Wears the skin on show, when it is owned.
    void OnSelect();
    // Records the skin on show as bought and redraws the buttons.
    void OnBuyClick();

    int skin_count() const { return static_cast<int>(matSkin.size()); }
    // Whether skin `index` is owned; a "SkinIndex" at or past the number of skins is first
    // reset to 1 with skin 0 worn.
    bool CheckSkin(int index);
    // Shows the wear button for an owned skin, the buy button for the next one in order.
    void CheckBtn(int index);
    // 3000 for any index without a page.
    static std::int32_t indexToPrice(int index);

  private:
    void SetSkin(int index);
    void SetCharInfo(int index);
    void BuySkin(int index);
};

class SkinBuybtn : public engine::Component {
  public:
    static constexpr int kPurchasedMsg = 202;
    static constexpr int kNotEnoughSilverMsg = 203;

    engine::Ref<engine::Text> priceText;
    int selectIndex = 0;
    engine::Ref<engine::AudioSource> audio;
    engine::Ref<SkinManager> skinmanager;

    // Offers skin `index`.
    void OnActiveBuy(int index);
    // Buys the offered skin: only the skin on show, and only the next one in order; its
    // price, the skin worn and the skin owned are stored together in one save.
    void OnBuy();
};

}  // namespace lobby
