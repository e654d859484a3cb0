/*
 * Lets the player browse the skins, wear an owned one and buy the next in order. The browser keeps
 * the skin on show in Selectnum; each step redraws the model and the page, then lets CheckBtn
 * choose between the select button, the buy button and neither. The buy button keeps the index it
 * was opened for, and its purchase goes ahead only if that still matches the browser and the
 * store. Afterwards it has the browser redraw its buttons.
 */
#include "lobby/skin_shop.hpp"

#include <fmt/format.h>

#include "lobby/lobby_frame.hpp"
#include "lobby/shop_purchase.hpp"
#include "record/language_mgr.hpp"
#include "record/save_data_mgr.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"

namespace lobby {

namespace {

using record::LanguageMgr;
using record::SecurityPlayerPrefs;
namespace key = record::StoredKey;

constexpr std::int32_t kPriceWithoutPage = 3000;

// The highest owned index, not a count: skins are sold in order, so one number records them all,
// and the default 0 means that skin 0 is owned from the start.
std::int32_t skin_owned() {
    return SecurityPlayerPrefs::GetInt(key::SkinIndex, 0);
}

}  // namespace

// Indexed by skin number. The four percentages follow the order of the stat name messages, so
// moving one would show it under another stat.
const std::array<SkinPage, kSkinPages>& skin_pages() {
    static constexpr std::array<SkinPage, kSkinPages> pages{{
        {1, {50, 50, 50, 50}, 51},
        {15, {70, 70, 40, 40}, 52},
        {40, {60, 60, 60, 60}, 53},
        {80, {80, 80, 40, 60}, 54},
        {150, {100, 60, 60, 60}, 55},
        {230, {70, 120, 50, 60}, 56},
        {350, {70, 70, 90, 90}, 57},
        {500, {100, 100, 70, 70}, 58},
        {700, {90, 90, 90, 90}, 59},
        {880, {90, 90, 90, 90}, 60},
        {1300, {100, 100, 100, 100}, 61},
        {1600, {100, 100, 110, 110}, 62},
        {2000, {100, 100, 120, 120}, 63},
        {2500, {150, 130, 90, 90}, 64},
        {3000, {110, 110, 130, 130}, 65},
    }};
    return pages;
}

// ---- SkinManager ------------------------------------------------------------------------

void SkinManager::InitSet() {
    Selectnum = SecurityPlayerPrefs::GetInt(key::Equipskin, 0);
    SetSkin(Selectnum);
    CheckBtn(Selectnum);
}

// Browsing changes the model without storing anything, so closing the browser puts the worn skin
// back on it.
void SkinManager::on_disable() {
    if (skinrender.get() != nullptr)
        SetSkin(SecurityPlayerPrefs::GetInt(key::Equipskin, 0));
}

void SkinManager::SetSkin(int index) {
    if (index < 0 || index >= skin_count())
        return;
    if (engine::Renderer* model = skinrender.get())
        model->set_material(matSkin[static_cast<std::size_t>(index)]);
    SetCharInfo(index);
}

void SkinManager::SetCharInfo(int index) {
    // Bounded by the pages, not by the skin count: a skin without a page changes the model and
    // leaves the former texts standing.
    if (index < 0 || static_cast<std::size_t>(index) >= kSkinPages)
        return;
    const SkinPage& page = skin_pages()[static_cast<std::size_t>(index)];
    draw_text(StoryText, fmt::format("TYPE {} : {}", index, LanguageMgr::GetMsg(page.story)));
    std::string ability = LanguageMgr::GetMsg(kSkinEffectMsg) + "\n";
    for (std::size_t i = 0; i < page.shown.size(); ++i) {
        ability += fmt::format(
            "{} {}%", LanguageMgr::GetMsg(kFirstStatNameMsg + static_cast<int>(i)), page.shown[i]);
        if (i + 1 < page.shown.size())
            ability += "\n";
    }
    draw_text(AbilityText, ability);
}

void SkinManager::OnNext() {
    // The browser stops at either end instead of wrapping round. With no skins the bound is -1, so
    // nothing moves.
    if (Selectnum >= skin_count() - 1)
        return;
    ++Selectnum;
    SetSkin(Selectnum);
    CheckBtn(Selectnum);
}

void SkinManager::OnPre() {
    if (Selectnum <= 0)
        return;
    --Selectnum;
    SetSkin(Selectnum);
    CheckBtn(Selectnum);
}

// More than a query: a record that names a skin beyond the last is rewritten here, which can
// change the worn skin too. In the usual case, with 2 as the highest owned of 15, indexes 0 to 2
// pass and 3 does not.
bool SkinManager::CheckSkin(int index) {
    if (skin_count() == 0)
        return false;
    const std::int32_t owned = skin_owned();
    if (owned < skin_count())
        return index >= 0 && index <= owned && index < skin_count();
    // More skins owned than there are: the record is set back to the first two skins.
    if (write_progress({{key::SkinIndex, 1}, {key::Equipskin, 0}}))
        finish_purchase();
    else
        after_refusal();
    // Read again, because the store has changed since `owned` was taken.
    return index >= 0 && index <= skin_owned() && index < skin_count();
}

// Hides both buttons, then shows at most one. With 2 as the highest owned skin, 0 to 2 get the
// select button, 3 gets the buy button and 4 gets neither. CheckSkin comes first, so the buy test
// sees the record after any rewrite.
void SkinManager::CheckBtn(int index) {
    show_object(SelectBtn, false);
    SkinBuybtn* buy = Buysc.get();
    if (buy != nullptr)
        buy->object().set_active(false);
    if (CheckSkin(index)) {
        show_object(SelectBtn, true);
    } else if (buy != nullptr && index >= 0 && index < skin_count() &&
               std::int64_t{index} == std::int64_t{skin_owned()} + 1) {
        buy->OnActiveBuy(index);
    }
}

void SkinManager::OnSelect() {
    if (!CheckSkin(Selectnum))
        return;
    if (!write_progress({{key::Equipskin, Selectnum}})) {
        after_refusal();
        return;
    }
    // Worn without a save of its own: the next save takes it.
    if (record::SaveDataMgr* sheet = record::SaveDataMgr::current.get()) {
        sheet->RefreshDataLoad();
        sheet->TotalStateUpdate();
    }
    report_shop_action(fmt::format("skin {} worn", Selectnum));
}

void SkinManager::OnBuyClick() {
    BuySkin(Selectnum);
}

// Charges nothing: it only redraws the buttons. The money moves in SkinBuybtn::OnBuy, which calls
// here through OnBuyClick once the skin is owned.
void SkinManager::BuySkin(int index) {
    CheckBtn(index);
}

std::int32_t SkinManager::indexToPrice(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= kSkinPages)
        return kPriceWithoutPage;
    return skin_pages()[static_cast<std::size_t>(index)].price;
}

