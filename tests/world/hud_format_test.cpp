// Texts and colours of the battle HUD.

#include <gtest/gtest.h>

#include <limits>

#include "world/hud_format.hpp"

namespace {

TEST(HudFormat, GaugeAndLevelTexts) {
    struct Case {
        float value;
        float maximum;
        const char* text;
    };
    for (const Case c :
         {Case{85, 120, "85/120"}, Case{0, 0, "0/0"}, Case{37.5f, 100, "37.5/100"},
          Case{-0.0f, 10, "0/10"}, Case{std::numeric_limits<float>::quiet_NaN(), 5, "0/5"},
          Case{1000000, 1000000, "1000000/1000000"}}) {
        EXPECT_EQ(world::gauge_text(c.value, c.maximum), c.text);
    }
    EXPECT_EQ(world::level_text(12), "LV.12");
    EXPECT_EQ(world::level_text(-3), "LV.-3");
}

TEST(HudFormat, ExperienceAlwaysHasTwoDecimals) {
    struct Case {
        float value;
        float maximum;
        const char* text;
    };
    for (const Case c :
         {Case{0, 7, "EXP 0.00%"}, Case{15, 40, "EXP 37.50%"}, Case{7, 7, "EXP 100.00%"},
          Case{1, 3, "EXP 33.33%"}, Case{2, 3, "EXP 66.67%"}, Case{5, 0, "EXP 0.00%"},
          Case{5, -1, "EXP 0.00%"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(world::exp_text(c.value, c.maximum), c.text);
    }
}

TEST(HudFormat, KillNoticeIsJoinedWithoutSeparators) {
    // Same name: the victim followed directly by the lonely-death message.
    EXPECT_EQ(world::kill_notice("Bob", "Bob", "has died lonely", "", "has killed"),
              "Bobhas died lonely");
    // Different names: killer, joiner, victim, killed message, nothing added between.
    EXPECT_EQ(world::kill_notice("Ann", "Bob", "has died lonely", "", "has killed"),
              "AnnBobhas killed");
    EXPECT_EQ(world::kill_notice("Ann", "Bob", "x", "-J-", "-K"), "Ann-J-Bob-K");
    // The comparison is exact and case-sensitive.
    EXPECT_EQ(world::kill_notice("bob", "Bob", "L", "J", "K"), "bobJBobK");
    EXPECT_EQ(world::kill_notice("", "", "L", "J", "K"), "L");
}

TEST(HudFormat, LinesFadeInTwiceAsFastAsTheyFadeOut) {
    const engine::Color black = world::kLineHidden;
    // Fading in: factor 2·dt.
    const engine::Color in = world::fade_step(black, true, world::kSecondLineShown, 0.25f);
    EXPECT_FLOAT_EQ(in.r, 0.5f);
    EXPECT_FLOAT_EQ(in.g, 0.26f);
    EXPECT_FLOAT_EQ(in.b, 0.15f);
    EXPECT_FLOAT_EQ(in.a, 0.5f);
    // Fading out: factor dt, towards transparent black.
    const engine::Color out =
        world::fade_step(world::kFirstLineShown, false, world::kFirstLineShown, 0.25f);
    EXPECT_FLOAT_EQ(out.r, 0.75f);
    EXPECT_FLOAT_EQ(out.a, 0.75f);
    // The factor is limited to 1: a long frame lands on the target, never past it.
    const engine::Color far = world::fade_step(black, true, world::kFirstLineShown, 10.0f);
    EXPECT_FLOAT_EQ(far.r, 1.0f);
    EXPECT_FLOAT_EQ(far.a, 1.0f);
    const engine::Color still = world::fade_step(in, true, world::kSecondLineShown, 0.0f);
    EXPECT_FLOAT_EQ(still.a, in.a);
}

}  // namespace
