#pragma once
// Starts a helper program (a stand-in server) as a child process for a test, reads its
// standard output line by line, and ends it when the object goes away.

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct ChildOptions {
    // stderr goes to the same pipe as stdout (read_line() then reads both).
    bool merge_stderr = false;
    // Variables set (a value) or removed (nullopt) in the child's environment.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    // The child runs without the power to pass over file permissions (root's
    // CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH), so that a read-only file or folder is
    // read-only to it also when the tests run as root. See permissions_bind_children().
    bool honour_permissions = false;
};

class ChildProcess {
  public:
    // Starts `program` with `args`; stdout is piped to this process, stderr is inherited
    // unless the options merge it.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const ChildOptions& options = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running() const { return pid_ > 0; }
    int pid() const { return pid_; }
    // The next line of the child's stdout, without its newline; nullopt on end of output or
    // when nothing arrives within `timeout`.
    std::optional<std::string> read_line(std::chrono::milliseconds timeout);
    // Reads lines until one starts with `prefix`; returns the rest of that line.
    std::optional<std::string> wait_for_prefix(const std::string& prefix,
                                               std::chrono::milliseconds timeout);
    // Sends SIGTERM, waits for the child and returns its exit status (-1 when killed by a signal).
    int stop();
    // Waits for the child to end by itself; nullopt when it has not ended within `timeout`.
    std::optional<int> wait(std::chrono::milliseconds timeout);

  private:
    int pid_ = -1;
    int out_fd_ = -1;
    std::string pending_;
    std::optional<int> status_;
};

// Whether a child started with honour_permissions is refused a write to a read-only file:
// always for an ordinary user; for root when its permission override can be dropped.
bool permissions_bind_children();

// Where CMake put a program of the build: <build folder>/<relative> (the environment
// variable IRONMERE_BINARY_DIR, when set, names another build folder).
std::string binary_path(const std::string& relative);

}  // namespace test_support
