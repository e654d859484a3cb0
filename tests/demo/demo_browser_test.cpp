// The effect browser: the wrapped index for any step, first, last and wrap-around, the
// spawned effect and the gun, and what an empty list or a missing piece does.

#include <climits>
#include <string>
#include <vector>

#include "demo/particle_menu.hpp"
#include "demo_fixture.hpp"
#include "engine/log.hpp"
#include "engine/math.hpp"
#include "engine/ui.hpp"

namespace {

using demo::ParticleMenu;
using engine::Vector3;

// The expected value is the remainder that lies in 0 to count - 1 even for a negative sum, which
// the C++ % operator alone does not give: 0 - 1 is -1, and -1 % 12 stays -1, but the browser has
// to land on 11.
TEST(ParticleMenuIndex, WrapsWithATrueModuloForAnyStep) {
    struct Case {
        int current, step, count, expected;
    };
    // The INT_MAX and INT_MIN rows have sums that do not fit an int, so adding first in int would
    // overflow, which is undefined behaviour. INT_MAX + INT_MAX is 4294967294, which leaves 2 mod
    // 12. INT_MIN + INT_MIN is -4294967296, which leaves 3 mod 7. A count of zero or less gives 0.
    const Case cases[] = {
        {0, 0, 12, 0},
        {0, 1, 12, 1},
        {11, 1, 12, 0},
        {0, -1, 12, 11},
        {2, -3, 12, 11},
        {0, 25, 12, 1},
        {5, -25, 12, 4},
        {0, -24, 12, 0},
        {3, 12, 12, 3},
        {0, INT_MAX, 12, 7},
        {0, INT_MIN, 12, 4},
        {INT_MAX, INT_MAX, 12, 2},
        {INT_MIN, INT_MIN, 7, 3},
        {-5, 0, 3, 1},
        {40, 0, 12, 4},
        {0, -1, 1, 0},
        {0, 7, 1, 0},
        {4, 1, 0, 0},
        {4, -1, -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " + " << c.step << " mod " << c.count);
        const int got = ParticleMenu::wrap_index(c.current, c.step, c.count);
        EXPECT_EQ(got, c.expected);
        // With a count of zero or less no index lies below the count, so the range holds for
        // positive counts alone.
        if (c.count > 0) {
            EXPECT_GE(got, 0);
            EXPECT_LT(got, c.count);
        }
    }
    // The index counts from 0 and the text from 1, so index 2 of 12 reads as 3.
    EXPECT_EQ(ParticleMenu::navigation_text(2, 12), "3 out of 12");
    EXPECT_EQ(ParticleMenu::navigation_text(0, 1), "1 out of 1");
}

class BrowserTest : public demo_test::DemoTest {
  protected:
    void SetUp() override {
        // The base set-up resets the engine, so it has to run before any object is created here.
        DemoTest::SetUp();
        spawn = engine::create_object("Spawn");
        spawn->transform().set_position(Vector3(1.0f, 2.0f, 3.0f));
        gun = engine::create_object("Gun");
        engine::Object* ui = engine::create_object("UI");
        ui->add_component<engine::Canvas>();
        // Looping over the addresses of the three members lets the assignment fill the members
        // themselves rather than copies of them.
        for (engine::Ref<engine::Text>* text : {&title, &description, &navigation})
            *text = engine::create_object("Text", &ui->transform())->add_component<engine::Text>();
    }

    // A menu of `entries` effects (entry i is "E<i>", a weapon effect when listed in
    // `weapons`), not yet started.
    ParticleMenu* make_menu(int entries, std::vector<int> weapons = {}) {
        auto* menu = engine::create_object("Menu")->add_component<ParticleMenu>();
        for (int i = 0; i < entries; ++i) {
            demo::ParticleExamples e;
            e.title = "E" + std::to_string(i);
            e.description = "about E" + std::to_string(i);
            e.isWeaponEffect = std::find(weapons.begin(), weapons.end(), i) != weapons.end();
            e.particleSystemGO = demo_test::plain_template("Effect" + std::to_string(i));
            // The position is an offset from the spawn point: (1, 2, 3) plus (0, 0.5, 0) puts the
            // copy at (1, 2.5, 3).
            e.particlePosition = Vector3(0.0f, 0.5f, 0.0f);
            e.particleRotation = Vector3(0.0f, 90.0f, 0.0f);
            menu->particleSystems.push_back(e);
        }
        menu->gunObject = gun;
        menu->spawnLocation = spawn->transform();
        menu->title = title;
        menu->description = description;
        menu->navigationDetails = navigation;
        return menu;
    }

    // What the screen shows: "<title>|<description>|<i out of n>".
    std::string shown() const {
        // The separators keep an empty text visible, so an untouched description and navigation
        // read as "kept||".
        return title->text() + "|" + description->text() + "|" + navigation->text();
    }

