// Connection points: a slot's neutral value, replacement and scoped connections; a signal's
// scoped listeners and changes during a call; links tied to an object's life; points and
// connections that outlive each other.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core_probe.hpp"
#include "engine/connection.hpp"
#include "engine/core.hpp"
#include "engine/testing.hpp"

namespace {

using engine::Connection;
using engine::Signal;
using engine::Slot;

class Connections : public ::testing::Test {
  protected:
    void SetUp() override { engine::testing::reset_engine(); }
};

TEST_F(Connections, ASlotAnswersItsNeutralValueWhileNothingIsConnected) {
    Slot<int(int)> plain;
    Slot<int()> seven(7);
    Slot<std::optional<int>()> maybe;
    Slot<void(int&)> none;
    int touched = 0;
    EXPECT_FALSE(plain.connected());
    EXPECT_EQ(plain(3), 0);
    EXPECT_EQ(seven(), 7);
    EXPECT_EQ(maybe(), std::nullopt);
    none(touched);
    EXPECT_EQ(touched, 0);

    {
        Connection c = plain.connect([](int x) { return x * 2; });
        Connection d = none.connect([](int& x) { ++x; });
        EXPECT_TRUE(plain.connected());
        EXPECT_TRUE(c.connected());
        EXPECT_EQ(plain(3), 6);
        none(touched);
        EXPECT_EQ(touched, 1);
    }
    // The connections ended with their scope.
    EXPECT_FALSE(plain.connected());
    EXPECT_EQ(plain(3), 0);
    none(touched);
    EXPECT_EQ(touched, 1);
}

TEST_F(Connections, ANewConnectReplacesAndTheOldConnectionLetsGoOfNothing) {
    Slot<std::string()> slot;
    Connection first = slot.connect([] { return std::string("first"); });
    Connection second = slot.connect([] { return std::string("second"); });
    EXPECT_FALSE(first.connected());
    EXPECT_TRUE(second.connected());
    EXPECT_EQ(slot(), "second");
    // Ending the replaced connection leaves its successor in place.
    first.disconnect();
    EXPECT_EQ(slot(), "second");
    second.disconnect();
    EXPECT_EQ(slot(), "");
    // Disconnecting twice, or an empty connection, does nothing.
    second.disconnect();
    Connection empty;
    EXPECT_FALSE(empty.connected());
    empty.disconnect();
    // An empty callable connects nothing and leaves what is connected.
    Connection third = slot.connect([] { return std::string("third"); });
    EXPECT_FALSE(slot.connect(nullptr).connected());
    EXPECT_EQ(slot(), "third");
}

TEST_F(Connections, AMovedConnectionKeepsTheLinkAndAnAssignedOneEndsTheOldLink) {
    Slot<int()> a, b;
    Connection ca = a.connect([] { return 1; });
    Connection moved = std::move(ca);
    EXPECT_TRUE(moved.connected());
    EXPECT_EQ(a(), 1);
    Connection cb = b.connect([] { return 2; });
    moved = std::move(cb);  // a's link ends, b's is held now
    EXPECT_EQ(a(), 0);
    EXPECT_EQ(b(), 2);
    EXPECT_TRUE(moved.connected());
}

TEST_F(Connections, ALinkTiedToATargetEndsTheMomentTheTargetIsDestroyed) {
    core_test::EventLog log;
    engine::Object* o = engine::create_object("owner");
    auto* owner = o->add_component<core_test::Probe>("P", &log);
    Slot<int()> slot;
    Signal<> signal;
    int heard = 0;
    Connection s = slot.connect(*owner, [] { return 5; });
    Connection g = signal.connect(*o, [&] { ++heard; });
    EXPECT_EQ(slot(), 5);
    signal.invoke();
    EXPECT_EQ(heard, 1);

    engine::destroy(o);  // dead at once; the memory (and a member Connection) stays a frame
    EXPECT_FALSE(s.connected());
    EXPECT_FALSE(g.connected());
    EXPECT_FALSE(slot.connected());
    EXPECT_EQ(slot(), 0);
    signal.invoke();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(signal.listener_count(), 0u);
    engine::runtime().step(0.0f);
    EXPECT_EQ(slot(), 0);
}

TEST_F(Connections, APointAndItsConnectionsMayEndInEitherOrder) {
    Connection from_slot, from_signal;
    {
        Slot<int()> slot;
        Signal<> signal;
        from_slot = slot.connect([] { return 1; });
        from_signal = signal.connect([] {});
    }
    EXPECT_FALSE(from_slot.connected());
    EXPECT_FALSE(from_signal.connected());
    from_slot.disconnect();
    from_signal.disconnect();

    auto slot = std::make_unique<Slot<int()>>();
    {
        Connection c = slot->connect([] { return 1; });
    }
    EXPECT_FALSE(slot->connected());
}

TEST_F(Connections, ASlotCallableMayEndOrReplaceItselfDuringTheCall) {
    Slot<int()> slot;
    Connection c;
    int calls = 0;
    c = slot.connect([&] {
        ++calls;
        c.disconnect();  // the callable being run stays alive until it returns
        return calls;
    });
    EXPECT_EQ(slot(), 1);
    EXPECT_EQ(slot(), 0);

    Connection replacement;
    c = slot.connect([&] {
        replacement = slot.connect([] { return 20; });
        return 10;
    });
    EXPECT_EQ(slot(), 10);
    EXPECT_EQ(slot(), 20);
    EXPECT_FALSE(c.connected());
}

TEST_F(Connections, ASignalsScopedListenersJoinItsOtherListenersInOrder) {
    Signal<const std::string&> signal;
    std::vector<std::string> heard;
    Connection late;
    const auto plain =
        signal.add_listener([&](const std::string& s) { heard.push_back("plain " + s); });
    Connection a = signal.connect([&](const std::string& s) { heard.push_back("a " + s); });
    Connection b = signal.connect([&](const std::string& s) {
        heard.push_back("b " + s);
        // Added during the call: heard from the next call on.
        if (!late.connected())
            late = signal.connect([&](const std::string& t) { heard.push_back("late " + t); });
    });
    Connection c;
    Connection d = signal.connect([&](const std::string& s) {
        heard.push_back("d " + s);
        c.disconnect();  // the call goes on with the list as it began
    });
    c = signal.connect([&](const std::string& s) { heard.push_back("c " + s); });
    EXPECT_EQ(signal.listener_count(), 5u);
    EXPECT_TRUE(c.connected());

    signal.invoke("one");
    EXPECT_EQ(heard, (std::vector<std::string>{"plain one", "a one", "b one", "d one", "c one"}));
    EXPECT_FALSE(c.connected());
    heard.clear();
    a.disconnect();
    signal.remove_listener(plain);
    signal.invoke("two");
    EXPECT_EQ(heard, (std::vector<std::string>{"b two", "d two", "late two"}));
    EXPECT_EQ(signal.listener_count(), 3u);
    // An empty callable adds nothing.
    EXPECT_FALSE(signal.connect(nullptr).connected());
    EXPECT_EQ(signal.listener_count(), 3u);
}

}  // namespace
