// The effect pool: copies made on wake, fetches by index and by name, growth, hand-backs in
// first-in-first-out order, and no copy listed twice.

#include "engine/runtime.hpp"
#include "engine/testing.hpp"
#include "world/object_pool.hpp"

#include <gtest/gtest.h>

namespace {

class PoolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::testing::reset_engine();
        for (const char* name : {"A", "B", "C", "Fx"}) {
            engine::register_template(name, [name] { return engine::create_object(name); });
        }
        engine::register_template("Timed", [] {
            engine::Object* o = engine::create_object("Timed");
            o->add_component<world::effectDisable>()->lifetimer = 3.0f;
            return o;
        });
    }

    world::ObjectPool& make_pool(std::vector<std::string> templates,
                                 std::vector<std::int32_t> amounts, bool grow = true) {
        engine::DeferredWake wake;
        engine::Object* o = engine::create_object("Pool");
        auto* pool = o->add_component<world::ObjectPool>();
        pool->templates = std::move(templates);
        pool->amountToBuffer = std::move(amounts);
        pool->canGrow = grow;
        return *pool;
    }
};

TEST_F(PoolTest, CopiesPerTemplateComeFromTheBufferAmountsOrTheDefault) {
    world::ObjectPool& pool = make_pool({"A", "B", "C"}, {5, 1});
    EXPECT_EQ(world::ObjectPool::current.get(), &pool);
    EXPECT_EQ(pool.ready_count(0), 5u);
    EXPECT_EQ(pool.ready_count(1), 1u);
    EXPECT_EQ(pool.ready_count(2), 10u);
    engine::Object* container = pool.containerObject.get();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->name(), "ObjectPool");
    EXPECT_EQ(container->transform().child_count(), 16u);
    for (engine::Transform* c : container->transform().children()) {
        EXPECT_FALSE(c->object().active_self());
    }
}

TEST_F(PoolTest, AnEmptyListGrowsOnlyWhenAllowed) {
    for (bool grow : {false, true}) {
        SCOPED_TRACE(grow);
        SetUp();
        world::ObjectPool& pool = make_pool({"A"}, {}, grow);
        std::vector<engine::Object*> in_use;
        for (int i = 0; i < 10; ++i) {
            engine::Object* o = pool.GetObject(0);
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->transform().parent(), nullptr);
            EXPECT_EQ(o->name(), "A");
            in_use.push_back(o);
        }
        engine::Object* eleventh = pool.GetObject("A");
        if (!grow) {
            EXPECT_EQ(eleventh, nullptr);
            continue;
        }
        ASSERT_NE(eleventh, nullptr);
        EXPECT_TRUE(eleventh->active_self());
        pool.PoolObject(*eleventh);
        EXPECT_EQ(pool.ready_count(0), 1u);
        EXPECT_FALSE(eleventh->active_self());
    }
}

TEST_F(PoolTest, HandedBackCopiesWaitBehindTheOthers) {
    world::ObjectPool& pool = make_pool({"A"}, {3});
    engine::Object* first = pool.GetObject(0);
    engine::Object* second = pool.GetObject(0);
    pool.PoolObject(*first);
    engine::Object* third = pool.GetObject(0);
    EXPECT_NE(third, first);
    EXPECT_EQ(pool.GetObject(0), first);
    pool.PoolObject(*second);
    pool.PoolObject(*third);
    EXPECT_EQ(pool.GetObject(0), second);
    EXPECT_EQ(pool.GetObject(0), third);
}

TEST_F(PoolTest, NamesResolveToTheFirstTemplateWithThatName) {
    // Copies are filed by name, so even the second template's copies made on wake wait in
    // the first template's list.
    world::ObjectPool& pool = make_pool({"Fx", "Fx"}, {2, 3});
    EXPECT_EQ(pool.ready_count(0), 5u);
    EXPECT_EQ(pool.ready_count(1), 0u);
    engine::Object* o = pool.GetObject("Fx");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(pool.ready_count(0), 4u);
    engine::Object* from_second = pool.GetObject(1);  // its own list is empty: a fresh copy
    ASSERT_NE(from_second, nullptr);
    pool.PoolObject(*from_second);
    EXPECT_EQ(pool.ready_count(0), 5u);
    EXPECT_EQ(pool.ready_count(1), 0u);
    EXPECT_EQ(pool.GetObject("Nope"), nullptr);
    EXPECT_EQ(pool.GetObject(2), nullptr);
    EXPECT_EQ(pool.GetObject(-1), nullptr);
    // An object no template names is left as it is.
    engine::Object* stranger = engine::create_object("Stranger");
    pool.PoolObject(*stranger);
    EXPECT_TRUE(stranger->active_self());
    EXPECT_EQ(stranger->transform().parent(), nullptr);
}

TEST_F(PoolTest, NoCopyIsListedTwiceOrHandedOutTwice) {
    world::ObjectPool& pool = make_pool({"Timed"}, {2});
    // The copies were active while the pool filled; their armed return must not file them
    // a second time.
    engine::testing::step_seconds(4.0f);
    EXPECT_EQ(pool.ready_count(0), 2u);
    engine::Object* a = pool.GetObject(0);
    pool.PoolObject(*a);
    pool.PoolObject(*a);
    EXPECT_EQ(pool.ready_count(0), 2u);
    engine::Object* x = pool.GetObject(0);
    engine::Object* y = pool.GetObject(0);
    EXPECT_NE(x, y);

    // A copy in use hands itself back after its lifetime, counted from its activation.
    x->set_active(true);
    engine::testing::step_seconds(2.9f);
    EXPECT_TRUE(x->active_self());
    engine::testing::step_seconds(0.2f);
    EXPECT_FALSE(x->active_self());
    EXPECT_EQ(pool.ready_count(0), 1u);
    // Handed back early and shown again: the return armed by its first showing is gone.
    y->set_active(true);
    engine::testing::step_seconds(2.0f);
    pool.PoolObject(*y);
    engine::Object* again = pool.GetObject(0);
    engine::Object* again2 = pool.GetObject(0);
    ASSERT_TRUE(again == y || again2 == y);
    y->set_active(true);
    engine::testing::step_seconds(1.5f);
    EXPECT_TRUE(y->active_self());
}

TEST_F(PoolTest, ADestroyedReadyCopyIsReplacedByAFreshOne) {
    world::ObjectPool& pool = make_pool({"A"}, {1}, false);
    engine::Object* o = pool.GetObject(0);
    engine::Object* parent = engine::create_object("Unit");
    o->transform().set_parent(&parent->transform());
    pool.PoolObject(*o);
    engine::destroy(*o);  // destroyed while ready (its parent went)
    engine::Object* fresh = pool.GetObject(0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, o);
    EXPECT_EQ(pool.GetObject(0), nullptr);
}

TEST_F(PoolTest, ASecondPoolRemovesItselfAndLeavesTheFirst) {
    world::ObjectPool& first = make_pool({"A"}, {1});
    world::ObjectPool& second = make_pool({"B"}, {1});
    engine::Ref<engine::Object> second_object(&second.object());
    EXPECT_EQ(world::ObjectPool::current.get(), &first);
    EXPECT_FALSE(second_object);
}

}  // namespace
