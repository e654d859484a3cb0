// The battle HUD's components: message lines, the own panel, the target panel and marker,
// the tip panel and the key hints.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/prefs.hpp"
#include "hud_fixture.hpp"
#include "record/language_mgr.hpp"
#include "record/security_player_prefs.hpp"
#include "world/info_ui.hpp"
#include "world/key_tuto.hpp"
#include "world/target_ui.hpp"

namespace {

using engine::testing::step_seconds;
using hud_test::MessageLines;

// Builds small HUD panels in code, steps simulated time and reads back the texts, colours, sliders
// and active flags. OwnPanel and TargetHud wire up their components before these wake, and the
// tests that need a local player create it after the panel, so that the state without a player can
// be seen first. Message lines and tips are also reached through a static `current`, which SetUp's
// fresh engine keeps from carrying over between tests. Time matters throughout: the checks sit
// just before and just after a limit, so changing one step moves those after it.
class HudTest : public ::testing::Test {
  protected:
    void SetUp() override { hud_test::fresh_engine(); }
};

TEST_F(HudTest, ASecondNoticeRestartsTheFirstLineWithoutDarkening) {
    MessageLines hud;
    hud.manager->OnTextMsg("one");
    step_seconds(1.0f);
    // The line is still brightening at this point, so its alpha serves as the floor the second
    // notice must not fall below.
    const float alpha_at_1s = hud.line1->color().a;
    hud.manager->OnTextMsg("two");
    EXPECT_EQ(hud.line1->text(), "two");
    // 2 s after the second call the line still shows: it did not darken in between.
    float lowest = 1.0f;
    // 95 steps of 0.02 s make 1.9 s, just inside the 2 s of the second notice. Small steps are
    // needed to catch a brief dip that one long step would jump over.
    for (int i = 0; i < 95; ++i) {
        step_seconds(0.02f);
        lowest = std::min(lowest, hud.line1->color().a);
    }
    EXPECT_TRUE(hud.manager->IsActiveText);
    EXPECT_GE(lowest, alpha_at_1s);
    // Brings the time since the second notice to 2.1 s, past its end. Had the first notice's clock
    // still counted, the flag would have dropped earlier.
    step_seconds(0.2f);
    EXPECT_FALSE(hud.manager->IsActiveText);
    // Fading out afterwards.
    const float before = hud.line1->color().a;
    step_seconds(0.5f);
    EXPECT_LT(hud.line1->color().a, before);
    EXPECT_EQ(hud_test::console(), (std::vector<std::string>{"[hud] one", "[hud] two"}));
}

TEST_F(HudTest, KillNoticeUsesTheSecondLineInOrangeForSixSeconds) {
    MessageLines hud;
    // Both lines are used at once to show that they keep separate texts, colours and clocks.
    hud.manager->DieMsg("Ann", "Bob");
    hud.manager->OnTextMsg("Level Up!");
    // In this language the two names come first and the phrase last, joined without spaces.
    EXPECT_EQ(hud.line2->text(), "AnnBobhas killed");
    EXPECT_EQ(hud.line1->text(), "Level Up!");
    // 3 s lies between the two limits: the first line's 2 s are over while the second line's 6 s
    // are still running.
    step_seconds(3.0f);
    // Each line approaches its own colour.
    EXPECT_NEAR(hud.line2->color().g, 0.52f, 0.01f);
    // Compared with a tolerance because the colour approaches its target gradually and need not
    // have reached it exactly.
    EXPECT_NEAR(hud.line2->color().b, 0.3f, 0.01f);
    EXPECT_FALSE(hud.manager->IsActiveText);  // the first line's 2 s are over
    EXPECT_TRUE(hud.manager->IsActiveText2);
    EXPECT_LT(hud.line1->color().a, hud.line2->color().a);
    // 3.0 s and 3.1 s make 6.1 s, just past the 6 s of the kill notice.
    step_seconds(3.1f);
    EXPECT_FALSE(hud.manager->IsActiveText2);

    // The same name on both sides selects the other phrase, and the name appears once.
    hud.manager->DieMsg("Bob", "Bob");
    EXPECT_EQ(hud.line2->text(), "Bobhas died lonely");
    hud.manager->OnTextMsg2("free text");
    EXPECT_EQ(hud.line2->text(), "free text");
    // Searched and not compared as a whole, because the console also holds the first line's notice
    // and the free text.
    const auto lines = hud_test::console();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[hud2] AnnBobhas killed"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[hud2] Bobhas died lonely"), lines.end());
}

