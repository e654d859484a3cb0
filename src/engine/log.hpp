#pragma once
// Two output channels of the platform layer, plus the journal tests read.
//
// * The engine log (info, warning, error): recorded in the journal and printed to stderr.
// * Console lines: whole lines on stdout, safe to write from any thread, also recorded.
//
// The journal keeps what a test may want to see happen: log lines, console lines, sounds,
// URLs opened, scenes loaded, quit requests, objects instantiated and destroyed, animator
// triggers and state enters, store saves. It is thread-safe.

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class JournalKind {
    log_info,
    log_warning,
    log_error,
    console,
    sound,
    url_opened,
    scene_loaded,
    quit,
    instantiated,
    destroyed,
    animator_trigger,
    animator_state,
    store_saved,
};

struct JournalEntry {
    JournalKind kind;
    std::string text;
};

class Journal {
  public:
    void record(JournalKind kind, std::string_view text);
    // The same, taking over a text made for the entry.
    void record_text(JournalKind kind, std::string&& text);
    std::vector<JournalEntry> entries() const;
    // Texts of every entry of one kind, oldest first.
    std::vector<std::string> texts(JournalKind kind) const;
    bool contains(JournalKind kind, std::string_view text) const;
    std::size_t count(JournalKind kind) const;
    std::size_t count(JournalKind kind, std::string_view text) const;
    void clear();
    // The journal keeps at most this many entries; the oldest go first.
    void set_capacity(std::size_t n);

  private:
    mutable std::mutex mutex_;
    std::vector<JournalEntry> entries_;
    std::size_t capacity_ = 200000;
};

Journal& journal();

enum class LogLevel { info, warning, error };

void log(LogLevel level, std::string_view text);
inline void log_info(std::string_view text) {
    log(LogLevel::info, text);
}
inline void log_warning(std::string_view text) {
    log(LogLevel::warning, text);
}
inline void log_error(std::string_view text) {
    log(LogLevel::error, text);
}

// A whole line on stdout (a newline is added), written atomically with respect to other
// console lines, from any thread.
// Control characters (line breaks, escapes) are written as blanks; the journal keeps the
// text as given.
void console_line(std::string_view text);
// `text` with every C0 and C1 control character replaced by a blank.
std::string terminal_safe(std::string_view text);

// Output switches (the journal records regardless): stderr for the engine log, stdout for
// console lines. Tests usually keep both on; the front end's quiet mode turns them down.
void set_log_echo(bool on);
void set_console_echo(bool on);
// With quiet set, only errors reach stderr.
void set_log_quiet(bool quiet);

}  // namespace engine
