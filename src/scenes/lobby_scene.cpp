// The start scene (0), the lobby (1) and the two tutorial scenes (3, 4).

#include <array>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"
#include "lobby/game_start.hpp"
#include "lobby/load_main.hpp"
#include "lobby/lobby_frame.hpp"
#include "lobby/menus.hpp"
#include "lobby/options.hpp"
#include "lobby/scene_loader.hpp"
#include "lobby/server_select.hpp"
#include "record/language_mgr.hpp"
#include "record/save_data_mgr.hpp"
#include "record/state_id.hpp"
#include "scenes/lobby_rank.hpp"
#include "scenes/lobby_shop.hpp"
#include "scenes/quest_scenes.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_parts.hpp"

namespace scenes {

namespace {

// Captions (message numbers).
constexpr int kGameStartMsg = 0;
constexpr int kSkinMsg = 1;
constexpr int kStatusMsg = 3;
constexpr int kRankMsg = 4;
constexpr int kShopMsg = 5;
constexpr int kEnterIdMsg = 6;
constexpr int kSoundMsg = 7;
constexpr int kSilverMsg = 134;
constexpr int kGoldMsg = 28;
constexpr int kSelectServerMsg = 155;
constexpr int kPurchaseMsg = 161;
constexpr int kDepartMsg = 163;
constexpr int kFirstSetMsg = 164;
constexpr int kFirstSetContentsMsg = 168;
constexpr int kStartsAfterPurchaseMsg = 172;
constexpr int kQuitQuestionMsg = 224;
constexpr int kYesMsg = 225;
constexpr int kNoMsg = 226;
constexpr int kConfirmMsg = 445;
constexpr int kDeathNoticeMsg = 439;
constexpr int kRecoverMsg = 440;

// The tab panels by index.
constexpr std::size_t kHomeTab = 0;
constexpr std::size_t kStatusTab = 1;
constexpr std::size_t kRankTab = 4;
constexpr std::size_t kOptionsTab = 5;

// The two lengths go to register_audio_clip in register_lobby_scenes together with the clip names,
// in seconds.
constexpr float kMusicSeconds = 120.0f;
constexpr float kStartSoundSeconds = 2.0f;

// The start control of a scene: a button that calls the start routing.
engine::Button* build_start_control(engine::Scene& scene, engine::Transform& canvas, int caption) {
    // The routing stands on an object of its own, not under `canvas`. build_start passes its title
    // panel as `canvas`, so the button belongs to the title menu while LoadMain does not.
    auto* routing = scene.create_object("LoadMain")->add_component<lobby::LoadMain>();
    engine::Button* start = add_ui_button(scene, kStartButtonObject, canvas, caption);
    bind_click(*start, *routing, [](lobby::LoadMain& l) { l.GoMain2(); });
    // The button is returned so that the caller can add further click listeners; build_start does
    // so for its title menu.
    return start;
}

// The start, tutorial and lobby builders come through here before they create anything else, so
// the LanguageMgr is the first object in each of those scenes. Captions carry message numbers
// instead of text, so keep it ahead of them. The EventSystem follows, and the canvas comes last
// because its transform is the result.
engine::Transform& build_canvas(engine::Scene& scene) {
    scene.create_object("LanguageMgr")->add_component<record::LanguageMgr>();
    scene.create_object("EventSystem")->add_component<engine::EventSystem>();
    engine::Object* canvas = scene.create_object(kCanvasObject);
    canvas->add_component<engine::Canvas>();
    return canvas->transform();
}

void build_start(engine::Scene& scene) {
    engine::Transform& canvas = build_canvas(scene);
    scene.create_object("StartResolution")->add_component<lobby::StartResolution>();
    engine::Object* title = add_panel(scene, "TitleMenu", canvas);
    // The menu component sits on the title panel itself, and the start button is a child of the
    // same panel.
    auto* menu = title->add_component<lobby::StartMenuActive>();
    engine::Button* start = build_start_control(scene, title->transform(), kGameStartMsg);
    // The title menu goes before the routing loads the next scene.
    start->on_click().add_listener(engine::Ref<lobby::StartMenuActive>(menu),
                                   [menu = engine::Ref<lobby::StartMenuActive>(menu)] {
                                       // The listener holds a Ref and asks it again on each click,
                                       // so a menu that is gone by then is skipped instead of
                                       // being called through a stale pointer.
                                       if (lobby::StartMenuActive* m = menu.get())
                                           m->ActiveBool(true);
                                   });
}

// Both tutorial scenes share this builder and differ only in the build index they hand on. The
// canvas is built while the arguments are evaluated, so it exists before the dialogue is added to
// it.
void build_tutorial(engine::Scene& scene, int build_index) {
    build_tutorial_dialogue(scene, build_canvas(scene), build_index);
}

// A window with a caption and a button that closes it; returns the window.
engine::Object* build_notice(engine::Scene& scene, std::string_view name, engine::Transform& parent,
                             int caption, int close_caption) {
    // The last argument makes the window start hidden; callers decide what shows it.
    engine::Object* window = add_panel(scene, name, parent, false);
    // A negative caption means no fixed text. The test has to include zero, because message 0 is a
    // real caption (kGameStartMsg). The message popup passes -1 and adds a \"Text\" object of its
    // own that LobbyMsg writes to.
    if (caption >= 0)
        add_caption(scene, "Text", window->transform(), caption);
    // The close button only hides the window. Its caption gives the click its meaning: the quit
    // window uses kNoMsg, so answering no is the same as closing, while the notices use
    // kConfirmMsg.
    click_shows(*add_ui_button(scene, kCloseButtonObject, window->transform(), close_caption),
                *window, false);
    return window;
}

// Builds the silver and gold counters and the LobbyManager that fills them, then gives that
// component the two windows it controls. `death_notice` must exist by now, so build_windows runs
// first; the quit window is made here because its yes button needs the LobbyManager.
void build_counters(engine::Scene& scene, engine::Transform& canvas, engine::Object& windows,
                    engine::Object& death_notice) {
    engine::Object* counters = add_panel(scene, "Counters", canvas);
    add_caption(scene, "SilverLabel", counters->transform(), kSilverMsg);
    add_caption(scene, "GoldLabel", counters->transform(), kGoldMsg);
    // The manager has its own object outside the counter panel, so the panel can be hidden without
    // touching the component.
    engine::Object* frame_object = scene.create_object("LobbyManager");
    auto* frame = frame_object->add_component<lobby::LobbyManager>();
    frame->IronText = add_ui_text(scene, "IronText", counters->transform());
    frame->GoldText = add_ui_text(scene, "GoldText", counters->transform());
    frame->DeadWindow = death_notice;
    engine::Object* quit =
        build_notice(scene, kLobbyQuitObject, windows.transform(), kQuitQuestionMsg, kNoMsg);
    // Yes goes straight to ExitGame; this handler does not hide the window itself.
    bind_click(*add_ui_button(scene, kYesButtonObject, quit->transform(), kYesMsg), *frame,
               [](lobby::LobbyManager& f) { f.ExitGame(); });
    // Despite its name, QuitBtn receives the whole quit window, not a button.
    frame->QuitBtn = quit;
}

// The lobby's windows; returns the death notice.
engine::Object* build_windows(engine::Scene& scene, engine::Object& windows) {
    // Everything built here hangs under the shared \"Windows\" panel and starts hidden.
    engine::Transform& parent = windows.transform();
    // The level restore window and the death notice that leads to it.
    engine::Object* restore = add_panel(scene, kRestoreWindowObject, parent, false);
    // ResenWindow sits on the window it serves and gets two texts: the level, and the price that
    // is drawn on the pay button.
    auto* resen = restore->add_component<lobby::ResenWindow>();
    resen->leveltext = add_ui_text(scene, "LevelText", restore->transform());
    // The pay button gets no caption, because the PriceText placed inside it on the next line is
    // its label.
    engine::Button* pay = add_ui_button(scene, kPayButtonObject, restore->transform());
    resen->BtnPricetext = add_ui_text(scene, "PriceText", pay->object().transform());
    bind_click(*pay, *resen, [](lobby::ResenWindow& w) { w.OnClickResen(); });
    click_shows(*add_ui_button(scene, kCloseButtonObject, restore->transform(), kNoMsg), *restore,
                false);

    // The notice comes after the restore window because its recover button needs that window as a
    // target.
    engine::Object* notice =
        build_notice(scene, kDeadWindowObject, parent, kDeathNoticeMsg, kConfirmMsg);
    engine::Button* recover =
        add_ui_button(scene, "RecoverButton", notice->transform(), kRecoverMsg);
    // Two listeners on one button swap the windows: the first shows the restore window, the second
    // hides the notice. The notice's own confirm button only hides it, so the player can decline
    // without seeing the restore window.
    click_shows(*recover, *restore);
    click_shows(*recover, *notice, false);

    // The message popup.
    engine::Object* popup = build_notice(scene, kMessagePopupObject, parent, -1, kConfirmMsg);
    // LobbyMsg is placed on a separate object rather than on the popup. The popup starts hidden,
    // and the component must not be switched off along with it.
    auto* messages = scene.create_object("LobbyMsg")->add_component<lobby::LobbyMsg>();
    messages->msgtex = add_ui_text(scene, "Text", popup->transform());
    // Msgbtn holds the popup window itself, which is what gets shown for a message; the button
    // inside it only closes it.
    messages->Msgbtn = popup;
    // build_lobby passes the notice on to build_counters, where it becomes LobbyManager's
    // DeadWindow.
    return notice;
}

// This panel is a child of the canvas, not of a tab, so it is separate from the Status tab and
// unaffected by tab changes. build_lobby makes it well before the rank session, which relies on
// it.
void build_status_panel(engine::Scene& scene, engine::Transform& canvas) {
    engine::Object* o = add_panel(scene, "StatePanel", canvas);
    auto* panel = o->add_component<lobby::LobbyStatePrint>();
    panel->LevelText = add_ui_text(scene, "LevelText", o->transform());
    panel->RankText = add_ui_text(scene, "RankText", o->transform());
    panel->ExpText = add_ui_text(scene, "ExpText", o->transform());
    panel->IDText = add_ui_text(scene, "IDText", o->transform());
    panel->ExpSlider = add_ui_slider(scene, "ExpSlider", o->transform());
}

// The server list, opened by `opener`; the sets' menu `sets` stands aside while it is open.
void build_server_list(engine::Scene& scene, engine::Transform& canvas, engine::Button& opener,
                       lobby::StartMenuActive& sets) {
    // The list hangs under the canvas rather than the home tab, and it starts hidden until
    // `opener` is clicked.
    engine::Object* list = add_panel(scene, kServerListObject, canvas, false);
    add_caption(scene, "Title", list->transform(), kSelectServerMsg);
    auto* chooser = list->add_component<lobby::Selectserver>();
    // The chooser sits on the list and also keeps a reference to it, so that it can reach the
    // window it belongs to.
    chooser->ServerList = list;
    // The position in server_entries() is used three times: in the object's name, as the value
    // given to OnchangeVal and as the place in btnarray. Entry 2, for example, is \"Server2\",
    // reports 2 and is btnarray[2]. Reordering the table therefore changes which server a button
    // selects.
    for (std::size_t i = 0; i < server_entries().size(); ++i) {
        const ServerEntry& e = server_entries()[i];
        engine::Button* entry =
            add_ui_button(scene, server_entry_object(static_cast<int>(i)), list->transform());
        engine::Transform& t = entry->object().transform();
        add_caption(scene, "Name", t, e.name);
        add_caption(scene, "Rule", t, e.rule);
        add_caption(scene, "Mode", t, e.mode);
        add_caption(scene, "Description", t, e.description);
        // The index is captured by value because the click comes long after the loop variable is
        // gone.
        bind_click(*entry, *chooser,
                   [index = static_cast<int>(i)](lobby::Selectserver& s) { s.OnchangeVal(index); });
        // Choosing a server undoes what the opener did: the opener calls ActiveBool(true) on the
        // sets' menu and each entry calls ActiveBool(false). Keep the two calls paired, or the
        // starting sets stay out of the way after a choice.
        bind_click(*entry, sets, [](lobby::StartMenuActive& m) { m.ActiveBool(false); });
        chooser->btnarray.emplace_back(entry);
    }
    click_shows(opener, *list);
    bind_click(opener, sets, [](lobby::StartMenuActive& m) { m.ActiveBool(true); });
}

// The home tab: the server choice, the four starting sets and the start without one.
void build_home(engine::Scene& scene, engine::Object& home, engine::Transform& canvas,
                lobby::StartMainCam& frame) {
    engine::Transform& t = home.transform();
    // The button is made first and wired later: build_server_list needs both this opener and the
    // sets' menu, which is created a few lines further down.
    engine::Button* servers = add_ui_button(scene, kServerButtonObject, t, kSelectServerMsg);
    // This button starts the game directly through the frame, without going through the item shop.
    bind_click(*add_ui_button(scene, kGameStartButtonObject, t, kDepartMsg), frame,
               [](lobby::StartMainCam& f) { f.GameStart(); });

    // One panel carries two components: StartMenuActive, which moves the sets aside for the server
    // list, and ItemShopManager, which sells them.
    engine::Object* shop_object = add_panel(scene, "ItemShop", t);
    build_server_list(scene, canvas, *servers,
                      *shop_object->add_component<lobby::StartMenuActive>());
    add_caption(scene, "Title", shop_object->transform(), kPurchaseMsg);
    add_caption(scene, "Note", shop_object->transform(), kStartsAfterPurchaseMsg);
    auto* shop = shop_object->add_component<lobby::ItemShopManager>();
    // The shop needs the tab frame because a purchase leads on to the game start, as the note on
    // the panel tells the player.
    shop->Startmana = &frame;
    // Both bounds are inclusive and sets count from 1, which is why 1 is subtracted from the
    // message numbers. Set 1 takes name 164 and contents 168; set 4 takes 167 and 171. The two
    // ranges touch, and 172 is already another caption, so a fifth set would need new numbers.
    for (std::int32_t set = lobby::ItemShopManager::kFirstSet;
         set <= lobby::ItemShopManager::kLastSet; ++set) {
        engine::Button* b = add_ui_button(scene, starting_set_object(set), shop_object->transform(),
                                          kFirstSetMsg + set - 1);
        add_caption(scene, "Contents", b->object().transform(), kFirstSetContentsMsg + set - 1);
        // The price is written once while the scene is built, from the same static price function
        // that the shop offers, so it needs no later refresh here.
        add_ui_text(scene, "Price", b->object().transform())
            ->set_text(std::to_string(lobby::ItemShopManager::GetPriceItemBox(set)));
        bind_click(*b, *shop, [set](lobby::ItemShopManager& s) { s.OnBuyClick(set); });
    }
}

// The options tab: sound, resolution, name and the two social pages. The switches' own
// components stand outside the tab, so that the stored choices hold from the lobby's start
// whether or not the tab is ever opened.
void build_options(engine::Scene& scene, engine::Object& panel) {
    engine::Transform& t = panel.transform();
    engine::Object* switches = scene.create_object("Options");
    add_caption(scene, "SoundLabel", t, kSoundMsg);
    // The sound and graphics components share the \"Options\" object, while their toggles are
    // drawn in the tab. Each component gets its toggle before the listener is attached, so a
    // change never reaches a component without its control.
    auto* sound = switches->add_component<lobby::SoundOnOff>();
    engine::Toggle* sound_toggle = add_ui_toggle(scene, "SoundToggle", t);
    sound->soundtoggle = sound_toggle;
    sound_toggle->on_value_changed().add_listener(
        engine::Ref<lobby::SoundOnOff>(sound),
        [s = engine::Ref<lobby::SoundOnOff>(sound)](bool on) {
            // The same pattern is used by all listeners of this tab: the Ref is resolved at the
            // time of the event, and a component that no longer exists is skipped.
            if (lobby::SoundOnOff* c = s.get())
                c->SetOnoffSound(on);
        });

    auto* graphics = switches->add_component<lobby::GrapicOptionWindow>();
    engine::Toggle* hd_toggle = add_ui_toggle(scene, "HDToggle", t);
    graphics->btn = hd_toggle;
    hd_toggle->on_value_changed().add_listener(
        engine::Ref<lobby::GrapicOptionWindow>(graphics),
        [g = engine::Ref<lobby::GrapicOptionWindow>(graphics)](bool on) {
            if (lobby::GrapicOptionWindow* c = g.get())
                c->ScreenSetting(on);
        });

    add_caption(scene, "NameLabel", t, kEnterIdMsg);
    // Unlike the switches, the name and web page components live on the tab panel itself, since
    // only controls inside the tab use them.
    auto* nick = panel.add_component<lobby::NickSetting>();
    engine::InputField* input = add_ui_input(scene, kNameInputObject, t);
    nick->myInput = input;
    // The name is handed over when editing ends, not at every character, so OnSetNick sees the
    // finished text.
    input->on_end_edit().add_listener(
        engine::Ref<lobby::NickSetting>(nick),
        [n = engine::Ref<lobby::NickSetting>(nick)](const std::string& name) {
            if (lobby::NickSetting* c = n.get())
                c->OnSetNick(name);
        });

    auto* pages = panel.add_component<lobby::WebPageMove>();
    // The web page component takes no argument for the target; each button is tied to its own
    // method.
    bind_click(*add_ui_button(scene, "SocialFirst", t), *pages,
               [](lobby::WebPageMove& p) { p.GotoTwitterPage(); });
    bind_click(*add_ui_button(scene, "SocialSecond", t), *pages,
               [](lobby::WebPageMove& p) { p.GotoFaceBookPage(); });
}

// The rank tab's own-rank card; its contents come with the rank service.
void build_rank(engine::Scene& scene, engine::Object& panel) {
    engine::Transform& t = panel.transform();
    // MyRankInfo sits on the tab panel and only receives its empty display objects here.
    // build_lobby_rank runs right after this and adds to the same panel.
    auto* info = panel.add_component<lobby::MyRankInfo>();
    info->Name = add_ui_text(scene, "Name", t);
    info->SDW = add_ui_text(scene, "SDW", t);
    info->MSG = add_ui_text(scene, "MSG", t);
    info->Mmr = add_ui_text(scene, "Mmr", t);
    info->LogoImage = scene.create_object("Logo", &t)->add_component<engine::Image>();
    panel.add_component<lobby::Mapconnect>();
}

void build_loading(engine::Scene& scene, engine::Transform& canvas) {
    // The loading screen starts hidden, and the loader that controls it is kept on a separate
    // object, so hiding the screen does not switch the loader off.
    engine::Object* screen = add_panel(scene, kLoadingScreenObject, canvas, false);
    auto* loader = scene.create_object("SceneLoader")->add_component<lobby::SceneLoader>();
    loader->ActiveObj = screen;
    loader->loadingText = add_ui_text(scene, "LoadingText", screen->transform());
    loader->loadingSlider = add_ui_slider(scene, "LoadingSlider", screen->transform());
    loader->loadingTipText = add_ui_text(scene, "TipText", screen->transform());
}

engine::Object* build_sound(engine::Scene& scene, std::string_view name, std::string_view clip,
                            bool loop, bool active) {
    engine::Object* o = scene.create_object(name);
    // The active state is set before the source is added, so the source of a sound that starts
    // switched off is never attached to an active object.
    o->set_active(active);
    auto* source = o->add_component<engine::AudioSource>();
    source->set_clip(clip);
    source->loop = loop;
    return o;
}

// Puts the lobby together. The order matters: the windows come before the counters that refer to
// the death notice, the frame before the tabs, and all tab panels before the builders that fill
// them, since those look their panel up in frame->MenuArray.
void build_lobby(engine::Scene& scene) {
    engine::Transform& canvas = build_canvas(scene);
    // The start-up size holds again after a battle.
    scene.create_object("StartResolution")->add_component<lobby::StartResolution>();
    // MainMenu is the Canvas component that build_canvas has already added to this object; without
    // it get_component would have nothing to find.
    canvas.object().add_component<lobby::MainMenuActive>()->MainMenu =
        canvas.object().get_component<engine::Canvas>();

    // The character sheet: the death penalty of a game start is its operation.
    engine::Object* sheet_object = scene.create_object("SaveDataMgr");
    // The sheet is created early, but its texts are attached only after the Status panel exists,
    // further down.
    auto* sheet = sheet_object->add_component<record::SaveDataMgr>();

    engine::Object* windows = add_panel(scene, "Windows", canvas);
    engine::Object* notice = build_windows(scene, *windows);
    build_counters(scene, canvas, *windows, *notice);
    build_status_panel(scene, canvas);

    auto* frame = scene.create_object("StartMainCam")->add_component<lobby::StartMainCam>();
    // The music loops on an active object. The start sound plays once and its object begins
    // inactive, left for the frame to switch on.
    frame->BGM = build_sound(scene, "BGM", kLobbyMusicClip, true, true);
    frame->StartSound = build_sound(scene, "StartSound", kStartSoundClip, false, false);

    // The tab panels and their buttons.
    engine::Object* tabs = add_panel(scene, "Tabs", canvas);
    // The position in this array is the tab's index everywhere: kHomeTab, kStatusTab, kRankTab and
    // kOptionsTab must match it, as must the indices used by the shop builder. Inserting a tab in
    // the middle shifts all those after it.
    const std::array<std::pair<const char*, int>, 6> panels{{{"Home", kGameStartMsg},
                                                             {"Status", kStatusMsg},
                                                             {"Skin", kSkinMsg},
                                                             {"Shop", kShopMsg},
                                                             {"Rank", kRankMsg},
                                                             {"Options", kSoundMsg}}};
    for (std::size_t i = 0; i < panels.size(); ++i) {
        // Every panel starts hidden, including Home; showing one is up to SelectMenu.
        engine::Object* panel = add_panel(scene, panels[i].first, canvas, false);
        // Panels are appended in loop order, so MenuArray[i] belongs to button i. The Rank button,
        // for example, is \"Tab4\", calls SelectMenu(4) and stands for MenuArray[4].
        frame->MenuArray.emplace_back(panel);
        bind_click(*add_ui_button(scene, tab_button_object(static_cast<int>(i)), tabs->transform(),
                                  panels[i].second),
                   *frame,
                   [index = static_cast<int>(i)](lobby::StartMainCam& f) { f.SelectMenu(index); });
    }
    build_home(scene, *frame->MenuArray[kHomeTab].get(), canvas, *frame);
    // The shop builder fills the Status, Skin and Shop panels and also sets frame->skin.
    build_lobby_shop(scene, canvas, *frame);
    engine::Transform& status = frame->MenuArray[kStatusTab].get()->transform();
    // StateText is filled in the order of kStatNames, so a text's position is the position of its
    // stat.
    for (std::string_view stat : record::kStatNames)
        sheet->StateText.emplace_back(add_ui_text(scene, stat, status));
    sheet->PointText = add_ui_text(scene, "Point", status);
    build_rank(scene, *frame->MenuArray[kRankTab].get());
    build_lobby_rank(scene, *frame->MenuArray[kRankTab].get());
    build_options(scene, *frame->MenuArray[kOptionsTab].get());
    build_loading(scene, canvas);
    build_lobby_loot_book(scene, canvas);
}

}  // namespace

// The table is a function-local static, so it is built on first use and the returned reference
// stays valid for the rest of the program. The values are message numbers, not texts. The third
// one is 156 for entries 0 to 4 and 157 for entry 5.
const std::array<ServerEntry, 6>& server_entries() {
    static const std::array<ServerEntry, 6> entries{{
        {143, 144, 156, 145},
        {149, 150, 156, 151},
        {498, 500, 156, 499},
        {147, 146, 156, 148},
        {152, 153, 156, 154},
        {158, 501, 157, 159},
    }};
    return entries;
}

// These name functions are used when the objects are created, so other code can find them by the
// same names. Server entries count from 0.
std::string server_entry_object(int entry) {
    return "Server" + std::to_string(entry);
}

// Sets count from 1, so the first button is \"SetButton1\".
std::string starting_set_object(int set) {
    return "SetButton" + std::to_string(set);
}

std::string tab_button_object(int tab) {
    return "Tab" + std::to_string(tab);
}

// Registers the clips with their lengths before the scenes whose builders refer to them. No scene
// is built here; the builders are only stored under their build index. The tutorial lambdas are
// needed because build_tutorial takes the index as a second argument.
void register_lobby_scenes() {
    engine::register_audio_clip(kLobbyMusicClip, kMusicSeconds);
    engine::register_audio_clip(kStartSoundClip, kStartSoundSeconds);
    engine::register_scene(kStartScene, "Start", &build_start);
    engine::register_scene(kLobbyScene, "Lobby", &build_lobby);
    engine::register_scene(kTutorialScene1, "Tutorial1",
                           [](engine::Scene& s) { build_tutorial(s, kTutorialScene1); });
    engine::register_scene(kTutorialScene2, "Tutorial2",
                           [](engine::Scene& s) { build_tutorial(s, kTutorialScene2); });
}

}  // namespace scenes