TEST_F(HudTest, KillNoticeFollowsTheDeviceLanguage) {
    MessageLines hud;
    // Switched after the lines were built, so the language has to be looked up no earlier than the
    // notice itself. The phrase is then split around the second name: name, 436, name, 437.
    engine::app().set_system_language(engine::SystemLanguage::korean);
    hud.manager->DieMsg("A", "B");
    EXPECT_EQ(hud.line2->text(),
              "A" + record::LanguageMgr::GetMsg(436) + "B" + record::LanguageMgr::GetMsg(437));
}

TEST_F(HudTest, OnlyTheFirstMessageLinesAreCurrent) {
    // Creation order decides: the first manager becomes `current`, and the second logs an error
    // and leaves it in place.
    MessageLines first;
    MessageLines second;
    EXPECT_EQ(world::InfoMsgManager::current.get(), first.manager);
    EXPECT_TRUE(
        engine::journal().contains(engine::JournalKind::log_error, "Not Single InfoMsgManager"));
    world::InfoMsgManager::show("hello");
    EXPECT_EQ(first.line1->text(), "hello");
    EXPECT_EQ(second.line1->text(), "");
    // Without a HUD, show() does nothing.
    engine::destroy(first.manager->object());
    engine::destroy(second.manager->object());
    world::InfoMsgManager::show("nobody");
    // With no line left to read, the console gives the proof: its last entry is still the earlier
    // notice.
    EXPECT_EQ(hud_test::console().back(), "[hud] hello");
}

TEST_F(HudTest, TipsMoveForwardOnlyAndEndAfterTheLastOne) {
    auto* tips = hud_test::make_tip_panel(6);
    EXPECT_EQ(tips->Tipcount, 0);
    // The text number is 264 plus the tip index, so tip 4 reads 268 and tip 5, the last with a
    // text, reads 269.
    EXPECT_EQ(tips->TipText->text(), record::LanguageMgr::GetMsg(264));
    tips->SetTipIndex(4);
    EXPECT_EQ(tips->TipImage->sprite(), "tip4");
    EXPECT_EQ(tips->TipText->text(), record::LanguageMgr::GetMsg(268));
    tips->SetTipIndex(3);  // never backward
    EXPECT_EQ(tips->Tipcount, 4);
    // Six pictures give the indices 0 to 5, so 9 becomes 5. Reaching the last tip also starts the
    // removal clock.
    tips->SetTipIndex(9);  // lowered to the last tip
    EXPECT_EQ(tips->Tipcount, 5);
    EXPECT_EQ(tips->TipText->text(), record::LanguageMgr::GetMsg(269));
    // Paging back lowers the count; game events move it forward again from there.
    tips->Pre();
    tips->Pre();
    EXPECT_EQ(tips->Tipcount, 3);
    // Forward is measured from the current count, not from the highest tip reached: 4 is accepted
    // because paging back left the count at 3.
    world::TipListManager::set_index(4);
    EXPECT_EQ(tips->Tipcount, 4);
    // The panel is about to be destroyed, and a Ref turns false then, whereas the raw pointer
    // would give no sign.
    const engine::Ref<world::TipListManager> ref(tips);
    // No time has passed since tip 5 was shown, so these steps measure its 15 s directly: present
    // at 14.9 s, gone at 15.1 s. Paging back did not stop the clock.
    step_seconds(14.9f);
    EXPECT_TRUE(ref);
    step_seconds(0.2f);
    EXPECT_FALSE(ref);                    // removed 15 s after tip 5 was first shown
    world::TipListManager::set_index(5);  // ignored without a panel
}

