// Scene loading by build index, objects kept across loads, templates and resources, and
// the lookups by tag and name.

#include <gtest/gtest.h>

#include "core_probe.hpp"
#include "engine/core.hpp"
#include "engine/testing.hpp"

namespace {

using core_test::EventLog;
using core_test::Plain;
using core_test::Probe;

// Registers two scenes whose builders attach probes to the shared log, so that tearing down one
// scene and waking the other can be read as a single sequence. A builder runs afresh on every
// load.
class Scenes : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::testing::reset_engine();
        engine::register_scene(0, "Title", [this](engine::Scene& s) {
            engine::Object* root = s.create_object("title root");
            engine::create_object("title child", &root->transform())
                ->add_component<Probe>("Old", &log);
        });
        // Index 1 is left out, so the build indices in use have a gap.
        engine::register_scene(2, "Battle", [this](engine::Scene& s) {
            s.create_object("battle root")->add_component<Probe>("New", &log);
        });
    }
    EventLog log;
};

TEST_F(Scenes, TheOldSceneIsTornDownBeforeTheNewOneWakesAtTheEndOfTheFrame) {
    ASSERT_TRUE(engine::runtime().load_scene_now(0));
    EXPECT_EQ(engine::active_scene().name(), "Title");
    // Uses up the start of Old, so that the log compared below begins with its update.
    engine::runtime().step(0.0f);
    log.clear();

    Probe* old = engine::find_object("title root/title child")->get_component<Probe>();
    // Inside a frame this only files a request. It returns true at once, but Old still gets its
    // late update before the swap.
    old->on_update = [](Probe&) { EXPECT_TRUE(engine::load_scene(2)); };
    engine::runtime().step(0.0f);
    // The old tree is disabled and destroyed before anything in the new scene wakes. New has no
    // start yet; that comes with the next step.
    EXPECT_EQ(log.joined(), "Old:update Old:late Old:disable Old:destroy New:awake New:enable");
    EXPECT_EQ(engine::active_scene().build_index(), 2);
    EXPECT_EQ(engine::active_scene().name(), "Battle");
    EXPECT_EQ(engine::find_object("title root"), nullptr);
    EXPECT_NE(engine::find_object("battle root"), nullptr);
    EXPECT_EQ(engine::journal().texts(engine::JournalKind::scene_loaded),
              (std::vector<std::string>{"Title", "Battle"}));
    log.clear();
    engine::runtime().step(0.0f);
    EXPECT_EQ(log.joined(), "New:start New:update New:late");

    // An unknown index or name is refused at the call itself, not at the end of a frame.
    EXPECT_FALSE(engine::load_scene(7));
    EXPECT_FALSE(engine::load_scene("Nowhere"));
    EXPECT_TRUE(engine::load_scene("Title"));
    engine::runtime().step(0.0f);
    EXPECT_EQ(engine::active_scene().name(), "Title");

    // Each load is a scene of its own, also where the new one takes the old one's memory.
    const std::uint64_t first = engine::active_scene().id();
    // Loads the scene that is already active. It still gets a new id, so scenes should be told
    // apart by id, not by address or build index.
    ASSERT_TRUE(engine::runtime().load_scene_now(0));
    EXPECT_NE(engine::active_scene().id(), first);
    EXPECT_NE(engine::runtime().persistent_scene().id(), engine::active_scene().id());
}

TEST_F(Scenes, AnImmediateLoadInsideAFrameWaitsForItsEnd) {
    engine::runtime().load_scene_now(0);
    Probe* old = engine::find_object("title root/title child")->get_component<Probe>();
    // Even the immediate load must not pull the scene away from under a running update pass. It
    // reports true, and the late hook below still finds "Title" active.
    old->on_update = [](Probe&) { EXPECT_TRUE(engine::runtime().load_scene_now(2)); };
    old->on_late = [](Probe&) { EXPECT_EQ(engine::active_scene().name(), "Title"); };
    log.clear();
    engine::runtime().step(0.0f);
    EXPECT_EQ(engine::active_scene().name(), "Battle");
    EXPECT_EQ(log.count("Old:late"), 1u);
}

TEST_F(Scenes, KeptObjectsSurviveAndEverythingElseReadsEmpty) {
    engine::runtime().load_scene_now(0);
    engine::Object* kept = engine::create_object("network");
    engine::Object* kept_child = engine::create_object("service", &kept->transform());
    kept_child->add_component<Probe>("Kept", &log);
    // Only the child is passed, but its root "network" is kept as well, as the checks after the
    // load show.
    engine::dont_destroy_on_load(*kept_child);  // the whole tree goes along
    // A Ref turns false once its object is destroyed, which a raw pointer cannot show.
    engine::Ref<engine::Object> gone = engine::find_object("title root");
    ASSERT_TRUE(gone);

    engine::runtime().load_scene_now(2);
    EXPECT_FALSE(gone);
    EXPECT_EQ(log.count("Kept:destroy"), 0u);
    EXPECT_TRUE(kept->alive());
    // Kept objects move over to the persistent scene. Lookups by path still find them there.
    EXPECT_EQ(kept->scene(), &engine::runtime().persistent_scene());
    EXPECT_EQ(engine::find_object("network/service"), kept_child);
}