// ---- SkinBuybtn -------------------------------------------------------------------------

void SkinBuybtn::OnActiveBuy(int index) {
    // Kept as the skin on offer; OnBuy charges for this index and checks it against the browser
    // first.
    selectIndex = index;
    object().set_active(true);
    draw_text(priceText, std::to_string(SkinManager::indexToPrice(index)));
}

void SkinBuybtn::OnBuy() {
    SkinManager* browser = skinmanager.get();
    if (browser == nullptr)
        return;
    // The skin charged for, the skin on show and the next skin in order must be one skin.
    const std::int32_t next = skin_owned();
    if (selectIndex != browser->Selectnum || selectIndex < 0 ||
        selectIndex >= browser->skin_count() ||
        std::int64_t{selectIndex} != std::int64_t{next} + 1) {
        browser->CheckBtn(browser->Selectnum);
        report_shop_action(fmt::format("skin {}: not the next skin for sale", selectIndex));
        return;
    }
    const std::int32_t silver = SecurityPlayerPrefs::GetInt(key::Iron, 0);
    const std::int32_t price = SkinManager::indexToPrice(selectIndex);
    if (silver < price) {
        show_message(kNotEnoughSilverMsg);
        report_shop_action(fmt::format("skin {}: {} silver needed", selectIndex, price));
        return;
    }
    // The silver goes first and the ownership last, so a refusal cannot leave an unpaid skin
    // owned. Buying skin 3 with 100 silver costs 80, leaves 20 and makes skin 3 both worn and the
    // highest owned.
    if (!write_progress({{key::Iron, silver - price},
                         {key::Equipskin, selectIndex},
                         {key::SkinIndex, selectIndex}})) {
        after_refusal();
        browser->CheckBtn(browser->Selectnum);
        report_shop_action(fmt::format("skin {}: refused, the progress was reset", selectIndex));
        return;
    }
    finish_purchase();
    // Runs after the ownership is stored, so the bought skin now counts as owned and the select
    // button takes the place of the buy button.
    browser->OnBuyClick();
    show_message(kPurchasedMsg);
    if (engine::AudioSource* sound = audio.get())
        sound->play();
    report_shop_action(fmt::format("skin {} bought for {} silver and worn (silver {})", selectIndex,
                                   price, silver - price));
}

}  // namespace lobby
