/*
 * Joins the network listener to the Service on one io context. Bodies that arrive go to the
 * service, and flush() then moves the waiting replies from it to the listener; the end of a write
 * triggers the next flush. The hostile timer and the signal handler run on the same context and
 * push their output out through flush_all().
 */
#include "servers/rank/server.hpp"

#include <asio.hpp>
#include <csignal>
#include <vector>

#include "servers/wire/listener.hpp"

namespace rank_server {

// Replies go out as soon as a request is answered, all that wait in one write; a client
// whose outbox is full is not read until its replies have left.
struct Server::Impl : server_wire::ConnectionHandler {
    // Declaration order is construction order here: the listener is built from opt, and the timer
    // and signal set need the listener's io context. Moving either above the listener would use it
    // before it exists.
    ServerOptions opt;
    Service& service;
    server_wire::Listener listener;
    asio::steady_timer hostile_timer;
    asio::signal_set signals;

    Impl(ServerOptions o, Service& s)
        : opt(std::move(o)),
          service(s),
          listener(opt, *this),
          hostile_timer(listener.io()),
          signals(listener.io()) {
        // Taken over before the program announces its port, so that no early signal finds
        // the default action in place.
        if (opt.handle_signals) {
            signals.add(SIGTERM);
            signals.add(SIGINT);
            signals.add(SIGUSR1);
        }
    }

    void opened(ClientId id) override { service.connect(id); }

    void received(ClientId id, const std::vector<std::vector<std::uint8_t>>& bodies) override {
        for (const auto& body : bodies)
            service.receive(id, body);
        // One flush after the whole batch lets its replies share a write.
        flush(id);
    }

    void closed(ClientId id) override { service.disconnect(id); }

    void sent(ClientId id) override {
        // Flushing first empties the ready replies, which accepts_input counts against the outbox
        // limit.
        flush(id);
        listener.resume_reading(id);
    }

    bool accepts_input(ClientId id) override { return service.accepts_input(id); }

    void flush(ClientId id) {
        // Replies stay queued in the service meanwhile; sent() calls flush again.
        if (listener.busy(id))
            return;
        std::vector<std::uint8_t> out;
        // Closing is considered only when no output is left, so a final frame queued before the
        // close request is still handed over.
        if (service.take_output(id, out))
            listener.send(id, std::move(out));
        else if (service.close_requested(id))
            listener.close(id);
    }

    void flush_all() {
        for (auto id : listener.connections())
            flush(id);
    }

    void started() override {
        // The rate is a divisor in schedule_hostile, so zero must not get there.
        if (service.hostile() && opt.hostile_rate > 0)
            schedule_hostile();
        if (opt.handle_signals)
            wait_signal();
    }

    void wait_signal() {
        signals.async_wait([this](const asio::error_code& ec, int sig) {
            if (ec || listener.stopping())
                return;
            if (sig != SIGUSR1) {
                listener.shutdown();
                return;
            }
            release_held();
            // One async_wait delivers one signal, so it is armed again after SIGUSR1 but not after
            // a shutdown.
            wait_signal();
        });
    }

    void schedule_hostile() {
        // A rate of 5 gives a wait of 0.2 s. The cast is needed because fractional seconds do not
        // convert implicitly to the timer's integer ticks.
        hostile_timer.expires_after(std::chrono::duration_cast<asio::steady_timer::duration>(
            std::chrono::duration<double>(1.0 / opt.hostile_rate)));
        hostile_timer.async_wait([this](const asio::error_code& ec) {
            if (ec || listener.stopping())
                return;
            service.hostile_tick();
            flush_all();
            schedule_hostile();
        });
    }

    void release_held() {
        service.release_held();
        flush_all();
    }
};

Server::Server(ServerOptions options, Service& service)
    : impl_(std::make_unique<Impl>(std::move(options), service)) {
    serve_with(impl_->listener);
}

// Defined here, where Impl is complete, as the unique_ptr needs to delete it.
Server::~Server() = default;

void Server::release_held() {
    // Posted instead of called, so the service's queues are touched on the thread that runs the io
    // context.
    asio::post(impl_->listener.io(), [impl = impl_.get()] { impl->release_held(); });
}

}  // namespace rank_server