TEST_F(HudTest, PagingToTheLastTipSchedulesTheRemoval) {
    auto* tips = hud_test::make_tip_panel(6);
    // Five calls go from tip 0 to tip 5, the last, which starts the removal just as SetTipIndex
    // does.
    for (int i = 0; i < 5; ++i)
        tips->Next();
    EXPECT_EQ(tips->Tipcount, 5);
    tips->Next();  // stays on the last tip
    EXPECT_EQ(tips->Tipcount, 5);
    // Six calls back from tip 5: five reach tip 0 and the sixth stays there, so the count does not
    // go below zero.
    tips->Pre();
    for (int i = 0; i < 3; ++i)
        tips->Pre();
    tips->Pre();
    tips->Pre();
    EXPECT_EQ(tips->Tipcount, 0);
    const engine::Ref<world::TipListManager> ref(tips);
    // The panel goes although it is showing tip 0 again, since the removal was set when the last
    // tip was reached.
    step_seconds(15.1f);
    EXPECT_FALSE(ref);
}

TEST_F(HudTest, TipsBeyondTheSixTextsShowOnlyTheirPicture) {
    auto* tips = hud_test::make_tip_panel(8);
    // Tip 5 comes first so that a known text, 269, is in place. Tip 7 then changes the picture and
    // leaves that text standing.
    tips->SetTipIndex(5);
    tips->SetTipIndex(7);
    EXPECT_EQ(tips->TipImage->sprite(), "tip7");
    EXPECT_EQ(tips->TipText->text(), record::LanguageMgr::GetMsg(269));
    // The world's gathering reward reaches the panel through `current`.
    world::TipListManager::set_index(9);
    // With eight pictures the last index is 7, so 9 is lowered to 7.
    EXPECT_EQ(tips->Tipcount, 7);
}

TEST_F(HudTest, TipPanelWithoutPicturesShowsNothing) {
    // Without pictures there is no last index to lower to, so all three ways of moving must leave
    // the count at 0.
    auto* tips = hud_test::make_tip_panel(0);
    tips->SetTipIndex(3);
    tips->Next();
    tips->Pre();
    EXPECT_EQ(tips->Tipcount, 0);
    EXPECT_EQ(tips->TipImage->sprite(), "");
}

// An InfoUI with its sliders and texts as children, wired the way a scene would do it. The raw
// pointers stay valid only while the engine keeps these objects, so a panel must not be used after
// another engine reset.
struct OwnPanel {
    world::InfoUI* ui = nullptr;
    engine::Slider* hp = nullptr;
    engine::Slider* exp = nullptr;
    engine::Text* hp_text = nullptr;
    engine::Text* mp_text = nullptr;
    engine::Text* cold_text = nullptr;
    engine::Text* exp_text = nullptr;
    engine::Text* level = nullptr;
    engine::Text* id = nullptr;

    OwnPanel() {
        engine::Object* o = engine::create_object("InfoUI");
        auto text = [o](const char* n) {
            return engine::create_object(n, &o->transform())->add_component<engine::Text>();
        };
        auto slider = [o](const char* n) {
            return engine::create_object(n, &o->transform())->add_component<engine::Slider>();
        };
        hp = slider("hp");
        exp = slider("exp");
        hp_text = text("hpt");
        mp_text = text("mpt");
        cold_text = text("coldt");
        exp_text = text("expt");
        level = text("lv");
        id = text("id");
        // Lives until the constructor returns, so InfoUI wakes with all its fields set. Declared
        // any later than add_component, it would not hold back that waking.
        engine::DeferredWake wait;
        ui = o->add_component<world::InfoUI>();
        ui->HpSlider = hp;
        ui->HpText = hp_text;
        ui->MpText = mp_text;
        ui->ColdText = cold_text;
        ui->ExpSlider = exp;
        ui->ExpText = exp_text;
        ui->LevelText = level;
        ui->IDText = id;
    }
};

