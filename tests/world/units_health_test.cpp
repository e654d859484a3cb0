// Hit points shown at the hit moment, damage texts, the hit-point bar, hit effects and the
// gathering reward.

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/animator.hpp"
#include "engine/log.hpp"
#include "record/language_mgr.hpp"
#include "units_fixture.hpp"
#include "world/items.hpp"
#include "world/tip_list_manager.hpp"

namespace units_test {
namespace {

// Rewards paid out during a test land in `given`, so a test can check both which item came and
// that nothing came at all.
class HealthTest : public BattleTest {
  protected:
    void SetUp() override {
        BattleTest::SetUp();
        // The handler captures this, so it must not be called once the fixture is gone. Pairs are
        // kept in order of arrival.
        backpack =
            world::backpack_receiver().connect([this](world::ItemType type, std::int64_t count) {
                given.emplace_back(world::item_index(type), count);
                return true;
            });
    }

    // The tip the battle scene's tip panel shows.
    static int& tip_shown() { return world::TipListManager::current->Tipcount; }

    // The damage texts on show, oldest first.
    static std::vector<world::DamageText*> shown_texts() {
        // Copies waiting in the pool are objects of the same type but inactive, so without the
        // hierarchy check they would be counted as shown.
        std::vector<world::DamageText*> out;
        for (world::DamageText* t : engine::find_objects_of_type<world::DamageText>()) {
            if (t->object().active_in_hierarchy())
                out.push_back(t);
        }
        return out;
    }
    static std::string text_of(world::DamageText* t) { return t->text()->text(); }

    // Item index and count. Tests that run several cases clear it between them.
    std::vector<std::pair<int, std::int64_t>> given;
    engine::Connection backpack;
};

TEST_F(HealthTest, OnlyTheLatestServerValueIsShownAndOnlyAtTheHitMoment) {
    world::NetworkObj* m = monster(1, {kFloorX, 0, kFloorZ}, 1, 100);
    world::ObjectState& hp = *m->objstate;
    // Two reports arrive before the hit. The later one replaces the earlier, so the single text
    // reads 100 - 60 = 40, not 10 followed by 30.
    hp.SetHP(90);
    hp.SetHP(60);
    EXPECT_EQ(hp.currentHp, 100);
    EXPECT_TRUE(shown_texts().empty());
    hp.Fireattack();
    EXPECT_EQ(hp.currentHp, 60);
    // The hit moment empties the pending list, which is why the second Fireattack below finds
    // nothing to apply.
    EXPECT_TRUE(hp.damageList.empty());
    ASSERT_EQ(shown_texts().size(), 1u);
    EXPECT_EQ(text_of(shown_texts()[0]), "40");
    EXPECT_EQ(shown_texts()[0]->text()->color(), world::DamageText::kLossColor);
    // Two units above the unit.
    EXPECT_EQ(shown_texts()[0]->transform().position(),
              m->transform().position() + engine::Vector3(0, 2, 0));
    // A hit moment with nothing pending shows the effect but changes nothing.
    hp.Fireattack();
    EXPECT_EQ(hp.currentHp, 60);
    // A bonfire's value is applied without effect.
    hp.SetHP(55);
    hp.nonEffectDamageApply();
    EXPECT_EQ(hp.currentHp, 55);
}

TEST_F(HealthTest, TextsAndBarsByValue) {
    struct Case {
        std::int32_t shown, next;
        const char* text;  // nullptr: no text
        bool bar;
    };
    const std::int32_t big = std::numeric_limits<std::int32_t>::max();
    const std::int32_t low = std::numeric_limits<std::int32_t>::min();
    // A text appears only for a loss and shows the old value minus the new one, even past zero: 50
    // to -5 gives 55. The widest loss, 2147483647 - (-2147483648) = 4294967295, does not fit in 32
    // bits, so the subtraction has to be made in a wider type. The bar shows for values above zero
    // and below the maximum of 100, so 100 itself, 0, -5 and both extremes hide it.
    const Case cases[] = {
        {50, 50, nullptr, true}, {50, 80, nullptr, true},         {50, 49, "1", true},
        {50, 0, "50", false},    {50, 100, nullptr, false},       {100, 1, "99", true},
        {50, -5, "55", false},   {big, low, "4294967295", false}, {low, big, nullptr, false},
    };
    std::int32_t sn = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shown << " -> " << c.next);
        // A new SN for each case gives a new unit whose shown value is c.shown, so no bar state
        // carries over from the case before.
        world::NetworkObj* m = monster(++sn, {kFloorX, 0, kFloorZ}, 1, c.shown);
        world::ObjectState& hp = *m->objstate;
        EXPECT_FALSE(hp.HpSlider->object().active_self());  // hidden after every creation
        hp.OnHpSet(c.next);
        EXPECT_EQ(hp.currentHp, c.next);
        const auto texts = shown_texts();
        if (c.text == nullptr) {
            EXPECT_TRUE(texts.empty());
        } else {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(text_of(texts[0]), c.text);
        }
        EXPECT_EQ(hp.HpSlider->object().active_self(), c.bar);
        // Removal can show a text of its own for the hit points left, so the texts are cleared
        // after it. In the other order that text would spoil the next case's count.
        bm().DeleteUser(sn, false);
        for (world::DamageText* t : shown_texts())
            t->DestroyThis();
    }
}

