/*
 * Runs a program as a child process and reads its output through a pipe. The constructor prepares
 * everything, forks, and keeps the child's pid and the pipe's read end. read_line() cuts lines
 * from pending_, which it refills from the pipe, and wait_for_prefix() is built on it, so lines it
 * passes over are gone. wait() collects the exit status into status_, which stop() and the
 * destructor check first, so a pid that was already collected is not signalled again.
 * permissions_bind_children() forks a probe that gives up the same capabilities as a child started
 * with honour_permissions.
 */
#include "support/child_process.hpp"

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace test_support {

namespace {

// Drops the capabilities that let root pass over file permissions, from every set, so that
// a program run next has them neither.
bool drop_permission_override() {
    if (::geteuid() != 0)
        return true;
    const int caps[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};
    // The bounding set has to shrink as well, because root regains capabilities from it at
    // execve().
    for (int cap : caps) {
        if (::prctl(PR_CAPBSET_READ, cap) == 1 && ::prctl(PR_CAPBSET_DROP, cap) != 0)
            return false;
    }
    // Version 3 of this interface spreads the capability bits over two 32-bit words, hence two
    // data elements; pid 0 means the caller. The sets are read first so that the other
    // capabilities stay as they are.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (int cap : caps) {
        // CAP_DAC_OVERRIDE is number 1, so it is bit 1 of word 0, mask 2.
        const std::uint32_t bit = 1u << (cap % 32);
        data[cap / 32].effective &= ~bit;
        data[cap / 32].permitted &= ~bit;
        data[cap / 32].inheritable &= ~bit;
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

// The parent's environment with the options' changes.
std::vector<std::string> child_environment(const ChildOptions& options) {
    std::vector<std::string> out;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // A variable named in the options is left out here whether it is to be set or removed.
        // Only those with a value are added below, so nullopt removes it and no name inherited
        // from the parent appears twice.
        bool replaced = false;
        for (const auto& [key, value] : options.environment)
            replaced = replaced || key == name;
        if (!replaced)
            out.push_back(entry);
    }
    for (const auto& [key, value] : options.environment) {
        if (value)
            out.push_back(key + "=" + *value);
    }
    return out;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const ChildOptions& options) {
    int fds[2];
    // With O_CLOEXEC both ends close at execve(), while the copies made by dup2() stay open as the
    // child's output.
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // Everything the child needs is made before the fork: after it, only calls that are
    // safe in a copy of a threaded process.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // envp points into these strings, so the vector must live until execve() has run.
    const std::vector<std::string> environment = child_environment(options);
    std::vector<char*> envp;
    for (const auto& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        if (options.merge_stderr)
            dup2(fds[1], STDERR_FILENO);
        if (options.honour_permissions && !drop_permission_override())
            _exit(126);
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only when execve() failed. The constructor has no word of this; it shows as exit
        // status 127 from wait(). _exit() avoids running the parent's exit handlers in the copy.
        _exit(127);
    }
    // While the parent held a write end, reading would never see the end of the output.
    close(fds[1]);
    pid_ = pid;
    out_fd_ = fds[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !status_)
        stop();
    if (out_fd_ >= 0)
        close(out_fd_);
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // A line already buffered is returned even when the timeout is zero. After reading
        // "ab\ncd", "ab" is returned and "cd" stays in pending_ for the next call.
        if (auto nl = pending_.find('\n'); nl != std::string::npos) {
            std::string line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || out_fd_ < 0)
            return std::nullopt;
        pollfd p{out_fd_, POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return std::nullopt;
        char buf[4096];
        ssize_t n = ::read(out_fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        // At the end of output, a last line without a newline is still returned once; the next
        // call gives nullopt.
        if (n <= 0) {
            if (pending_.empty())
                return std::nullopt;
            std::string line = std::move(pending_);
            pending_.clear();
            return line;
        }
        pending_.append(buf, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> ChildProcess::wait_for_prefix(const std::string& prefix,
                                                         std::chrono::milliseconds timeout) {
    // One deadline covers all lines, so a child that keeps printing other lines cannot extend the
    // wait.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        auto line = read_line(left);
        if (!line)
            return std::nullopt;
        if (line->rfind(prefix, 0) == 0)
            return line->substr(prefix.size());
    }
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
    // A child can be collected only once, so later calls answer from the stored status.
    if (status_)
        return status_;
    if (pid_ <= 0)
        return std::nullopt;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return status_;
        }
        // Checked after waitpid(), so a zero timeout still asks once.
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int ChildProcess::stop() {
    if (status_)
        return *status_;
    if (pid_ <= 0)
        return -1;
    kill(pid_, SIGTERM);
    if (auto s = wait(std::chrono::seconds(5)))
        return *s;
    // SIGKILL cannot be caught or ignored, so the wait below can block without a time limit.
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    status_ = -1;
    return -1;
}

bool permissions_bind_children() {
    // The probe runs once per process and later calls reuse its answer.
    static const bool binds = [] {
        const std::string file = (std::filesystem::temp_directory_path() /
                                  ("ironmere-permission-probe-" + std::to_string(::getpid())))
                                     .string();
        // The mode applies to later opens, so creating a read-only file through a write descriptor
        // works. The pid in the name keeps test programs running side by side apart.
        const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0444);
        if (fd < 0)
            return false;
        ::close(fd);
        const pid_t pid = fork();
        if (pid == 0) {
            if (!drop_permission_override())
                _exit(2);
            const int w = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
            // Only a refusal with EACCES counts as 0; any other outcome, a failed fork included,
            // makes the answer false.
            _exit(w < 0 && errno == EACCES ? 0 : 1);
        }
        int status = 0;
        const bool refused = pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
                             WEXITSTATUS(status) == 0;
        ::unlink(file.c_str());
        return refused;
    }();
    return binds;
}

std::string binary_path(const std::string& relative) {
    const char* dir = std::getenv("IRONMERE_BINARY_DIR");
    // A variable that is set but empty counts as not set.
    return std::string(dir && *dir ? dir : IRONMERE_TEST_BINARY_DIR) + "/" + relative;
}

}  // namespace test_support
