// What the headless client shows of the demonstration scene: a line per effect shown, per
// shot and per hit effect removed, the frame-time text every few seconds, nothing of what
// goes with the scene when it is left; autoplay browsing and firing by itself; and the
// program opening the scene with --scene 7.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/client.hpp"
#include "app/demo_watch.hpp"
#include "demo/gun.hpp"
#include "demo/particle_menu.hpp"
#include "demo_scene_fixture.hpp"
#include "engine/input.hpp"
#include "engine/input_frame.hpp"
#include "engine/log.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/testing.hpp"
#include "engine/ui.hpp"
#include "scenes/demo_scene.hpp"
#include "scenes/scenes.hpp"
#include "support/child_process.hpp"

namespace {

std::vector<std::string> demo_lines() {
    std::vector<std::string> out;
    for (const std::string& line : engine::journal().texts(engine::JournalKind::console)) {
        // rfind with position 0 tests only the start of the line, so a line that mentions "[demo]"
        // further on is not taken.
        if (line.rfind("[demo]", 0) == 0)
            out.push_back(line);
    }
    return out;
}

std::size_t count_prefix(const std::vector<std::string>& lines, std::string_view prefix) {
    std::size_t n = 0;
    for (const std::string& l : lines)
        n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// Builds the reports by hand, so the wording is checked without a scene, a gun or a physics hit.
TEST(DemoShotLine, NamesWhatWasHitAndWhatItLeft) {
    engine::testing::reset_engine();
    engine::Object* leak = engine::create_object("FX_WaterLeak(Clone)");
    engine::Object* metal = engine::create_object("FX_MetalHit(Clone)");
    demo::ShotReport miss;
    demo::ShotReport plain{true, "PlainTarget", "", {}};
    demo::ShotReport water{true, "Barrel", "WaterFilled", {leak, metal}};
    // A reference to no object stands for an effect that is already gone; the line must leave it
    // out and read as if nothing had been spawned.
    demo::ShotReport gone{true, "Barrel", "Metal", {engine::Ref<engine::Object>()}};
    EXPECT_EQ(app::shot_line(miss), "[demo] shot: nothing in range");
    EXPECT_EQ(app::shot_line(plain), "[demo] shot: hit PlainTarget (no material), no effect");
    EXPECT_EQ(app::shot_line(water),
              "[demo] shot: hit Barrel (WaterFilled), spawned FX_WaterLeak(Clone), "
              "FX_MetalHit(Clone)");
    EXPECT_EQ(app::shot_line(gone), "[demo] shot: hit Barrel (Metal), no effect");
}

class DemoConsoleTest : public demo_test::DemoSceneTest {
  protected:
    // The watch sees the scene's first frame, as the client's does.
    void SetUp() override {
        demo_test::DemoSceneTest::SetUp();
        watch.after_frame();
    }
    // The watch looks after the engine's step, so it reports the state that the frame has just
    // produced.
    void frame(float dt = 1.0f / 60.0f) {
        engine::runtime().step(dt);
        watch.after_frame();
    }
    // Counts engine time, not wall-clock time, so a wait of several seconds takes as long as its
    // frames need to compute. It ends on the first frame at or past the mark.
    void frames_for(float seconds) {
        const float until = engine::time().time() + seconds;
        while (engine::time().time() < until)
            frame();
    }
    // Looked up on each call rather than stored, because loading a scene replaces its objects and
    // a kept pointer would dangle.
    static demo::ParticleMenu* menu() {
        return engine::find_object_of_type<demo::ParticleMenu>(true);
    }

    app::DemoWatch watch;
};

TEST_F(DemoConsoleTest, ShowsEachEffectOnceAsTheScreenReadsIt) {
    frames_for(0.5f);
    menu()->Navigate(1);
    frames_for(0.5f);
    // From index 1 a step of -2 gives -1, which wraps to 11 and reads as 12 out of 12.
    menu()->Navigate(-2);
    frame();
    const std::vector<std::string> expected = {
        "[demo] effect 1 out of 12: Campfire - A small fire with rising embers and a thin smoke.",
        "[demo] effect 2 out of 12: Bullet Impacts - Aim with the mouse and click to fire: sand, "
        "stone, metal, wood, water-filled barrels and flesh each answer with their own impact. "
        "[gun]",
        "[demo] effect 12 out of 12: Fireworks - Rockets that burst into coloured stars.",
    };
    // Comparing the whole list also shows that the half seconds of unchanged frames repeat no line
    // and that no frame-time line has come yet.
    EXPECT_EQ(demo_lines(), expected);
}

TEST_F(DemoConsoleTest, ShowsShotsRemovedHitEffectsAndTheFrameTime) {
    // The second entry is the weapon effect, so the gun is active and the click can fire.
    menu()->Navigate(1);
    frame();
    ASSERT_TRUE(click_at("MetalTarget"));
    frame();
    // Long enough for the hit effect to reach the end of its lifetime, yet short enough for a
    // single frame-time line.
    frames_for(5.5f);
    const std::vector<std::string> lines = demo_lines();
    const auto has = [&lines](const std::string& l) {
        return std::find(lines.begin(), lines.end(), l) != lines.end();
    };
    EXPECT_TRUE(has("[demo] shot: hit MetalTarget (Metal), spawned FX_MetalHit(Clone)"));
    EXPECT_TRUE(has("[demo] decal destroyed: FX_MetalHit(Clone) on MetalTarget"));
    ASSERT_EQ(count_prefix(lines, "[demo] frame time "), 1u);
    // A frame of 1/60 s is 16.67 ms, shown as 16.7, and its inverse is 60 frames per second.
    EXPECT_TRUE(has("[demo] frame time 16.7 ms (60 fps)"));
}

TEST_F(DemoConsoleTest, WhatGoesWithTheSceneIsNotReported) {
    menu()->Navigate(1);
    frame();
    ASSERT_TRUE(click_at("WoodTarget"));
    frame();
    // Makes sure a hit effect was there to lose; otherwise the count of zero below would prove
    // nothing.
    ASSERT_EQ(count_prefix(demo_lines(), "[demo] shot: hit WoodTarget"), 1u);
    ASSERT_TRUE(engine::load_scene(scenes::kLobbyScene));
    // Runs past the time at which the effect would have been removed in the scene, so a late
    // report would show up too.
    frames_for(6.0f);
    EXPECT_EQ(count_prefix(demo_lines(), "[demo] decal destroyed"), 0u);

    // Coming back starts over: the first effect is shown again.
    ASSERT_TRUE(engine::load_scene(scenes::kDemoScene));
    frame();
    frame();
    // One line comes from the first visit and one from the return, which shows that the watch does
    // not take the entry for one already reported.
    EXPECT_EQ(count_prefix(demo_lines(), "[demo] effect 1 out of 12"), 2u);
}

TEST(DemoClient, AutoplayBrowsesAndFiresInTheDemoScene) {
    engine::testing::reset_engine();
    app::ClientOptions o;
    o.memory_profile = true;
    o.quiet = true;
    o.autoplay = true;
    o.scene = scenes::kDemoScene;
    app::Client client(o);
    std::string error;
    ASSERT_TRUE(client.start(&error)) << error;
    EXPECT_TRUE(engine::journal().contains(engine::JournalKind::console, "[scene] 7 EffectDemo"));
    // 1200 steps of 1/60 s make 20 seconds of engine time, driven directly and without waiting for
    // the clock.
    for (int i = 0; i < 60 * 20; ++i)
        client.step(1.0f / 60.0f);
    client.shutdown();
    const std::vector<std::string> lines = demo_lines();
    // Lower bounds, so the test does not depend on the exact moments at which autoplay browses and
    // fires. The count of misses below is exact: autoplay has to aim at something each time it
    // fires.
    EXPECT_GE(count_prefix(lines, "[demo] effect "), 3u);
    EXPECT_GE(count_prefix(lines, "[demo] shot: hit "), 3u);
    EXPECT_GE(count_prefix(lines, "[demo] decal destroyed: "), 1u);
    EXPECT_GE(count_prefix(lines, "[demo] frame time "), 3u);
    EXPECT_EQ(count_prefix(lines, "[demo] shot: nothing"), 0u);
}

TEST(DemoProgram, OpensTheSceneAskedFor) {
    // Runs the built program as a separate process, so the command line is covered too. It ends by
    // itself after the given second, and the 20-second waits only bound a run that hangs.
    test_support::ChildProcess p(test_support::binary_path("src/app/ironmere"),
                                 {"--scene", "7", "--memory-profile", "--seconds", "1"});
    EXPECT_TRUE(p.wait_for_prefix("[scene] 7 EffectDemo", std::chrono::seconds(20)));
    // The wait returns the rest of the line after the prefix, so the expected text starts at the
    // number.
    EXPECT_EQ(p.wait_for_prefix("[demo] effect ", std::chrono::seconds(20)),
              std::optional<std::string>(
                  "1 out of 12: Campfire - A small fire with rising embers and a thin smoke."));
    EXPECT_EQ(p.wait(std::chrono::seconds(20)), 0);
}

}  // namespace