TEST_F(HealthTest, HitEffectsFollowTheUnitAndUnknownEffectsShowNothing) {
    world::NetworkObj* m = monster(20);
    world::ObjectState& hp = *m->objstate;
    for (int effect : {world::kEffectNormalHit, world::kEffectAreaLoss, world::kEffectHealing,
                       world::kEffectSkillHit}) {
        // A drop of exactly one shows that the effect was taken from the pool instead of being
        // built anew.
        const std::size_t ready = pool().ready_count(effect);
        hp.DamageApply(effect);
        EXPECT_EQ(pool().ready_count(effect), ready - 1);
        // The copy hangs below the unit's transform, which is what makes it move along with the
        // unit. It sits one unit above the unit's origin.
        engine::Transform* shown = m->transform().find(scenes::effect_template_names()[effect]);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->object().active_self());
        EXPECT_EQ(shown->position(), m->transform().position() + engine::Vector3(0, 1, 0));
    }
    // Numbers outside the known effects must be passed over without a sound or a failure. The
    // sound count below still has to be one.
    hp.DamageApply(9);
    hp.DamageApply(-1);
    // Only a normal hit plays the unit's hit sound.
    EXPECT_EQ(engine::journal().count(engine::JournalKind::sound, "hit"), 1u);
    // Effects hand themselves back after their lifetime.
    engine::testing::step_seconds(1.5f);
    EXPECT_EQ(m->transform().find("HitNormal"), nullptr);
    EXPECT_EQ(pool().ready_count(world::kEffectNormalHit), 10u);
}

TEST_F(HealthTest, GatheringRewardsByMaterialAndWeapon) {
    struct Case {
        const char* what;
        std::int32_t level;  // the resource template (and its material)
        int weapon;
        std::initializer_list<double> draw;
        int item, count;
        int message;
        bool green;
    };
    // The item index is the level minus one. The count doubles, and the text turns to the gain
    // colour, in the rows where axe 1 or axe 4 draws a 1. The same draw with axe 5 or the sword
    // gives a single item, and so does axe 4 with a 0.
    const Case cases[] = {
        {"fruit by hand", 1, 0, {}, 0, 1, 386, false},
        {"wood, axe 5 never doubles", 2, 5, {1}, 1, 1, 387, false},
        {"stone, axe 4 drawing 1", 3, 4, {1}, 2, 2, 388, true},
        {"gold, axe 4 drawing 0", 4, 4, {0}, 3, 1, 392, false},
        {"diamond, axe 1 drawing 1", 5, 1, {1}, 4, 2, 393, true},
        {"amethyst, a sword", 6, 8, {1}, 5, 1, 394, false},
    };
    player::MyPlayer* me = local_player(1, {kFloorX - 3, 0, kFloorZ});
    engine::testing::step_frames(1, 0.0f);  // the player starts: its equipment is its own
    std::int32_t sn = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        given.clear();
        tip_shown() = 0;
        // The weapon the server reported, worn by the player's own equipment.
        ASSERT_NE(me->myEquip.get(), nullptr);
        // The worn weapon decides whether the reward can double, so it has to be changed before
        // the hit or the previous case's weapon would count.
        ASSERT_TRUE(me->myEquip->OnUpdateItem(world::kWeaponSlot, c.weapon));
        world::NetworkObj* res = resource(++sn, {kFloorX, 0, kFloorZ}, c.level, 10);
        ASSERT_NE(res, nullptr);
        // Both the target transform and the target SN must point at this resource. With only one
        // of them right no reward is paid.
        me->target = &res->transform();
        me->m_targetSn = sn;
        // A row whose weapon makes no draw can leave its scripted value unread. Clearing first
        // keeps that value out of the next row.
        engine::random().clear_script();
        engine::random().script(c.draw);
        res->objstate->SetHP(9);
        res->objstate->Fireattack();
        ASSERT_EQ(given.size(), 1u);
        EXPECT_EQ(given[0], std::make_pair(c.item, std::int64_t{c.count}));
        // Only the fruit, item 0, raises the tip. The counter is set back to 0 at the top of each
        // case so that an earlier tip cannot satisfy this.
        EXPECT_EQ(tip_shown(), c.item == 0 ? 1 : 0);
        const auto texts = shown_texts();
        ASSERT_EQ(texts.size(), 1u);
        // On a rewarded hit the plain loss number gives way to the material's message followed by
        // the count.
        EXPECT_EQ(text_of(texts[0]),
                  record::LanguageMgr::GetMsg(c.message) + (c.count == 2 ? " +2" : " +1"));
        EXPECT_EQ(texts[0]->text()->color(),
                  c.green ? world::DamageText::kGainColor : world::DamageText::kLossColor);
        EXPECT_TRUE(engine::journal().contains(engine::JournalKind::animator_trigger,
                                               res->object().name() + ":hit"));
        EXPECT_TRUE(engine::journal().contains(engine::JournalKind::sound, "strike"));
        texts[0]->DestroyThis();
        bm().DeleteUser(sn, false);  // the removal gives the remaining hit points' reward
        EXPECT_EQ(given.size(), 2u);
        for (world::DamageText* t : shown_texts())
            t->DestroyThis();
    }
}

