#pragma once
// The application's one asio::io_context and its I/O threads. Created on first need (the
// first connect); shut down in order by shutdown(): every connection is disconnected, the
// threads are given a moment to run the resulting removals, then the context is stopped,
// the threads joined, the sockets of connections still referenced elsewhere released, and
// the context freed. A later connect creates a fresh runtime.
//
// instance() and shutdown() are called on the main thread.

#include <asio/io_context.hpp>
#include <asio/strand.hpp>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Kestrel {

class AsioTransport;
class CUserToken;

class IoRuntime {
  public:
    using Strand = asio::strand<asio::io_context::executor_type>;

    // The running runtime, created with its I/O threads when there is none.
    static IoRuntime& instance();
    // Whether a runtime is running now.
    static bool running();
    // Disconnect, stop, join, free. Does nothing when no runtime runs. Also run once at
    // process exit.
    static void shutdown();

    asio::io_context& context() { return context_; }
    Strand make_strand() { return asio::make_strand(context_); }

    // Connections register (with the transport they own) so that shutdown can disconnect
    // them and release their sockets before the context goes away.
    void register_connection(const std::shared_ptr<CUserToken>& token, AsioTransport* transport);
    // Registered connections still alive.
    std::size_t live_connections();

    std::size_t thread_count() const { return threads_.size(); }

    IoRuntime(const IoRuntime&) = delete;
    IoRuntime& operator=(const IoRuntime&) = delete;
    ~IoRuntime();

  private:
    explicit IoRuntime(std::size_t threads);
    void run_thread();
    struct Registered {
        std::weak_ptr<CUserToken> token;
        AsioTransport* transport;
    };
    std::vector<std::pair<std::shared_ptr<CUserToken>, AsioTransport*>> connections();
    void stop_and_release();

    asio::io_context context_;
    std::unique_ptr<asio::executor_work_guard<asio::io_context::executor_type>> work_;
    std::vector<std::thread> threads_;

    std::mutex mutex_;
    std::condition_variable threads_done_;
    std::size_t running_threads_ = 0;
    std::vector<Registered> connections_;
};

}  // namespace Kestrel