TEST_F(Scenes, AsyncLoadReportsProgressOverFramesAndIsDoneWhenActive) {
    engine::runtime().load_scene_now(0);
    auto op = engine::load_scene_async(2);
    ASSERT_NE(op, nullptr);
    EXPECT_FLOAT_EQ(op->progress(), 0.0f);
    std::vector<float> seen;
    // The limit of 10 frames makes a load that never finishes fail at the assertion below instead
    // of looping forever.
    for (int i = 0; i < 10 && !op->is_done(); ++i) {
        engine::runtime().step(0.1f);
        seen.push_back(op->progress());
        // Being done and the new scene being active must change in the same frame, so code that
        // polls is_done never sees the old scene afterwards.
        EXPECT_EQ(op->is_done(), engine::active_scene().build_index() == 2);
    }
    ASSERT_TRUE(op->is_done());
    ASSERT_GE(seen.size(), 2u);
    // Progress may stand still between frames but never goes back.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LT(seen.front(), 1.0f);
    EXPECT_FLOAT_EQ(seen.back(), 1.0f);

    // Held activation stops at 0.9 and keeps the old scene.
    auto held = engine::load_scene_async(0);
    held->set_allow_scene_activation(false);
    // An unheld load finishes within 10 such frames, as shown above, so after this many it is only
    // the flag that holds this one.
    for (int i = 0; i < 10; ++i)
        engine::runtime().step(0.1f);
    EXPECT_FLOAT_EQ(held->progress(), 0.9f);
    EXPECT_FALSE(held->is_done());
    EXPECT_EQ(engine::active_scene().build_index(), 2);
    held->set_allow_scene_activation(true);
    // A single step is enough once the flag is back, because only the activation was left.
    engine::runtime().step(0.1f);
    EXPECT_TRUE(held->is_done());
    EXPECT_EQ(engine::active_scene().build_index(), 0);
    EXPECT_EQ(engine::load_scene_async(9), nullptr);
}

TEST_F(Scenes, ResourcesAndTemplatesBuildFreshTrees) {
    engine::register_resource("Monster/Wolf", [] {
        engine::Object* root = engine::create_object("Wolf");
        engine::create_object("Body", &root->transform())->add_component<Plain>();
        return root;
    });
    EXPECT_EQ(engine::load_resource("Monster/Bear"), nullptr);
    // This gives the template only; each instantiate call below runs the builder and makes a
    // separate tree.
    const engine::Template* wolf = engine::load_resource("Monster/Wolf");
    ASSERT_NE(wolf, nullptr);
    engine::Object* parent = engine::create_object("Units");
    // Moves the parent off the origin, so that world and local positions differ and cannot be
    // confused.
    parent->transform().set_position({10, 0, 0});
    engine::Object* a =
        engine::instantiate(*wolf, {1, 0, 0}, engine::Quaternion(1, 0, 0, 0), &parent->transform());
    engine::Object* b = engine::instantiate(*wolf);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(a->transform().find("Body"), b->transform().find("Body"));
    EXPECT_EQ(a->transform().parent(), &parent->transform());
    EXPECT_EQ(a->transform().position(), engine::Vector3(1, 0, 0)) << "world position";
    // The position passed in is a world position: 1 - 10 gives the local x of -9.
    EXPECT_EQ(a->transform().local_position(), engine::Vector3(-9, 0, 0));
    // Entries are filed under the resource path, not under the object name "Wolf".
    EXPECT_EQ(engine::journal().count(engine::JournalKind::instantiated, "Monster/Wolf"), 2u);

    // A builder that returns null makes instantiate return null.
    engine::register_template("Broken", [] { return nullptr; });
    EXPECT_EQ(engine::instantiate("Broken"), nullptr);
}

TEST_F(Scenes, LookupsSkipDeadAndInactiveObjects) {
    engine::Object* a = engine::create_object("a");
    engine::Object* b = engine::create_object("b");
    engine::Object* c = engine::create_object("c");
    for (auto* o : {a, b, c})
        o->set_tag("Enemy");
    b->set_active(false);
    // No step follows, so lookups must skip the object from the moment it is destroyed. With b
    // inactive, only c is left to find.
    engine::destroy(a);
    EXPECT_EQ(engine::find_with_tag("Enemy"), c);
    EXPECT_EQ(engine::find_all_with_tag("Enemy"), std::vector<engine::Object*>{c});
    EXPECT_EQ(engine::find_with_tag("Player"), nullptr);
    EXPECT_EQ(engine::find_object("b"), nullptr);
    EXPECT_EQ(engine::find_object("c"), c);

    // A null log is allowed, because the probe checks it before writing.
    Probe* p = b->add_component<Probe>("P", nullptr);
    EXPECT_EQ(engine::find_object_of_type<Probe>(), nullptr);
    // The argument true also takes in components on inactive objects; the lookup in children below
    // follows the same rule.
    EXPECT_EQ(engine::find_object_of_type<Probe>(true), p);
    EXPECT_EQ(b->get_component_in_children<Probe>(), nullptr);
    EXPECT_EQ(b->get_component_in_children<Probe>(true), p);
}

}  // namespace
