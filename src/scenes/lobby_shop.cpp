// The lobby's shop: stat points and strengthening, skins, the gold exchange, the one-game
// boosts and the rewarded video.

#include "scenes/lobby_shop.hpp"

#include <memory>

#include "engine/audio.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "engine/video_ad.hpp"
#include "lobby/exchange_shop.hpp"
#include "lobby/shop_upgrades.hpp"
#include "lobby/skin_shop.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_parts.hpp"

namespace scenes {

namespace {

// Name of stat 0; the following stats use consecutive numbers, so row 2 shows message 49.
constexpr int kFirstStatNameMsg = 47;
constexpr int kSkinEffectMsg = 46;
constexpr int kSilverMsg = 134;
constexpr int kGoldMsg = 28;
constexpr int kConfirmMsg = 445;

constexpr std::string_view kClickClip = "ShopClick";
constexpr std::string_view kSuccessClip = "StrengthenSuccess";
constexpr std::string_view kFailedClip = "StrengthenFailed";
constexpr std::string_view kSkinBoughtClip = "SkinBought";

// Adds a silent source for a component to play on demand. play_on_awake is cleared before the clip
// is set, since otherwise the sound could play as soon as the lobby appears.
engine::AudioSource* add_sound(engine::Object& o, std::string_view clip) {
    auto* source = o.add_component<engine::AudioSource>();
    source->play_on_awake = false;
    source->set_clip(clip);
    return source;
}

// A window under `parent` that starts hidden, with a button that closes it.
engine::Object* add_window(engine::Scene& scene, std::string_view name, engine::Transform& parent) {
    engine::Object* window = add_panel(scene, name, parent, false);
    click_shows(*add_ui_button(scene, kCloseButtonObject, window->transform(), kConfirmMsg),
                *window, false);
    return window;
}

// Builds one row per stat. The index i ties together the row, its texts, its button and the value
// passed to OnClickUp, so PointText[i], PriceText[i] and UpBtn[i] all describe the same stat.
void build_stat_points(engine::Scene& scene, engine::Transform& tab) {
    engine::Object* panel = add_panel(scene, "BuyState", tab);
    auto* points = panel->add_component<lobby::BuyStateManager>();
    points->audio = add_sound(*panel, kClickClip);
    for (int i = 0; i < lobby::kUpgradeStats; ++i) {
        engine::Object* row = add_panel(scene, "StatRow" + std::to_string(i), panel->transform());
        add_caption(scene, "Name", row->transform(), kFirstStatNameMsg + i);
        const auto at = static_cast<std::size_t>(i);
        // The child names \"Points\" and \"Price\" repeat in every row, so they are unique only
        // below their \"StatRow\" parent; the buttons carry the index in their own name.
        points->PointText[at] = add_ui_text(scene, "Points", row->transform());
        points->PriceText[at] = add_ui_text(scene, "Price", row->transform());
        engine::Button* up = add_ui_button(scene, stat_up_object(i), row->transform());
        // UpBtn keeps the button's object, not the Button component, which lets the manager show
        // or hide the whole control.
        points->UpBtn[at] = up->object();
        // `i` is copied into the handler because the loop is over when the click arrives.
        bind_click(*up, *points, [i](lobby::BuyStateManager& m) { m.OnClickUp(i); });
    }
}

// Builds the window that reports the outcome of a strengthening and returns its component, which
// build_strengthening stores in upgrade->upWindow.
lobby::WeaponUpEffect* build_result_window(engine::Scene& scene, engine::Transform& parent) {
    engine::Object* window = add_window(scene, kWeaponResultObject, parent);
    auto* result = window->add_component<lobby::WeaponUpEffect>();
    engine::Transform& t = window->transform();
    result->ResultText = add_ui_text(scene, "ResultText", t);
    result->mainTex = add_ui_text(scene, "MainText", t);
    result->preTex = add_ui_text(scene, "PreText", t);
    result->postTex = add_ui_text(scene, "PostText", t);
    result->MainImage = scene.create_object("MainImage", &t)->add_component<engine::Image>();
    // The source starts with the success clip, and both clips are stored beside it so that the
    // component can switch between them by result.
    result->audio = add_sound(*window, kSuccessClip);
    // The lookup goes by name, so the clips must be registered already; build_lobby_shop does that
    // before it calls any builder.
    result->succseseClip = engine::find_audio_clip(kSuccessClip);
    result->FailedClip = engine::find_audio_clip(kFailedClip);
    return result;
}

// Builds three layers: the window with one row per stat, a confirm window inside it, and the
// result window, also inside it. Hiding the outer window therefore hides the other two. It hangs
// under the canvas, while the button that opens it is in the Status tab.
void build_strengthening(engine::Scene& scene, engine::Transform& tab, engine::Transform& canvas) {
    engine::Object* window = add_window(scene, kWeaponWindowObject, canvas);
    auto* upgrade = window->add_component<lobby::WeaponUpgrade>();
    engine::Transform& t = window->transform();
    for (int i = 0; i < lobby::kUpgradeStats; ++i) {
        // The sprite names are pushed in the same loop as the rows, so spriteImage[i] and
        // WeaponArray[i] belong to the same stat. Stat 3 has the sprite \"Upgrade3\" and calls
        // OnClick(3).
        upgrade->spriteImage.push_back("Upgrade" + std::to_string(i));
        engine::Button* b = add_ui_button(scene, weapon_row_object(i), t);
        // WeaponBtn is added to the button's own object and also keeps the button, so a row can
        // update both its texts and its control.
        auto* row = b->object().add_component<lobby::WeaponBtn>();
        row->UpText = add_ui_text(scene, "UpText", b->object().transform());
        row->UpState = add_ui_text(scene, "UpState", b->object().transform());
        row->Upbtn = b;
        bind_click(*b, *upgrade, [i](lobby::WeaponUpgrade& u) { u.OnClick(i); });
        upgrade->WeaponArray.emplace_back(row);
    }
    // Clicking a row calls OnClick, and the start button in this window calls OnUpClick, so
    // choosing a stat and starting the strengthening are two separate clicks.
    engine::Object* confirm = add_window(scene, kWeaponConfirmObject, t);
    engine::Transform& c = confirm->transform();
    // The Pre and Post images, grades and states are paired displays of the step.
    upgrade->PreImage = scene.create_object("PreImage", &c)->add_component<engine::Image>();
    upgrade->PostImage = scene.create_object("PostImage", &c)->add_component<engine::Image>();
    upgrade->PreTextGrade = add_ui_text(scene, "PreGrade", c);
    upgrade->PostTextGrade = add_ui_text(scene, "PostGrade", c);
    upgrade->PreTextState = add_ui_text(scene, "PreState", c);
    upgrade->PostTextState = add_ui_text(scene, "PostState", c);
    add_caption(scene, "SilverLabel", c, kSilverMsg);
    // Here Pre and Post do not form a pair of the same value: PreTextSilver stands beside the
    // silver label and PostTextGold beside the gold label.
    upgrade->PreTextSilver = add_ui_text(scene, "Silver", c);
    add_caption(scene, "GoldLabel", c, kGoldMsg);
    upgrade->PostTextGold = add_ui_text(scene, "Gold", c);
    bind_click(*add_ui_button(scene, kWeaponStartObject, c), *upgrade,
               [](lobby::WeaponUpgrade& u) { u.OnUpClick(); });
    // Two fields differ only in the case of one letter: UpWindow is the confirm window and
    // upWindow is the result component. Mixing them up is easy when editing.
    upgrade->UpWindow = confirm;
    upgrade->upWindow = build_result_window(scene, t);

    engine::Button* opener = add_ui_button(scene, kWeaponLockObject, tab);
    // WeaponLock sits on the opener button itself, next to the click that shows the window.
    opener->object().add_component<lobby::WeaponLock>();
    click_shows(*opener, *window);
}

// Fills the Skin tab with the browser, the model it shows and the wear and buy buttons. The result
// goes into frame.skin, which gives the tab frame access to the browser.
lobby::SkinManager* build_skins(engine::Scene& scene, engine::Object& tab) {
    engine::Transform& t = tab.transform();
    auto* browser = tab.add_component<lobby::SkinManager>();
    // Materials are added in skin order, so matSkin[n] is the material of skin n.
    for (int skin = 0; skin < kSkins; ++skin)
        browser->matSkin.push_back(skin_material(skin));
    auto* model = scene.create_object(kSkinModelObject, &t)->add_component<engine::Renderer>();
    model->kind = engine::RendererKind::skinned_mesh;
    browser->skinrender = model;
    browser->StoryText = add_ui_text(scene, "StoryText", t);
    add_caption(scene, "EffectCaption", t, kSkinEffectMsg);
    browser->AbilityText = add_ui_text(scene, "AbilityText", t);
    bind_click(*add_ui_button(scene, kSkinNextObject, t), *browser,
               [](lobby::SkinManager& s) { s.OnNext(); });
    bind_click(*add_ui_button(scene, kSkinPreviousObject, t), *browser,
               [](lobby::SkinManager& s) { s.OnPre(); });
    engine::Button* wear = add_ui_button(scene, kSkinWearObject, t);
    bind_click(*wear, *browser, [](lobby::SkinManager& s) { s.OnSelect(); });
    // SelectBtn is the wear button's object. Together with Buysc it gives the browser a handle on
    // both actions offered for a skin.
    browser->SelectBtn = wear->object();
    engine::Button* buy = add_ui_button(scene, kSkinBuyObject, t);
    auto* seller = buy->object().add_component<lobby::SkinBuybtn>();
    seller->priceText = add_ui_text(scene, "Price", buy->object().transform());
    seller->audio = add_sound(buy->object(), kSkinBoughtClip);
    // The browser and the seller refer to each other: the seller reaches the browser through
    // skinmanager, and the browser reaches the seller through Buysc below. Both links must be set
    // before the first click.
    seller->skinmanager = browser;
    bind_click(*buy, *seller, [](lobby::SkinBuybtn& b) { b.OnBuy(); });
    browser->Buysc = seller;
    return browser;
}

void build_currency_shop(engine::Scene& scene, engine::Transform& tab, lobby::StartMainCam& frame) {
    engine::Object* exchange = add_panel(scene, "Exchange", tab);
    auto* trans = exchange->add_component<lobby::TransGold>();
    // Both labels and the click handler use the same index into kRates, so what a button shows is
    // the rate it passes to OnTransClick. The gold figure is a number and has to be converted,
    // while `amount` is handed to set_text as it is.
    for (int i = 0; i < lobby::TransGold::kRateCount; ++i) {
        engine::Button* b = add_ui_button(scene, exchange_object(i), exchange->transform());
        add_ui_text(scene, "Gold", b->object().transform())
            ->set_text(std::to_string(lobby::TransGold::kRates[i].gold));
        add_ui_text(scene, "Silver", b->object().transform())
            ->set_text(lobby::TransGold::kRates[i].amount);
        bind_click(*b, *trans, [i](lobby::TransGold& g) { g.OnTransClick(i); });
    }

    engine::Object* boosts = add_panel(scene, "Boosts", tab);
    // One manager serves both boosts: it gets a shared effect text and the objects of the two
    // buttons.
    auto* bonus = boosts->add_component<lobby::BonusGameManager>();
    bonus->EffectText = add_ui_text(scene, "EffectText", boosts->transform());
    engine::Button* exp = add_ui_button(scene, kExpBoostObject, boosts->transform());
    bind_click(*exp, *bonus, [](lobby::BonusGameManager& m) { m.AddExpBuy(); });
    bonus->ExpBtn = exp->object();
    engine::Button* silver = add_ui_button(scene, kSilverBoostObject, boosts->transform());
    bind_click(*silver, *bonus, [](lobby::BonusGameManager& m) { m.AddIronBuy(); });
    bonus->IronBtn = silver->object();

    // The video starts the game through the tab frame on its own object.
    auto* video = frame.object().add_component<lobby::VideoAd>();
    engine::Button* watch = add_ui_button(scene, kVideoButtonObject, tab);
    bind_click(*watch, *video, [](lobby::VideoAd& v) { v.ShowRewardedAd(); });
    video->Btn = watch->object();
    video->Btn2 = add_ui_button(scene, "VideoButton2", tab)->object();
    // The reward window starts hidden inside the Shop tab. Its component is handed to the video
    // through goldWindow, so VideoAd can reach it when there is gold to report.
    engine::Object* reward = add_window(scene, kGoldRewardObject, tab);
    auto* gold = reward->add_component<lobby::GoldRewardWindow>();
    gold->GoldText = add_ui_text(scene, "GoldText", reward->transform());
    video->goldWindow = gold;
}

}  // namespace

// As with the lobby's other name functions, the object is created under this name, so code that
// looks for it should call the function instead of spelling out \"StatUp0\".
std::string stat_up_object(int stat) {
    return "StatUp" + std::to_string(stat);
}

std::string weapon_row_object(int stat) {
    return "WeaponRow" + std::to_string(stat);
}

std::string exchange_object(int rate) {
    return "Exchange" + std::to_string(rate);
}

// Requires frame.MenuArray to hold the tab panels already. The clips are registered first because
// the builders below set them on sources and look two of them up by name.
void build_lobby_shop(engine::Scene& scene, engine::Transform& canvas, lobby::StartMainCam& frame) {
    engine::register_audio_clip(kClickClip, 0.3f);
    engine::register_audio_clip(kSuccessClip, 1.5f);
    engine::register_audio_clip(kFailedClip, 1.5f);
    engine::register_audio_clip(kSkinBoughtClip, 1.0f);
    const auto tab = [&frame](int index) -> engine::Object& {
        // The panel reference is dereferenced without a test, so calling this before the lobby has
        // filled MenuArray would fail here.
        return *frame.MenuArray[static_cast<std::size_t>(index)].get();
    };
    build_stat_points(scene, tab(kStatusTab).transform());
    // The Status tab receives two parts, the stat points and then the button that opens the
    // strengthening window.
    build_strengthening(scene, tab(kStatusTab).transform(), canvas);
    frame.skin = build_skins(scene, tab(kSkinTab));
    build_currency_shop(scene, tab(kShopTab).transform(), frame);
}

}  // namespace scenes
