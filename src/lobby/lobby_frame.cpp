/*
 * Draws stored player values into the lobby's texts, shows its messages and sells the level
 * restore. The windows hold no copy of silver, gold, level or rank: they read the secure store
 * when they draw, so code that changes a value has to ask for a redraw afterwards. The free
 * functions show_message and refresh_counters reach the current LobbyMsg and LobbyManager, which
 * register themselves in awake, so callers need no reference to either.
 */
#include "lobby/lobby_frame.hpp"

#include <fmt/format.h>

#include "engine/app.hpp"
#include "engine/current.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"
#include "engine/settings.hpp"
#include "player/my_player.hpp"
#include "record/language_mgr.hpp"
#include "record/save_data_sc.hpp"
#include "record/security_player_prefs.hpp"
#include "record/state_id.hpp"
#include "record/stored_keys.hpp"
#include "world/hud_format.hpp"

namespace lobby {

namespace {

using record::LanguageMgr;
using record::SecurityPlayerPrefs;
namespace key = record::StoredKey;

constexpr const char* kBackKey = "Escape";

void set_text(const engine::Ref<engine::Text>& text, std::string_view value) {
    if (engine::Text* t = text.get())
        t->set_text(value);
}

// The address comes from the engine settings under the given name; when it is empty, the name is
// logged and no page opens.
void open_link(std::string_view setting) {
    engine::load_default_settings();
    const std::string url = engine::settings().get_string(setting);
    if (url.empty()) {
        engine::log_error(fmt::format("no link is set ({})", setting));
        return;
    }
    engine::app().open_url(url);
}

}  // namespace

void show_message(int number) {
    if (LobbyMsg* popup = LobbyMsg::current.get())
        popup->OnTextMsg(LanguageMgr::GetMsg(number));
}

void refresh_counters() {
    if (LobbyManager* frame = LobbyManager::current.get())
        frame->RefreshUI();
}

// ---- LobbyManager -----------------------------------------------------------------------

engine::Ref<LobbyManager> LobbyManager::current;

// The signal is a function-local static, so it exists from the first call on, can be connected to
// before a LobbyManager is present, and outlives the individual managers.
engine::Signal<>& LobbyManager::refreshed() {
    static engine::Signal<> signal;
    return signal;
}

void LobbyManager::awake() {
    engine::claim_current(current, this, engine::LogLevel::error, "Not Single LobbyManager");
    RefreshUI();
}

void LobbyManager::start() {
    // A flag never stored reads as 1, the same default that GameStart uses, so the notice and the
    // penalty agree.
    if (engine::Object* notice = DeadWindow.get())
        notice->set_active(SecurityPlayerPrefs::GetInt(key::dead, 1) == 1);
}

void LobbyManager::update() {
    if (!engine::input().get_key_down(kBackKey))
        return;
    // The key just opens the confirmation; quitting is left to ExitGame.
    if (engine::Object* quit = QuitBtn.get())
        quit->set_active(true);
}

void LobbyManager::RefreshUI() {
    set_text(IronText, std::to_string(SecurityPlayerPrefs::GetInt(key::Iron, 0)));
    set_text(GoldText, std::to_string(SecurityPlayerPrefs::GetInt(key::Gold, 0)));
    // Raised after both texts are written, so a listener finds the counters up to date.
    refreshed().invoke();
}

void LobbyManager::ExitGame() {
    engine::app().quit();
}

// ---- LobbyMsg ---------------------------------------------------------------------------

engine::Ref<LobbyMsg> LobbyMsg::current;

engine::Signal<const std::string&>& LobbyMsg::shown() {
    static engine::Signal<const std::string&> signal;
    return signal;
}

void LobbyMsg::awake() {
    engine::claim_current(current, this, engine::LogLevel::error, "Not Single LobbyMsg");
}

void LobbyMsg::OnTextMsg(std::string_view msg) {
    if (engine::Object* popup = Msgbtn.get())
        popup->set_active(true);
    set_text(msgtex, msg);
    // Raised even when the popup object or its text is not set.
    shown().invoke(std::string(msg));
}

void LobbyMsg::GameFailed() {
    invoke("ExitGame", kQuitDelay, [] { engine::app().quit(); });
}

// ---- LobbyStatePrint --------------------------------------------------------------------

void LobbyStatePrint::RankUpdate() {
    const std::int32_t rank = SecurityPlayerPrefs::GetInt(key::MyRank, 0);
    // Rank 0, also the default when none is stored, counts as unregistered. Otherwise a rank of 12
    // is printed as message 4, a space, 12, and message 10 with no space before it.
    if (rank == 0) {
        set_text(RankText, fmt::format("{} {}", LanguageMgr::GetMsg(kRankMsg),
                                       LanguageMgr::GetMsg(kUnregisteredMsg)));
        return;
    }
    set_text(RankText, fmt::format("{} {}{}", LanguageMgr::GetMsg(kRankMsg), rank,
                                   LanguageMgr::GetMsg(kRankSuffixMsg)));
}

void LobbyStatePrint::OnRefresh() {
    RankUpdate();
    const std::int32_t level = SecurityPlayerPrefs::GetInt(key::LV, 1);
    set_text(LevelText, world::level_text(level));
    const std::int32_t need = GetMaxExp(level);
    const std::int32_t exp = SecurityPlayerPrefs::GetInt(key::EXP, 0);
    if (engine::Slider* slider = ExpSlider.get()) {
        // The maximum goes first, so the value is set against the current level's range and not
        // that of a level drawn before.
        slider->set_max_value(static_cast<float>(need));
        slider->set_value(static_cast<float>(exp));
    }
    set_text(ExpText, world::exp_text(static_cast<float>(exp), static_cast<float>(need)));
    set_text(IDText, SecurityPlayerPrefs::GetString(key::ID, "???"));
}

std::int32_t LobbyStatePrint::GetMaxExp(std::int32_t iLevel) {
    return player::MyPlayer::GetMaxExp(iLevel);
}

// ---- ResenWindow ------------------------------------------------------------------------

void ResenWindow::on_enable() {
    const std::int32_t level = SecurityPlayerPrefs::GetInt(key::LV, 1);
    // A missing level reads as 1, so the window also closes when no level has been stored yet.
    if (level <= 1) {
        object().set_active(false);
        return;
    }
    set_text(leveltext, fmt::format("LV.{}-> LV.{}", level, record::penalty_level(level)));
    // The price in gold is the level itself, the same amount that OnClickResen takes.
    set_text(BtnPricetext, std::to_string(level));
}

void ResenWindow::OnClickResen() {
    // The level is read again here, so the price follows the stored value and not the text drawn
    // when the window opened.
    const std::int32_t level = SecurityPlayerPrefs::GetInt(key::LV, 1);
    // A level below 1 would make the price a payment to the player.
    if (level <= 0)
        return;
    const std::int32_t gold = SecurityPlayerPrefs::GetInt(key::Gold, 0);
    // Gold equal to the level is enough: at level 7, 7 gold pays and leaves 0, while 6 is refused.
    if (gold < level) {
        show_message(kNotEnoughGoldMsg);
        return;
    }
    // Payment comes before the flag is cleared, so a failed write does not give the restore for
    // free.
    if (!record::SaveDataSc::SetInt(key::Gold, gold - level)) {
        // The progress was reset: nothing is restored, the counters show what is left.
        refresh_counters();
        return;
    }
    // With the flag at 0, GameStart skips StatecClear and the next start of the lobby hides the
    // death notice.
    SecurityPlayerPrefs::SetInt(key::dead, 0);
    show_message(kRestoredMsg);
    refresh_counters();
    object().set_active(false);
}

// ---- NickSetting, WebPageMove -----------------------------------------------------------

void NickSetting::start() {
    // Filling the field without notification keeps the stored name from being taken for something
    // the player typed.
    if (engine::InputField* field = myInput.get())
        field->set_text_without_notify(SecurityPlayerPrefs::GetString(key::ID, ""));
}

void NickSetting::OnSetNick(std::string_view name) {
    SecurityPlayerPrefs::SetString(key::ID, name);
    SecurityPlayerPrefs::Save();
}

void WebPageMove::GotoTwitterPage() {
    open_link("links.social_first");
}

void WebPageMove::GotoFaceBookPage() {
    open_link("links.social_second");
}

}  // namespace lobby
