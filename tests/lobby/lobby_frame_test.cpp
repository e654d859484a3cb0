// The lobby's frame: counters, death notice, quit, the one popup, the status panel, the level
// restore, the name entry and the social pages.

#include <gtest/gtest.h>

#include <optional>

#include "engine/input.hpp"
#include "lobby_fixture.hpp"
#include "player/my_player.hpp"

namespace lobby_test {
namespace {

// The counters draw when the lobby opens and then hold that text. After the store goes from 1234
// to 7 the label still reads 1234 until refresh_counters runs, so code that changes a currency
// must call it as well.
TEST_F(LobbyTest, CountersShowTheStoredCurrenciesAndRedrawOnDemand) {
    progress(key::Iron, 1234);
    progress(key::Gold, 56);
    open_lobby();
    lobby::LobbyManager& f = *lobby::LobbyManager::current;
    EXPECT_EQ(text_of(f.IronText), "1234");
    EXPECT_EQ(text_of(f.GoldText), "56");
    progress(key::Iron, 7);
    EXPECT_EQ(text_of(f.IronText), "1234") << "counters keep what they drew";
    lobby::refresh_counters();
    EXPECT_EQ(text_of(f.IronText), "7");
}

TEST_F(LobbyTest, TheDeathNoticeShowsWhileTheDeadFlagIsSet) {
    // An absent flag counts as dead, so a new store shows the notice. The 3 shows that the test is
    // for exactly 1, not for any value other than zero.
    const std::pair<std::optional<std::int32_t>, bool> cases[] = {
        {std::nullopt, true}, {1, true}, {0, false}, {3, false}};
    for (const auto& [dead, shown] : cases) {
        SCOPED_TRACE(dead ? std::to_string(*dead) : std::string("absent"));
        // SetUp ran once for the whole test, so each case needs its own empty store; otherwise the
        // flag and the open lobby of the case before would carry over.
        fresh_engine();
        if (dead)
            SecurityPlayerPrefs::SetInt(key::dead, *dead);
        open_lobby();
        EXPECT_EQ(object_named(scenes::kDeadWindowObject).active_self(), shown);
    }
}

TEST_F(LobbyTest, TheBackKeyAsksBeforeQuitting) {
    open_lobby();
    engine::Object& quit = object_named(scenes::kLobbyQuitObject);
    EXPECT_FALSE(quit.active_self());
    // The tap is only queued here; the frame stepped next delivers it.
    engine::input().queue_key_tap("Escape");
    engine::testing::step_frames(1);
    EXPECT_TRUE(quit.active_self());
    EXPECT_FALSE(engine::app().quit_requested());
    // The yes button is looked up below the quit window, so a button of the same name in another
    // window cannot be pressed by mistake.
    press_in(scenes::kLobbyQuitObject, scenes::kYesButtonObject);
    EXPECT_TRUE(engine::app().quit_requested());
}

TEST_F(LobbyTest, OnePopupWhoseTextALaterMessageReplaces) {
    open_lobby();
    std::vector<std::string> heard;
    const engine::Connection c =
        lobby::LobbyMsg::shown().connect([&](const std::string& t) { heard.push_back(t); });
    lobby::show_message(203);
    EXPECT_EQ(popup(), msg(203));
    lobby::show_message(202);
    EXPECT_EQ(popup(), msg(202));
    // The signal fires for both messages, although the second replaced the first while the popup
    // was still open.
    EXPECT_EQ(heard, (std::vector<std::string>{msg(203), msg(202)}));
    press_in(scenes::kMessagePopupObject, scenes::kCloseButtonObject);
    // popup() returns empty text when the window is inactive, so this checks the closing and not a
    // blank message.
    EXPECT_EQ(popup(), "");
}

// Counted from the first call, the checks fall at 1.9 s and 2.05 s, with the second call at 1.0 s.
// Had that call restarted the wait, the quit would come at 3.0 s and the last check would fail.
TEST_F(LobbyTest, AFailedGameQuitsTwoSecondsAfterTheFirstCall) {
    open_lobby();
    lobby::LobbyMsg& m = *lobby::LobbyMsg::current;
    m.GameFailed();
    engine::testing::step_seconds(1.0f, 0.05f);
    m.GameFailed();
    engine::testing::step_seconds(0.9f, 0.05f);
    EXPECT_FALSE(engine::app().quit_requested());
    engine::testing::step_seconds(0.15f, 0.05f);
    EXPECT_TRUE(engine::app().quit_requested());
}

TEST_F(LobbyTest, TheStatusPanelShowsLevelExperienceRankAndName) {
    struct Case {
        std::int32_t rank;
        std::string line;
    };
    const Case ranks[] = {{0, "Rank Unregistered"}, {1, "Rank 1"}, {12, "Rank 12"}};
    for (const Case& c : ranks) {
        fresh_engine();
        SecurityPlayerPrefs::SetInt(key::MyRank, c.rank);
        open_lobby();
        const auto* panel = engine::find_object_of_type<lobby::LobbyStatePrint>();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(text_of(panel->RankText), c.line);
        EXPECT_EQ(text_of(panel->IDText), "???");
        EXPECT_EQ(text_of(panel->LevelText), "LV.1");
        EXPECT_EQ(text_of(panel->ExpText), "EXP 0.00%");
    }

    progress(key::LV, 7);
    // Experience equal to the maximum of level 7 is the upper edge: the slider's value meets its
    // maximum and the text reads 100.00%, while the level stays 7.
    const std::int32_t need = player::MyPlayer::GetMaxExp(7);
    progress(key::EXP, need);
    SecurityPlayerPrefs::SetString(key::ID, "Mira");
    auto* panel = engine::find_object_of_type<lobby::LobbyStatePrint>();
    // The lobby of the last case is still open, so the new values reach the labels through this
    // call.
    panel->OnRefresh();
    EXPECT_EQ(text_of(panel->LevelText), "LV.7");
    EXPECT_EQ(text_of(panel->IDText), "Mira");
    EXPECT_FLOAT_EQ(panel->ExpSlider.get()->max_value(), static_cast<float>(need));
    EXPECT_FLOAT_EQ(panel->ExpSlider.get()->value(), static_cast<float>(need));
    EXPECT_EQ(text_of(panel->ExpText), "EXP 100.00%");

    // The lobby's curve is the battle's, below level 1 too.
    for (std::int32_t level = -2; level <= 40; ++level)
        EXPECT_EQ(lobby::LobbyStatePrint::GetMaxExp(level), player::MyPlayer::GetMaxExp(level));
}

TEST_F(LobbyTest, TheRestoreWindowPreviewsTheLevelThePenaltyWouldLeave) {
    // The expected levels equal nine tenths of the level, with halves rounded to the even number:
    // 25 gives 22.5 and so 22, 15 gives 13.5 and so 14. Levels 2, 3 and 4 round back to themselves
    // and lose nothing.
    const std::pair<std::int32_t, std::string> cases[] = {
        {5, "LV.5-> LV.4"}, {25, "LV.25-> LV.22"}, {15, "LV.15-> LV.14"}, {2, "LV.2-> LV.2"},
        {3, "LV.3-> LV.3"}, {4, "LV.4-> LV.4"},    {90, "LV.90-> LV.81"}};
    open_lobby();
    engine::Object& window = object_named(scenes::kRestoreWindowObject);
    auto* restore = window.get_component<lobby::ResenWindow>();
    for (const auto& [level, preview] : cases) {
        progress(key::LV, level);
        // The preview is drawn as the window opens, so it is closed first to make every pass a
        // real opening with the level just stored.
        window.set_active(false);
        window.set_active(true);
        EXPECT_EQ(text_of(restore->leveltext), preview);
        EXPECT_EQ(text_of(restore->BtnPricetext), std::to_string(level));
    }
    // Level 1 has nothing to restore: the window closes as it opens.
    progress(key::LV, 1);
    window.set_active(false);
    window.set_active(true);
    EXPECT_FALSE(window.active_self());
}

struct RestoreCase {
    std::int32_t level;
    std::int32_t gold;
    std::int32_t gold_after;
    std::int32_t dead_after;
    int message;  // -1: none
};

TEST_F(LobbyTest, TheRestoreCostsTheLevelInGoldAndClearsTheFlag) {
    // The price is the level itself: at level 12, 12 gold is just enough and leaves 0, while 11 is
    // refused with message 201 and stays untouched.
    const RestoreCase cases[] = {
        {12, 12, 0, 0, 204},
        {12, 11, 11, 1, 201},
        {12, 500, 488, 0, 204},
        // A stored level below 1 would pay the player: refused.
        {0, 50, 50, 1, -1},
        {-3, 50, 50, 1, -1},
    };
    for (const RestoreCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << ", gold " << c.gold);
        fresh_engine();
        progress(key::LV, c.level);
        progress(key::Gold, c.gold);
        open_lobby();
        engine::Object& window = object_named(scenes::kRestoreWindowObject);
        // The handler is called without opening the window, so levels 0 and -3 meet the handler's
        // own check and not one made on opening.
        window.get_component<lobby::ResenWindow>()->OnClickResen();
        EXPECT_EQ(stored(key::Gold, -1), c.gold_after);
        // The default of 1 makes an unwritten flag read as dead, so a restore passes only if it
        // really stored 0.
        EXPECT_EQ(stored(key::dead, 1), c.dead_after);
        EXPECT_EQ(popup(), c.message >= 0 ? msg(c.message) : std::string());
        EXPECT_EQ(text_of(lobby::LobbyManager::current->GoldText), std::to_string(c.gold_after));
    }
}

TEST_F(LobbyTest, ARefusedGoldWriteRestoresNothing) {
    progress(key::LV, 12);
    progress(key::Gold, 40);
    open_lobby();
    press("RecoverButton");
    engine::testing::step_frames(1);
    engine::Object& window = object_named(scenes::kRestoreWindowObject);
    ASSERT_TRUE(window.active_self());
    // The checksum is broken after the window is open, so the payment is the guarded write that
    // gets refused. Any earlier guarded write would use up the refusal and reset the progress.
    break_save_checksum();
    press(scenes::kPayButtonObject);
    EXPECT_EQ(stored(key::dead, 1), 1) << "the penalty still stands";
    // Another message or none would pass here; what must not appear is the one for a completed
    // restore.
    EXPECT_NE(popup(), msg(lobby::ResenWindow::kRestoredMsg));
    EXPECT_TRUE(window.active_self());
}

TEST_F(LobbyTest, TheNameEntryShowsTheStoredNameAndStoresWhatIsTyped) {
    SecurityPlayerPrefs::SetString(key::ID, "Old");
    open_lobby();
    frame().SelectMenu(5);
    engine::testing::step_frames(1);
    engine::InputField* input =
        object_named(scenes::kNameInputObject).get_component<engine::InputField>();
    EXPECT_EQ(input->text(), "Old");
    // Counted after the lobby and the tab are open, so the difference of one belongs to the edit
    // alone.
    const std::size_t saves = engine::prefs().save_count();
    input->activate();
    input->set_text("Nova");
    // Ending the edit is what stores and saves the name.
    input->deactivate();
    EXPECT_EQ(SecurityPlayerPrefs::GetString(key::ID, ""), "Nova");
    EXPECT_EQ(engine::prefs().save_count(), saves + 1);
}

TEST_F(LobbyTest, TheSocialButtonsOpenTheirLinks) {
    engine::settings().set_override("links.social_first", "https://social.example/first");
    engine::settings().set_override("links.social_second", "https://social.example/second");
    open_lobby();
    frame().SelectMenu(5);
    press("SocialFirst");
    press("SocialSecond");
    // Comparing the whole list proves one opening for each press, in the order pressed.
    EXPECT_EQ(engine::journal().texts(engine::JournalKind::url_opened),
              (std::vector<std::string>{"https://social.example/first",
                                        "https://social.example/second"}));
}

TEST_F(LobbyTest, ASecondFrameOrPopupStandsAside) {
    open_lobby();
    lobby::LobbyManager* first = lobby::LobbyManager::current.get();
    lobby::LobbyMsg* first_popup = lobby::LobbyMsg::current.get();
    engine::create_object("Another")->add_component<lobby::LobbyManager>();
    engine::create_object("Another")->add_component<lobby::LobbyMsg>();
    // The newcomers log an error and leave current alone, so code that goes through current keeps
    // reaching the first instance.
    EXPECT_EQ(lobby::LobbyManager::current.get(), first);
    EXPECT_EQ(lobby::LobbyMsg::current.get(), first_popup);
    EXPECT_TRUE(
        engine::journal().contains(engine::JournalKind::log_error, "Not Single LobbyManager"));
    EXPECT_TRUE(engine::journal().contains(engine::JournalKind::log_error, "Not Single LobbyMsg"));
}

}  // namespace
}  // namespace lobby_test