TEST_F(HudTest, OwnPanelShowsTheNameAndWaitsForTheLocalPlayer) {
    OwnPanel panel;
    engine::testing::step_frames(3);
    // The placeholder for a player whose name is not in the store.
    EXPECT_EQ(panel.id->text(), "???");
    EXPECT_EQ(panel.hp_text->text(), "");  // no registry yet: nothing
    hud_test::LocalPlayer me;
    me.state->InitMaxHP(85, 120);
    engine::testing::step_frames(1);
    // The step that finds the player shows zero hit points and nothing else.
    EXPECT_EQ(panel.ui->PlayerState.get(), me.player);
    // The 1 is the slider's maximum before any hit points have been read; with a maximum of 100
    // the same state reads "0/100" in the next test.
    EXPECT_EQ(panel.hp_text->text(), "0/1");
    EXPECT_EQ(panel.level->text(), "");
    step_seconds(0.1f);
    EXPECT_EQ(panel.hp_text->text(), "85/120");
    EXPECT_EQ(panel.mp_text->text(), "37/37");
    EXPECT_EQ(panel.cold_text->text(), "97/97");
    EXPECT_EQ(panel.level->text(), "LV.1");
}

TEST_F(HudTest, OwnPanelReadsZeroWhileTheRegistryHasNoLocalPlayer) {
    OwnPanel panel;
    // The scene left the bar full.
    panel.hp->set_max_value(100.0f);
    panel.hp->set_value(100.0f);
    panel.hp_text->set_text("100/100");
    hud_test::LocalPlayer me;
    // The registry stays but names no player. This differs from having no registry, where the text
    // is left untouched: here the panel actively writes zero.
    me.registry->myPlayer.reset();
    engine::testing::step_frames(2);
    EXPECT_EQ(panel.ui->PlayerState.get(), nullptr);
    EXPECT_FLOAT_EQ(panel.hp->value(), 0.0f);
    // Only the value drops to zero; the maximum of 100 set above is kept.
    EXPECT_EQ(panel.hp_text->text(), "0/100");
    // The player announced later is still found.
    me.registry->myPlayer = me.player;
    me.state->InitMaxHP(85, 120);
    step_seconds(0.1f);
    EXPECT_EQ(panel.ui->PlayerState.get(), me.player);
    EXPECT_EQ(panel.hp_text->text(), "85/120");
}

TEST_F(HudTest, OwnPanelNameComesFromTheStore) {
    // Stored before the panel is built, so the name is there whenever the panel first looks for
    // it.
    record::SecurityPlayerPrefs::SetString("ID", "Mira");
    OwnPanel panel;
    engine::testing::step_frames(2);
    EXPECT_EQ(panel.id->text(), "Mira");
}

TEST_F(HudTest, ExperienceTextFollowsTheCurveAndTheSlider) {
    OwnPanel panel;
    hud_test::LocalPlayer me;
    struct Case {
        int exp;
        int need;
        const char* text;
    };
    // 15 of 40 is 0.375, shown as 37.50%. 50 of 40 would be 125% and is held at 100, and a need of
    // 0 reads 0.00% instead of dividing by zero.
    for (const Case c : {Case{0, 7, "EXP 0.00%"}, Case{15, 40, "EXP 37.50%"},
                         Case{50, 40, "EXP 100.00%"}, Case{3, 0, "EXP 0.00%"}}) {
        SCOPED_TRACE(c.text);
        // Answers for a single pass: the connection ends with the loop body, so the next case
        // starts without this curve.
        const engine::Connection curve =
            world::experience_curve().connect([need = c.need](std::int32_t) { return need; });
        me.player->m_Exp = c.exp;
        step_seconds(0.1f);
        EXPECT_EQ(panel.exp_text->text(), c.text);
    }
    // Without the curve the bar reads 0 %: the player's own curve ended with the first
    // connection above.
    me.player->m_Exp = 5;
    // The player has 5 experience here, so the 0.00% comes from the missing curve and not from an
    // empty count.
    step_seconds(0.1f);
    EXPECT_EQ(panel.exp_text->text(), "EXP 0.00%");
}

// The target panel, the marker ring and the TargetFloor that drives both. The floor sits on an
// object of its own, apart from the two it switches on and off.
struct TargetHud {
    world::TargetUI* ui = nullptr;
    world::TargetFloor* floor = nullptr;
    engine::Object* marker = nullptr;

