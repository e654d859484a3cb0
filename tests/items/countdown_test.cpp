// The end-of-the-world countdown of the battle scene's craft panel: its text and its steps,
// starts that are refused, time away before and after the start, and what the play zone
// reads of it.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "bag_scene.hpp"
#include "engine/log.hpp"
#include "engine/testing.hpp"
#include "items/craft_manager.hpp"
#include "world/play_zone.hpp"

namespace bag_test {
namespace {

using engine::testing::step_seconds;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

class CountdownTest : public BagTest {
  protected:
    void SetUp() override {
        BagTest::SetUp();
        crafts = items::CraftManager::current.get();
        ASSERT_NE(crafts, nullptr);
        ASSERT_NE(crafts->Timertext.get(), nullptr);
        steps = crafts->events.countdown.connect(
            [this](std::int32_t, const std::string& text) { told.push_back(text); });
    }

    // The countdown as before the server started it.
    void fresh_countdown() {
        crafts->cancel_invoke();
        crafts->EndTimer = 0;
        crafts->Timertext->set_text("");
        told.clear();
    }
    std::string shown() const { return crafts->Timertext->text(); }
    static std::string text(const char* hms) { return msg(438) + " " + hms; }
    // A little more than `seconds` of game time, so that a step due at a whole second has
    // come.
    static void wait(float seconds) { step_seconds(seconds + 0.01f); }

    items::CraftManager* crafts = nullptr;
    std::vector<std::string> told;
    engine::Connection steps;
};

TEST_F(CountdownTest, ShowsHoursMinutesAndSecondsUnpaddedAndStepsEverySecond) {
    EXPECT_EQ(msg(438), record::LanguageMgr::GetMsg(items::CraftManager::kMsgEndOfWorld));
    struct Case {
        std::int32_t start;
        float after;
        const char* hms;
        std::int32_t left;  // EndTimer once that step is taken
    };
    const Case cases[] = {
        {3725, 0.0f, "1:2:5", 3724},
        {3725, 1.0f, "1:2:4", 3723},
        {100, 0.0f, "0:1:40", 99},
        {61, 0.0f, "0:1:1", 60},
        {1, 0.0f, "0:0:1", 0},
        {1, 1.0f, "0:0:0", -1},
        {1, 2.0f, "0:0:-1", -2},
        {3600, 0.0f, "1:0:0", 3599},
        {kMax, 0.0f, "596523:14:7", kMax - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " after " << c.after);
        fresh_countdown();
        crafts->SetTimer(c.start);
        if (c.after > 0.0f)
            wait(c.after);
        EXPECT_EQ(shown(), text(c.hms));
        EXPECT_EQ(crafts->EndTimer, c.left);
        EXPECT_EQ(crafts->GetEndTime(), c.left);
        EXPECT_EQ(told.size(), static_cast<std::size_t>(c.after) + 1);
    }
}

TEST_F(CountdownTest, ALaterStartIsIgnoredUnlessTheCountReadsZero) {
    crafts->SetTimer(3725);
    crafts->SetTimer(600);
    EXPECT_EQ(shown(), text("1:2:5"));
    wait(1.0f);
    EXPECT_EQ(shown(), text("1:2:4"));
    // At exactly 0 a new start takes over, with one step a second as before.
    crafts->EndTimer = 0;
    crafts->SetTimer(10);
    EXPECT_EQ(shown(), text("0:0:10"));
    told.clear();
    wait(3.0f);
    EXPECT_EQ(told, (std::vector<std::string>{text("0:0:9"), text("0:0:8"), text("0:0:7")}));
}

TEST_F(CountdownTest, AStartOfZeroOrLessDoesNotStartIt) {
    for (std::int32_t start : {0, -1, -3600, kMin}) {
        SCOPED_TRACE(start);
        crafts->SetTimer(start);
        wait(2.0f);
        EXPECT_FALSE(crafts->counting());
        EXPECT_EQ(crafts->EndTimer, 0);
        EXPECT_EQ(shown(), "");
        EXPECT_TRUE(told.empty());
    }
    // The server's start still counts afterwards.
    crafts->SetTimer(65);
    EXPECT_TRUE(crafts->counting());
    EXPECT_EQ(shown(), text("0:1:5"));
}

TEST_F(CountdownTest, TimeAwayShortensARunningCountOnly) {
    // Away before the server started it: nothing to shorten, and the start still comes.
    crafts->DiaconTima(30);
    EXPECT_EQ(crafts->EndTimer, 0);
    EXPECT_FALSE(crafts->counting());
    crafts->SetTimer(101);
    EXPECT_EQ(shown(), text("0:1:41"));
    // 100 left, 30 s away: the next step shows 70.
    crafts->DiaconTima(30);
    wait(1.0f);
    EXPECT_EQ(shown(), text("0:1:10"));
    // Past the end the parts read negative.
    crafts->DiaconTima(130);
    wait(1.0f);
    EXPECT_EQ(shown(), text("0:-1:-1"));
    // Through 0 it keeps running, and further time away still counts.
    EXPECT_TRUE(crafts->counting());
    crafts->DiaconTima(1);
    EXPECT_EQ(crafts->EndTimer, -63);
}

TEST_F(CountdownTest, TheCountNeverWrapsAround) {
    crafts->SetTimer(5);
    crafts->DiaconTima(kMin);  // 4 + 2^31 left
    EXPECT_EQ(crafts->EndTimer, kMax);
    wait(1.0f);
    EXPECT_EQ(crafts->EndTimer, kMax - 1);

    fresh_countdown();
    crafts->SetTimer(5);
    crafts->DiaconTima(kMax);
    crafts->DiaconTima(kMax);
    EXPECT_EQ(crafts->EndTimer, kMin);
    // A step at the bottom stays there.
    wait(1.0f);
    EXPECT_EQ(shown(), text("-596523:-14:-8"));
    EXPECT_EQ(crafts->EndTimer, kMin);
}

TEST_F(CountdownTest, ThePlayZoneReadsTheSecondsLeftWhileTheManagerLives) {
    EXPECT_EQ(world::countdown_remaining()(), std::optional<std::int32_t>(0));
    crafts->SetTimer(61);
    EXPECT_EQ(world::countdown_remaining()(), std::optional<std::int32_t>(60));
    // A second manager changes nothing; the first stays the scene's.
    engine::create_object("Crafts2")->add_component<items::CraftManager>();
    EXPECT_TRUE(
        engine::journal().contains(engine::JournalKind::log_error, "Not Single CraftManager"));
    EXPECT_EQ(items::CraftManager::current.get(), crafts);
    EXPECT_EQ(world::countdown_remaining()(), std::optional<std::int32_t>(60));
    engine::destroy(crafts->object());
    EXPECT_EQ(world::countdown_remaining()(), std::nullopt);
    EXPECT_EQ(items::CraftManager::current.get(), nullptr);
    // Nothing keeps counting for it.
    step_seconds(2.0f);
}

}  // namespace
}  // namespace bag_test
