#include "net/io_runtime.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>

#include "engine/log.hpp"
#include "net/asio_transport.hpp"
#include "net/user_token.hpp"

namespace Kestrel {

namespace {

// One I/O thread serves the game's one or two connections best: a completion that starts
// the next send runs on the same thread without waking another. Every socket is still
// touched only on its own strand, so more threads would be safe.
constexpr std::size_t kIoThreads = 1;
// How long shutdown lets the I/O threads finish the removals that its disconnects start.
constexpr auto kDrainTime = std::chrono::milliseconds(500);

std::unique_ptr<IoRuntime>& slot() {
    static std::unique_ptr<IoRuntime> runtime;
    return runtime;
}

void shutdown_at_exit() {
    IoRuntime::shutdown();
}

}  // namespace

IoRuntime& IoRuntime::instance() {
    std::unique_ptr<IoRuntime>& runtime = slot();
    if (!runtime) {
        static const bool registered = [] {
            // The journal must outlive the runtime: completions still write console lines
            // while shutdown drains them.
            engine::journal();
            std::atexit(shutdown_at_exit);
            return true;
        }();
        static_cast<void>(registered);
        const std::size_t n =
            std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kIoThreads);
        runtime.reset(new IoRuntime(n));
    }
    return *runtime;
}

bool IoRuntime::running() {
    return slot() != nullptr;
}

void IoRuntime::shutdown() {
    std::unique_ptr<IoRuntime>& runtime = slot();
    if (!runtime)
        return;
    runtime->stop_and_release();
    runtime.reset();
}

IoRuntime::IoRuntime(std::size_t threads)
    : context_(static_cast<int>(threads)),
      work_(std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(
          asio::make_work_guard(context_))) {
    running_threads_ = threads;
    threads_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i)
        threads_.emplace_back([this] { run_thread(); });
}

IoRuntime::~IoRuntime() {
    // stop_and_release has joined the threads; this frees the context, destroying the
    // handlers that never ran (they own the sockets of pending connect attempts).
    if (!threads_.empty())
        stop_and_release();
}

void IoRuntime::run_thread() {
    for (;;) {
        try {
            context_.run();
            break;
        } catch (...) {
            // Handlers catch everything themselves; keep the thread serving regardless.
        }
    }
    std::lock_guard lock(mutex_);
    --running_threads_;
    threads_done_.notify_all();
}

void IoRuntime::register_connection(const std::shared_ptr<CUserToken>& token,
                                    AsioTransport* transport) {
    std::lock_guard lock(mutex_);
    std::erase_if(connections_, [](const Registered& r) { return r.token.expired(); });
    connections_.push_back({token, transport});
}

std::size_t IoRuntime::live_connections() {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(connections_.begin(), connections_.end(),
                      [](const Registered& r) { return !r.token.expired(); }));
}

std::vector<std::pair<std::shared_ptr<CUserToken>, AsioTransport*>> IoRuntime::connections() {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::shared_ptr<CUserToken>, AsioTransport*>> out;
    for (const Registered& r : connections_) {
        if (auto token = r.token.lock())
            out.emplace_back(std::move(token), r.transport);
    }
    return out;
}

void IoRuntime::stop_and_release() {
    // 1. Disconnect every connection.
    for (auto& [token, transport] : connections()) {
        try {
            token->disconnect();
        } catch (...) {
        }
    }
    // 2. Let the removals run: without the work guard, run() returns once nothing is
    // pending any more; a connection that does not end in time is cut off below.
    work_.reset();
    {
        std::unique_lock lock(mutex_);
        threads_done_.wait_for(lock, kDrainTime, [this] { return running_threads_ == 0; });
    }
    // 3. Stop and join.
    context_.stop();
    for (std::thread& t : threads_) {
        if (t.joinable())
            t.join();
    }
    threads_.clear();
    // 4. Release the sockets and strands that outlive this runtime in other owners' hands.
    for (auto& [token, transport] : connections())
        transport->abandon();
    std::lock_guard lock(mutex_);
    connections_.clear();
}

}  // namespace Kestrel
