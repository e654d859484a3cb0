// ironmere: the headless game client.

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "app/client.hpp"
#include "engine/log.hpp"

namespace {

extern "C" void on_stop_signal(int) {
    app::Client::request_stop();
}

}  // namespace

int main(int argc, char** argv) {
    app::CommandLine cl = app::parse_command_line(argc, argv);
    if (!cl.options) {
        std::fputs(cl.output.c_str(), cl.exit_code == 0 ? stdout : stderr);
        return cl.exit_code;
    }

    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    // A closed terminal (SIGHUP) ends the session like an interrupt or a stop: in order,
    // with the summary and the profile saved.
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &sa, nullptr);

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
