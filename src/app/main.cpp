// ironmere: the headless game client.

#include <csignal>
#include <cstdio>
#include <string>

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
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    // The journal is for tests that run the client in-process; the program keeps only a
    // short tail of it, so a long session does not grow with it.
    engine::journal().set_capacity(1024);

    app::Client client(*cl.options);
    std::string error;
    if (!client.start(&error)) {
        fmt::print(stderr, "ironmere: {}\n", error);
        return 1;
    }
    client.run();
    client.shutdown();
    engine::console_line(app::summary_line(client.summary()));
    return 0;
}
