/*
 * Checks that input events wait in a queue until begin_frame applies them, and that a key's down
 * and up flags last for one frame while its held state lasts until release. Named buttons are read
 * through the keys bound to them. The immediate-mode gui is tested alike: a press is queued by
 * label and answered by the matching button in the next pass.
 */
#include <gtest/gtest.h>

#include "engine/imgui.hpp"
#include "engine/input.hpp"

namespace engine {
namespace {

class InputTest : public testing::Test {
  protected:
    void SetUp() override { in.reset(); }
    Input in;
};

TEST_F(InputTest, KeysArePressedHeldAndReleasedPerFrame) {
    struct Frame {
        const char* feed;  // 'd' down, 'u' up, 't' tap, '-' nothing
        bool down, held, up;
    };
    // Rows build on each other: each starts from the key state the row before left, so their order
    // matters.
    const Frame frames[] = {
        {"-", false, false, false},
        {"d", true, true, false},
        {"-", false, true, false},
        {"d", false, true, false},  // a second press while held is no new press
        {"u", false, false, true},
        {"-", false, false, false},
        {"t", true, false, true},    // press and release within one frame
        {"u", false, false, false},  // releasing a key not held is nothing
    };
    int n = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(n++);
        switch (f.feed[0]) {
            case 'd':
                in.queue_key_down("Escape");
                break;
            case 'u':
                in.queue_key_up("Escape");
                break;
            case 't':
                in.queue_key_tap("Escape");
                break;
            default:
                break;
        }
        // Nothing changes before the frame applies the queue.
        in.begin_frame();
        EXPECT_EQ(in.get_key_down("Escape"), f.down);
        EXPECT_EQ(in.get_key("Escape"), f.held);
        EXPECT_EQ(in.get_key_up("Escape"), f.up);
        EXPECT_FALSE(in.get_key("Space"));
    }
}

TEST_F(InputTest, QueuedEventsWaitForTheFrame) {
    in.queue_key_down("Space");
    in.queue_pointer_move({120, 40});
    EXPECT_FALSE(in.get_key("Space"));
    EXPECT_EQ(in.pointer_position(), Vector2(0, 0));
    in.begin_frame();
    EXPECT_TRUE(in.get_key_down("Space"));
    EXPECT_EQ(in.pointer_position(), Vector2(120, 40));
    // A position that is not a number is dropped whole; the valid y of 1 is not taken either.
    in.queue_pointer_move({std::numeric_limits<float>::quiet_NaN(), 1});
    in.begin_frame();
    EXPECT_EQ(in.pointer_position(), Vector2(120, 40));
}

TEST_F(InputTest, PointerButtonsAndNamedButtonsFollowTheirKeys) {
    // Nothing is bound here, so Fire1 answers to pointer button 0 and LeftControl by default.
    in.queue_pointer_down(0);
    in.begin_frame();
    EXPECT_TRUE(in.get_pointer_button_down(0));
    EXPECT_TRUE(in.get_button_down("Fire1"));
    EXPECT_TRUE(in.get_button("Fire1"));
    EXPECT_FALSE(in.get_button("Fire2"));

    // A second key of the same button keeps it held when the first is released.
    in.queue_key_down("LeftControl");
    // Release and new press fall in the same frame, so Fire1 has a key held at its end and reports
    // no release.
    in.queue_pointer_up(0);
    in.begin_frame();
    EXPECT_TRUE(in.get_pointer_button_up(0));
    EXPECT_TRUE(in.get_button("Fire1"));
    EXPECT_FALSE(in.get_button_up("Fire1"));
    in.queue_key_up("LeftControl");
    in.begin_frame();
    EXPECT_TRUE(in.get_button_up("Fire1"));

    in.bind_button("Fire1", "F");
    in.queue_key_down("F");
    in.begin_frame();
    EXPECT_TRUE(in.get_button_down("Fire1"));
    // Takes effect at once, without begin_frame, though F itself is still held.
    in.clear_button("Fire1");
    EXPECT_FALSE(in.get_button("Fire1"));
    EXPECT_FALSE(in.get_button("NoSuchButton"));
}

TEST(ImmediateGuiTest, RecordsEachPassAndPressesAButtonOnceByLabel) {
    ImmediateGui g;
    // Declares the same gui each time; button returns true only in the pass where a press for its
    // label is used.
    const auto pass = [&](int* pressed_a, int* pressed_b) {
        g.begin_pass();
        g.box({10, 10, 170, 300});
        g.begin_scroll_view({20, 20, 150, 280}, {0, 0}, {0, 0, 100, 975});
        if (g.button({0, 0, 130, 20}, "A")) {
            ++*pressed_a;
        }
        if (g.button({0, 25, 130, 20}, "B")) {
            ++*pressed_b;
        }
        g.end_scroll_view();
        g.label({0, 0, 10, 10}, "fps");
        g.end_pass();
    };
    int a = 0;
    int b = 0;
    pass(&a, &b);
    EXPECT_EQ(g.button_labels(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(g.labels(), (std::vector<std::string>{"fps"}));
    // Element 2 was declared inside the scroll view and has depth 1; the label after its end is
    // back at 0.
    EXPECT_EQ(g.elements()[2].depth, 1);
    EXPECT_EQ(g.elements().back().depth, 0);

    g.press("B");
    g.press("Nothing");
    pass(&a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    pass(&a, &b);  // consumed: not pressed again, and the unmatched press was dropped
    EXPECT_EQ(b, 1);
    EXPECT_EQ(g.pending_presses(), 0u);
    EXPECT_TRUE(g.has_button("A"));
    EXPECT_FALSE(g.has_button("Nothing"));
}

}  // namespace
}  // namespace engine