    TargetHud() {
        engine::Object* panel = engine::create_object("TargetUI");
        engine::Text* name =
            engine::create_object("name", &panel->transform())->add_component<engine::Text>();
        engine::Text* level =
            engine::create_object("level", &panel->transform())->add_component<engine::Text>();
        engine::Text* hp_text =
            engine::create_object("hp", &panel->transform())->add_component<engine::Text>();
        marker = engine::create_object("Ring");
        // Declared before both components are added, so each wakes only after its references are
        // set, including the link from the floor to the panel.
        engine::DeferredWake wait;
        ui = panel->add_component<world::TargetUI>();
        ui->TargetName = name;
        ui->LevelText = level;
        ui->HpText = hp_text;
        floor = engine::create_object("TargetFloor")->add_component<world::TargetFloor>();
        floor->target = &marker->transform();
        floor->targetUI = ui;
    }
};

TEST_F(HudTest, TargetMarkerAndPanelFollowTheLocalPlayersTarget) {
    TargetHud hud;
    // No local player: hidden every frame even though the scene left them active.
    engine::testing::step_frames(1);
    EXPECT_FALSE(hud.marker->active_self());
    EXPECT_FALSE(hud.ui->object().active_self());
    // Switched on again by hand, so the next check proves a second case: a local player exists but
    // has no target.
    hud.marker->set_active(true);
    hud.ui->object().set_active(true);
    hud_test::LocalPlayer me;
    engine::testing::step_frames(1);
    EXPECT_FALSE(hud.marker->active_self());
    EXPECT_FALSE(hud.ui->object().active_self());

    // The last three numbers are hit points, maximum and level, read back below as "7/20" and
    // "LV.3".
    world::NetworkObj* goblin = hud_test::make_unit("Goblin", {110.0f, 2.0f, 105.0f}, 7, 20, 3);
    me.player->target = &goblin->transform();
    step_seconds(0.05f);
    EXPECT_TRUE(hud.marker->active_self());
    EXPECT_TRUE(hud.ui->object().active_self());
    const engine::Vector3 at = hud.marker->transform().position();
    EXPECT_FLOAT_EQ(at.x, 110.0f);
    // The marker takes the unit's x and z but floats 0.15 above its height: 2.0 becomes 2.15.
    EXPECT_FLOAT_EQ(at.y, 2.15f);
    EXPECT_FLOAT_EQ(at.z, 105.0f);
    EXPECT_EQ(hud.ui->Target.get(), goblin);
    EXPECT_EQ(hud.ui->TargetName->text(), "Goblin");
    EXPECT_EQ(hud.ui->HpText->text(), "7/20");
    EXPECT_EQ(hud.ui->LevelText->text(), "LV.3");

    // The target gone: both hidden again.
    engine::destroy(goblin->object());
    engine::testing::step_frames(1);
    EXPECT_FALSE(hud.marker->active_self());
    EXPECT_FALSE(hud.ui->object().active_self());
    hud.ui->SetTarget(nullptr);  // a missing unit changes nothing
    EXPECT_FALSE(hud.ui->object().active_self());
}

TEST_F(HudTest, KeyHintsOnlyBeforeTheTutorialIsDone) {
    // 2 and 3 lie on either side of the limit: hints stay for 0 and 2 and are removed for 3 and 7.
    for (int step : {0, 2, 3, 7}) {
        SCOPED_TRACE(step);
        hud_test::fresh_engine();
        // Written before the component is added, so the saved step is already there when KeyTuto
        // reads it.
        engine::prefs().set_int("Tuto", step);
        engine::Object* hints = engine::create_object("KeyTuto");
        hints->add_component<world::KeyTuto>();
        // Needed because the object may be gone after the next frame; the Ref then converts to
        // false, which the check compares with the expected outcome.
        const engine::Ref<engine::Object> ref(hints);
        engine::testing::step_frames(1);
        EXPECT_EQ(static_cast<bool>(ref), step < 3);
    }
}

}  // namespace
