#include "engine/log.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace engine {

void Journal::record(JournalKind kind, std::string_view text) {
    record_text(kind, std::string(text));
}

void Journal::record_text(JournalKind kind, std::string&& text) {
    std::lock_guard lock(mutex_);
    if (entries_.size() >= capacity_ && !entries_.empty()) {
        // Drop a quarter at a time (so that trimming is rare), and everything beyond the
        // capacity when it was lowered.
        const std::size_t excess = entries_.size() - capacity_;
        const std::size_t drop =
            std::min(entries_.size(), excess + std::max<std::size_t>(1, capacity_ / 4));
        entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    entries_.push_back({kind, std::move(text)});
}

std::vector<JournalEntry> Journal::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> Journal::texts(JournalKind kind) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : entries_) {
        if (e.kind == kind)
            out.push_back(e.text);
    }
    return out;
}

bool Journal::contains(JournalKind kind, std::string_view text) const {
    return count(kind, text) > 0;
}

std::size_t Journal::count(JournalKind kind) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(), [&](const JournalEntry& e) { return e.kind == kind; }));
}

std::size_t Journal::count(JournalKind kind, std::string_view text) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [&](const JournalEntry& e) { return e.kind == kind && e.text == text; }));
}

void Journal::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

void Journal::set_capacity(std::size_t n) {
    std::lock_guard lock(mutex_);
    capacity_ = std::max<std::size_t>(n, 1);
}

Journal& journal() {
    static Journal instance;
    return instance;
}

namespace {
std::atomic<bool> g_log_echo{true};
std::atomic<bool> g_console_echo{true};
std::atomic<bool> g_log_quiet{false};
std::mutex g_out_mutex;

void write_line(std::FILE* f, std::string_view prefix, std::string_view text) {
    std::lock_guard lock(g_out_mutex);
    std::fwrite(prefix.data(), 1, prefix.size(), f);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fputc('\n', f);
    std::fflush(f);
}
}  // namespace

void log(LogLevel level, std::string_view text) {
    JournalKind kind = JournalKind::log_info;
    std::string_view prefix = "[info] ";
    if (level == LogLevel::warning) {
        kind = JournalKind::log_warning;
        prefix = "[warning] ";
    } else if (level == LogLevel::error) {
        kind = JournalKind::log_error;
        prefix = "[error] ";
    }
    journal().record(kind, text);
    if (g_log_echo && (!g_log_quiet || level == LogLevel::error))
        write_line(stderr, prefix, text);
}

std::string terminal_safe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
        if (c < 0x20 || c == 0x7F) {
            out.push_back(' ');
        } else if (c == 0xC2 && next >= 0x80 && next < 0xA0) {
            out.push_back(' ');  // a C1 control character
            ++i;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

void console_line(std::string_view text) {
    journal().record(JournalKind::console, text);
    // Console lines carry text from servers and players: no control character may reach
    // the terminal, and a line stays one line.
    if (g_console_echo)
        write_line(stdout, "", terminal_safe(text));
}

void set_log_echo(bool on) {
    g_log_echo = on;
}
void set_console_echo(bool on) {
    g_console_echo = on;
}
void set_log_quiet(bool quiet) {
    g_log_quiet = quiet;
}

}  // namespace engine
