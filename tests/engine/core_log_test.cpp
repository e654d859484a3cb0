// The engine log, console lines and the journal.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/log.hpp"

namespace {

TEST(Journal, RecordsEachChannelUnderItsOwnKind) {
    // There is no fixture here, and the journal is shared by the whole process, so entries of
    // earlier tests would spoil the exact counts below.
    engine::journal().clear();
    // Turning the echo off does not stop the recording, as the counts below show.
    engine::set_log_echo(false);
    engine::set_console_echo(false);
    engine::log_info("i");
    engine::log_warning("w");
    engine::log_error("e");
    engine::console_line("c");
    engine::log_error("e");
    struct Case {
        engine::JournalKind kind;
        const char* text;
        std::size_t count;
    };
    // The last row is the negative case: "e" was logged twice as an error, so it must count 0
    // under log_info.
    for (const Case c :
         {Case{engine::JournalKind::log_info, "i", 1},
          Case{engine::JournalKind::log_warning, "w", 1},
          Case{engine::JournalKind::log_error, "e", 2}, Case{engine::JournalKind::console, "c", 1},
          Case{engine::JournalKind::log_info, "e", 0}}) {
        EXPECT_EQ(engine::journal().count(c.kind, c.text), c.count) << c.text;
    }
    EXPECT_EQ(engine::journal().entries().size(), 5u);
    EXPECT_EQ(engine::journal().texts(engine::JournalKind::log_error),
              (std::vector<std::string>{"e", "e"}));
}

TEST(Journal, KeepsAtMostItsCapacityDroppingTheOldest) {
    engine::Journal j;
    for (int i = 0; i < 100; ++i)
        j.record(engine::JournalKind::console, std::to_string(i));
    j.set_capacity(8);
    j.record(engine::JournalKind::console, "new");
    const auto texts = j.texts(engine::JournalKind::console);
    // The bound is an upper limit, not an exact size, so the journal may drop more than the bare
    // minimum as long as the newest entry stays.
    EXPECT_LE(texts.size(), 8u) << "a lowered capacity holds at once";
    EXPECT_EQ(texts.back(), "new");
    for (int i = 0; i < 50; ++i)
        j.record(engine::JournalKind::sound, "s");
    // The limit covers entries of all kinds together: the sound entries push out console lines
    // too.
    EXPECT_LE(j.entries().size(), 8u);
    EXPECT_EQ(j.entries().back().text, "s");
}

TEST(Journal, ConsoleLinesFromManyThreadsAreAllRecorded) {
    engine::journal().clear();
    engine::set_console_echo(false);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The number is captured by value, because the loop variable changes while the thread may
        // still be running.
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i)
                engine::console_line("thread " + std::to_string(t));
        });
    }
    // All writers must have finished before the counts are read. Each thread writes its own text,
    // so a lost line shows up as fewer than 500 for that thread.
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(
            engine::journal().count(engine::JournalKind::console, "thread " + std::to_string(t)),
            500u);
    }
}

TEST(ConsoleLine, ControlCharactersNeverReachTheTerminal) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Each control character becomes one blank, also the two-byte one: "c1 " plus \xc2\x9b gives
    // two blanks, one of them from the input. That literal is split because "2" would otherwise be
    // read as part of the hex escape. Other multi-byte text passes through unchanged, and so does
    // a lead byte cut off at the end of the string.
    for (const Case c : {Case{"plain text", "plain text"}, Case{"two\nlines", "two lines"},
                         Case{"\x1b[31mred\x1b[0m", " [31mred [0m"}, Case{"tab\there", "tab here"},
                         Case{"c1 \xc2\x9b"
                              "2J",
                              "c1  2J"},
                         Case{"keeps \xc3\xa9 and \xea\xb0\x80", "keeps \xc3\xa9 and \xea\xb0\x80"},
                         Case{"del\x7f", "del "}, Case{"cut \xc2", "cut \xc2"}}) {
        EXPECT_EQ(engine::terminal_safe(c.in), c.out) << c.in;
    }
    // The journal keeps what was given.
    engine::journal().clear();
    engine::set_console_echo(false);
    engine::console_line("a\nb");
    EXPECT_TRUE(engine::journal().contains(engine::JournalKind::console, "a\nb"));
}

}  // namespace
