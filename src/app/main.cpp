// ironmere: the headless game client.

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include <fmt/format.h>

#include "app/client.hpp"
#include "engine/log.hpp"

namespace {

// SIGINT, SIGTERM and SIGHUP (a closed terminal) end the session in order, with the summary
// and the profile saved. They are blocked in every thread (the I/O threads started later
// inherit the mask) and taken by one thread of their own with sigwait, so that no game code
// runs in a signal handler and no signal waits for a thread to reach a safe point.
class StopSignals {
  public:
    StopSignals() {
        sigemptyset(&set_);
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&set_, signal);
        pthread_sigmask(SIG_BLOCK, &set_, nullptr);
        waiter_ = std::thread([this] {
            int signal = 0;
            while (sigwait(&set_, &signal) == 0 && !done_.load())
                app::Client::request_stop();
        });
    }
    ~StopSignals() {
        done_.store(true);
        pthread_kill(waiter_.native_handle(), SIGTERM);
        waiter_.join();
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    sigset_t set_{};
    std::atomic<bool> done_{false};
    std::thread waiter_;
};

}  // namespace

int main(int argc, char** argv) {
    app::CommandLine cl = app::parse_command_line(argc, argv);
    if (!cl.options) {
        std::fputs(cl.output.c_str(), cl.exit_code == 0 ? stdout : stderr);
        return cl.exit_code;
    }

    const StopSignals stop_signals;

    // The journal is for tests that run the client in-process; the program keeps only a
    // short tail of it, so a long session does not grow with it.
    engine::journal().set_capacity(1024);

    app::Client client(*cl.options);
    std::string error;
    if (!client.start(&error)) {
        std::string_view rest = error;
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            fmt::print(stderr, "ironmere: {}\n", engine::terminal_safe(rest.substr(0, end)));
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        }
        return 1;
    }
    client.run();
    client.shutdown();
    const app::Summary summary = client.summary();
    engine::console_line(app::summary_line(summary));
    return summary.unsaved.empty() ? 0 : 1;
}
