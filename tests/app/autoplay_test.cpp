// How the self-playing player chooses in a battle: what it walks to and strikes, and what it
// does about a monster that attacks it, on the game's battle scene.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/autoplay.hpp"
#include "player/my_player_fixture.hpp"

namespace {

using my_player_test::kMe;
using my_player_test::kX;
using my_player_test::kZ;
using my_player_test::PlayerTest;
namespace id = battle_test::id;

class SelfPlay : public PlayerTest {
  protected:
    // Each case of a table on a scene of its own.
    void fresh_scene(bool first) {
        if (first)
            return;
        TearDown();
        SetUp();
    }
    // Frames of the autoplay for `seconds` of game time.
    void play(app::AutoPlay& autoplay, float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f);
        for (int i = 0; i < frames; ++i) {
            autoplay.after_frame();
            engine::testing::step_frames(1);
        }
    }
    // The targets the player took, in order (the drops of a target left out).
    std::vector<std::int32_t> targets() {
        std::vector<std::int32_t> out;
        for (std::int32_t sn : firsts(id::ATTACKSTART)) {
            if (sn != -1)
                out.push_back(sn);
        }
        return out;
    }
};

constexpr std::int32_t kFruitTree = 40, kWoodTree = 41, kStoneRock = 42, kMonster = 50;

TEST_F(SelfPlay, StrikesWoodAndStoneBeforeFruitUnlessHungryAndWalksUpToIt) {
    struct Case {
        const char* what;
        bool hungry;
        std::int32_t first;
    };
    const Case cases[] = {
        {"fed: the nearer fruit tree waits", false, kWoodTree},
        {"hungry: fruit first", true, kFruitTree},
    };
    for (const Case& c : cases) {
        fresh_scene(&c == &cases[0]);
        app::AutoPlay autoplay(3);
        player::MyPlayer* me = spawn();
        ASSERT_NE(me, nullptr) << c.what;
        me->SetMan(c.hungry ? me->GetMaxmana() / 3 : me->GetMaxmana());
        // Bare hands: the stone rock is refused, whatever it is worth.
        bm().AddObject(kFruitTree, 30, 30, -1, {kX + 3, 0, kZ}, 1);
        bm().AddObject(kWoodTree, 40, 40, -1, {kX - 8, 0, kZ}, 2);
        bm().AddObject(kStoneRock, 50, 50, -1, {kX, 0, kZ + 2}, 3);
        engine::testing::step_frames(1);
        forget_sent();
        play(autoplay, 4.0f);
        const std::vector<std::int32_t> taken = targets();
        ASSERT_FALSE(taken.empty()) << c.what;
        EXPECT_EQ(taken.front(), c.first) << c.what;
        const world::NetworkObj* first = bm().FindUser(c.first);
        ASSERT_NE(first, nullptr);
        EXPECT_LT(engine::distance(me->transform().position(), first->transform().position()), 2.0f)
            << c.what << ": it stands by what it strikes";
    }
}

TEST_F(SelfPlay, FightsBackAnAttackerWhenHealthyAndWalksAwayWhenHurt) {
    struct Case {
        const char* what;
        std::int32_t hp;
        bool fights;
    };
    const Case cases[] = {
        {"healthy", 100, true},
        {"hurt", 30, false},
    };
    for (const Case& c : cases) {
        fresh_scene(&c == &cases[0]);
        app::AutoPlay autoplay(5);
        player::MyPlayer* me = spawn(kX, kZ, c.hp, 100);
        ASSERT_NE(me, nullptr) << c.what;
        me->SetMan(me->GetMaxmana());
        bm().AddMonster(kMonster, 100, 100, kMe, {kX + 1, 0, kZ}, 3);
        engine::testing::step_frames(1);
        forget_sent();
        play(autoplay, 3.0f);
        const world::NetworkObj* monster = bm().FindUser(kMonster);
        ASSERT_NE(monster, nullptr);
        const float apart =
            engine::distance(me->transform().position(), monster->transform().position());
        const std::vector<std::int32_t> taken = targets();
        if (c.fights) {
            EXPECT_EQ(taken, std::vector<std::int32_t>(taken.size(), kMonster)) << c.what;
            EXPECT_FALSE(taken.empty()) << c.what;
            EXPECT_LT(apart, 3.0f) << c.what;
        } else {
            EXPECT_TRUE(taken.empty()) << c.what;
            EXPECT_GT(apart, 4.0f) << c.what << ": it outwalks the monster";
        }
    }
}

}  // namespace
