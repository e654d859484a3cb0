// The console view of the screens around a battle: the lobby's line, its popups and windows,
// the loading screen and the result, as the game's events and texts give them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/screen_watch.hpp"
#include "battle/match_end.hpp"
#include "engine/app.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/settings.hpp"
#include "engine/testing.hpp"
#include "engine/time.hpp"
#include "engine/ui.hpp"
#include "lobby/game_start.hpp"
#include "lobby/lobby_fixture.hpp"
#include "lobby/lobby_frame.hpp"
#include "record/language_mgr.hpp"
#include "scenes/scenes.hpp"

namespace {

// Runs the console view against a real lobby scene: each test drives the engine, lets the watch
// look at the result, then reads back what it printed from the engine's journal. The journal is
// the shared state, and since it keeps earlier lines, tests compare either the whole list for a
// prefix or just its last line.
class ScreenWatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        lobby_test::fresh_engine();
        ASSERT_TRUE(engine::runtime().load_scene_now(scenes::kLobbyScene));
        watch = std::make_unique<app::ScreenWatch>();
    }
    // The watch is a member, so it outlives this reset and is destroyed only with the fixture.
    void TearDown() override { engine::testing::reset_engine(); }

    // The watch is called by hand after every engine step; stepping the engine directly would
    // leave it without its look at that frame.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine::testing::step_frames(1);
            watch->after_frame();
        }
    }
    // Console lines that begin with `prefix`, in order.
    static std::vector<std::string> lines(std::string_view prefix) {
        std::vector<std::string> out;
        for (const std::string& l : engine::journal().texts(engine::JournalKind::console)) {
            // A match is accepted at position 0 only, so a prefix quoted later in a line does not
            // count.
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
        }
        return out;
    }
    static void press(std::string_view name) {
        scenes::find_scene_object(name)->get_component<engine::Button>()->press();
    }

    std::unique_ptr<app::ScreenWatch> watch;
};

TEST_F(ScreenWatchTest, TheLobbyItsWindowsAndTheLoadingScreen) {
    frames(3);
    // Three frames give a single line: an unchanged lobby is not printed again.
    EXPECT_EQ(lines("[lobby]"),
              std::vector<std::string>{"[lobby] silver 0, gold 0, LV.1, EXP 0.00%, Rank "
                                       "Unregistered, server 0 Beginners Sanctuary"});
    EXPECT_EQ(lines("[popup]"),
              std::vector<std::string>{"[popup] When the character dies and play, level will be "
                                       "halved. | Confirm | Recover Level?"});

    lobby::show_message(203);
    press(scenes::kServerButtonObject);
    press(scenes::server_entry_object(3));
    frames(1);
    EXPECT_EQ(lines("[popup]").back(), "[popup] Not enough Silver!");
    EXPECT_EQ(lines("[lobby]").back(),
              "[lobby] silver 0, gold 0, LV.1, EXP 0.00%, Rank Unregistered, server 3 Land of "
              "Wild");

    // The draw is scripted before the press, so it is already in place for whatever the press sets
    // off.
    engine::random().script({1});
    press(scenes::kGameStartButtonObject);
    frames(1);
    // Must be an ASSERT, as the next check indexes the first element.
    ASSERT_EQ(lines("[loading]").size(), 1u);
    EXPECT_EQ(lines("[loading]")[0],
              "[loading] Connecting to Server.. to scene 2; " + record::LanguageMgr::GetMsg(176));
    // The clock limit ends the loop if the lobby is never left.
    while (engine::active_scene().build_index() == scenes::kLobbyScene &&
           engine::time().time() < 10.0f)
        frames(1);
    EXPECT_EQ(lines("[loading]"), (std::vector<std::string>{lines("[loading]")[0], "[loading] 0%",
                                                            "[loading] 30%", "[loading] 60%"}));
}

TEST_F(ScreenWatchTest, TheQuitWindowReadsWithoutItsColourTags) {
    // No frame is stepped here, so the popup line has to be printed during the invoke itself.
    battle::QuitWindow::shown().invoke(battle::quit_window_text(1));
    EXPECT_EQ(lines("[popup]").back(),
              "[popup] Your level will be halved if you quit the game when your health is below "
              "50% Quit game?");
    // Each newline becomes one space, so two newlines leave two spaces.
    EXPECT_EQ(app::as_read("<color=#00ff00>a</color>\n\nb"), "a  b");
    EXPECT_EQ(app::as_read("<color=yellow>#2</color>/5"), "#2/5");
    EXPECT_EQ(app::as_read("no <colour> tag"), "no <colour> tag");
    // A tag that is never closed swallows the rest of the text.
    EXPECT_EQ(app::as_read("cut <color=red"), "cut ");
}

TEST(ResultLine, SaysWhatThePayOutDid) {
    engine::app().set_system_language(engine::SystemLanguage::english);
    battle::MatchResult r;
    r.rank = 2;
    r.total = 5;
    r.kills = 3;
    r.points = 75;
    r.remark = 407;
    r.paid = true;
    r.silver_before = 10;
    r.silver_after = 123;
    r.bonus = 38;
    // The gain is the difference of the balances, 123 - 10 = 113, which already contains the
    // bonus: 75 + 38.
    EXPECT_EQ(app::result_line(r),
              "[result] rank #2 of 5, 3 kills, 75 points: Amazing!You are the best killer; "
              "silver +113 with a bonus of 38 (10 -> 123)");
    r.refused = true;
    r.silver_after = 0;
    EXPECT_EQ(app::result_line(r),
              "[result] rank #2 of 5, 3 kills, 75 points: Amazing!You are the best killer; no "
              "pay-out, the progress was reset (silver 0)");
    // The refusal is still set, so this also shows that an unpaid result takes precedence over a
    // refused one.
    r.paid = false;
    EXPECT_EQ(app::result_line(r),
              "[result] rank #2 of 5, 3 kills, 75 points: Amazing!You are the best killer; paid "
              "out already");
}

}  // namespace