TEST_F(HealthTest, NoRewardWithoutTheLocalPlayersTargetOrAMaterial) {
    world::NetworkObj* res = resource(40, {kFloorX, 0, kFloorZ}, 1, 10);
    // Each step from 10 to 5, 4 and 3 is a real loss, so the missing target condition is the only
    // thing that can hold the reward back.
    res->objstate->OnHpSet(5);  // no local player yet
    player::MyPlayer* me = local_player(1, {kFloorX - 3, 0, kFloorZ});
    res->objstate->OnHpSet(4);  // the local player has no target
    me->target = &res->transform();
    // The transform matches but the SN does not, since the resource is 40. The SN has to agree as
    // well.
    me->m_targetSn = 999;
    res->objstate->OnHpSet(3);  // its target is another unit
    EXPECT_TRUE(given.empty());

    // A monster has no material: the plain number stays.
    world::NetworkObj* m = monster(41, {kFloorX + 2, 0, kFloorZ}, 1, 10);
    // Here both target conditions hold, which leaves the missing material as the only reason for
    // no reward.
    me->target = &m->transform();
    me->m_targetSn = 41;
    // Texts from the losses above may still be on show and would break the count of one below.
    for (world::DamageText* t : shown_texts())
        t->DestroyThis();
    m->objstate->OnHpSet(8);
    EXPECT_TRUE(given.empty());
    ASSERT_EQ(shown_texts().size(), 1u);
    EXPECT_EQ(text_of(shown_texts()[0]), "2");
}

TEST_F(HealthTest, RemovalShowsTheRemainingHitPointsOnce) {
    // The unit still has 7 hit points when it is removed, so the removal shows a loss of 7.
    world::NetworkObj* m = monster(50, {kFloorX, 0, kFloorZ}, 1, 7);
    bm().DeleteUser(50, true);
    EXPECT_EQ(engine::journal().count(engine::JournalKind::sound, "swing"), 1u);
    ASSERT_EQ(shown_texts().size(), 1u);
    EXPECT_EQ(text_of(shown_texts()[0]), "7");
    (void)m;
    // The damage text faces the camera and rises by one unit per second.
    world::DamageText* t = shown_texts()[0];
    const float y = t->transform().position().y;
    // 30 frames of 1/60 s make half a second, hence a rise of 0.5. The further second below
    // outlasts the text's time on show.
    engine::testing::step_frames(30, 1.0f / 60.0f);
    EXPECT_NEAR(t->transform().position().y, y + 0.5f, 1e-3f);
    engine::testing::step_seconds(1.0f);
    EXPECT_TRUE(shown_texts().empty());  // back in the pool
}

}  // namespace
}  // namespace units_test
