// The rank server program takes its port from the settings table every program reads:
// rank.port from the build's file, the environment or --set, with --port over them all, and
// a value that is no port stops it before it listens.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rank_fixture.hpp"
#include "support/child_process.hpp"

namespace {

using namespace std::chrono_literals;
using test_support::ChildOptions;
using test_support::ChildProcess;

// A loopback port that was free a moment ago.
std::uint16_t free_port() {
    // Binding with sin_port left at 0 lets the system choose a port, and getsockname reads back
    // which one. The socket is closed before returning so that the server under test can bind the
    // port itself. If a call fails the result is 0, which the callers check for.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

TEST(RankServerSettings, ThePortComesFromRankPortUnlessPortIsGiven) {
    rank_tests::TempDir dir;
    const std::string db = dir.file("rank.sqlite");
    const std::uint16_t a = free_port();
    const std::uint16_t b = free_port();
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::optional<std::string> environment;
        std::string expected;
    };
    // An empty expected value means that the system picks the port, so its number can't be known
    // beforehand. In the last case --port comes before --set on the command line and still wins,
    // so the order of the arguments doesn't decide.
    const std::vector<Case> cases = {
        {"--set", {"--set", "rank.port=" + std::to_string(a)}, std::nullopt, std::to_string(a)},
        {"environment", {}, std::to_string(b), std::to_string(b)},
        {"--port over --set",
         {"--port", "0", "--set", "rank.port=" + std::to_string(a)},
         std::nullopt,
         ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--db", db, "--seconds", "30"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ChildOptions o;
        o.environment.emplace_back("IRONMERE_RANK_PORT", c.environment);
        ChildProcess p(RANK_SERVER_PROGRAM, args, o);
        // Returns the text after the prefix, here the port as the server printed it, so the
        // comparisons below are between strings.
        const auto port = p.wait_for_prefix("listening on 127.0.0.1:", 20s);
        ASSERT_TRUE(port.has_value()) << c.what;
        if (c.expected.empty()) {
            // All that can be checked for --port 0 is that the port from --set was not used.
            EXPECT_NE(*port, std::to_string(a)) << c.what;
        } else {
            EXPECT_EQ(*port, c.expected) << c.what;
        }
        // The cases share one database file and partly the same port, so each server is stopped
        // before the next one starts.
        p.stop();
    }
}

TEST(RankServerSettings, ABadSettingStopsTheServerNamingTheKey) {
    rank_tests::TempDir dir;
    const std::string db = dir.file("rank.sqlite");
    // Three kinds of bad setting: a value that is no number, a number above 65535, and a key that
    // doesn't exist.
    for (const std::string bad : {"rank.port=abc", "rank.port=70000", "rank.nothing=1"}) {
        ChildOptions o;
        // The complaint may come on stderr, and read_line has to see it.
        o.merge_stderr = true;
        ChildProcess p(RANK_SERVER_PROGRAM, {"--db", db, "--set", bad}, o);
        const auto line = p.read_line(20s);
        ASSERT_TRUE(line.has_value()) << bad;
        // The part before '=' is the key, for example "rank.port" from "rank.port=70000", and the
        // message has to name it.
        EXPECT_NE(line->find(bad.substr(0, bad.find('='))), std::string::npos) << *line;
        EXPECT_EQ(line->find("listening"), std::string::npos) << *line;
        // The server must also end by itself, with exit status 1.
        EXPECT_EQ(p.wait(20s), std::optional<int>(1)) << bad;
    }
}

}  // namespace