    engine::Object* spawn = nullptr;
    engine::Object* gun = nullptr;
    engine::Ref<engine::Text> title, description, navigation;
};

TEST_F(BrowserTest, StartsOnTheFirstAndWrapsAtBothEnds) {
    ParticleMenu* menu = make_menu(3);
    step();
    EXPECT_EQ(shown(), "E0|about E0|1 out of 3");
    EXPECT_EQ(menu->currentIndex, 0);

    struct Move {
        int step;
        const char* expected;
    };
    // The index goes 0, 2, 0, 1, 2, 0. The larger steps wrap as well: 1 + 7 is 8, which leaves 2
    // mod 3, and 2 - 8 is -6, which leaves 0.
    const Move moves[] = {
        {-1, "E2|about E2|3 out of 3"},  // previous on the first shows the last
        {+1, "E0|about E0|1 out of 3"},  // next on the last shows the first
        {+1, "E1|about E1|2 out of 3"}, {+7, "E2|about E2|3 out of 3"},
        {-8, "E0|about E0|1 out of 3"},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.step);
        menu->Navigate(m.step);
        EXPECT_EQ(shown(), m.expected);
    }
}

TEST_F(BrowserTest, EachEntrySpawnsOneCopyAtItsPlaceAndShowsTheGunOnlyForWeapons) {
    ParticleMenu* menu = make_menu(4, {1, 2});
    step();
    // These references do not keep an effect alive; they turn false once it is destroyed, which is
    // how the loop sees that the earlier copies went.
    std::vector<engine::Ref<engine::Object>> spawned;
    // Five rounds over four entries: the last one wraps back to entry 0, so the gun must be hidden
    // again after having been shown.
    const bool gun_expected[] = {false, true, true, false, false};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        if (i > 0)
            menu->Navigate(1);
        engine::Object* current = menu->currentGO.get();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->name(), "Effect" + std::to_string(i % 4) + "(Clone)");
        EXPECT_EQ(engine::distance(current->transform().position(), Vector3(1.0f, 2.5f, 3.0f)),
                  0.0f);
        EXPECT_LT(engine::angle(current->transform().rotation(), engine::euler(0.0f, 90.0f, 0.0f)),
                  0.01f);
        EXPECT_EQ(gun->active_self(), gun_expected[i]);
        // The one before is gone: one effect at a time.
        for (const auto& before : spawned)
            EXPECT_FALSE(before);
        // Added after the check above, so the current effect is not counted among those that must
        // be gone. No frame runs between Navigate and that check, so the old copy has to read as
        // gone when the call returns.
        spawned.emplace_back(current);
    }
}

TEST_F(BrowserTest, AnEmptyListDoesNothing) {
    ParticleMenu* menu = make_menu(0);
    title->set_text("kept");
    // Counted after the menu is built, so a difference at the end could come only from the menu's
    // start or from Navigate.
    const std::size_t made = engine::journal().count(engine::JournalKind::instantiated);
    step();
    for (int s : {0, 1, -1, INT_MAX, INT_MIN})
        menu->Navigate(s);
    EXPECT_EQ(menu->currentIndex, 0);
    EXPECT_FALSE(menu->currentGO);
    EXPECT_EQ(shown(), "kept||");
    // The gun stays active as it was created, although showing a non-weapon entry would have
    // hidden it.
    EXPECT_TRUE(gun->active_self());
    EXPECT_EQ(engine::journal().count(engine::JournalKind::instantiated), made);
}

TEST_F(BrowserTest, AMissingTemplateGunTextOrSpawnPointIsSkipped) {
    ParticleMenu* menu = make_menu(2);
    // Replaces the template of entry 1 alone, so entry 0 still spawns and there is an old effect
    // to remove.
    menu->particleSystems[1].particleSystemGO = engine::Template{"Gone", {}};
    step();
    engine::Ref<engine::Object> first = menu->currentGO;
    ASSERT_TRUE(first);
    menu->Navigate(1);
    // The old effect goes, nothing takes its place, and the texts still follow.
    EXPECT_FALSE(first);
    EXPECT_FALSE(menu->currentGO);
    EXPECT_EQ(shown(), "E1|about E1|2 out of 2");

    engine::destroy(gun);
    engine::destroy(title.get());
    engine::destroy(spawn);
    step();
    // From index 1 of 2 this wraps to entry 0, whose template is intact, so a copy appears
    // although the gun, title and spawn point are gone.
    menu->Navigate(1);
    ASSERT_TRUE(menu->currentGO);
    // Without a spawn point the offset counts from the world's origin.
    EXPECT_EQ(menu->currentGO->transform().position(), Vector3(0.0f, 0.5f, 0.0f));
    // Read directly because shown() would also go through the destroyed title.
    EXPECT_EQ(navigation->text(), "1 out of 2");
}

}  // namespace
