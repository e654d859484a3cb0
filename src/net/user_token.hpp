#pragma once
// One established connection: its socket (a transport), the stream reassembly, its peer and
// the send queue of private packet copies with at most one send in flight.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "net/message_resolver.hpp"
#include "net/packet.hpp"
#include "net/peer.hpp"
#include "net/transport.hpp"

namespace Kestrel {

// A send on a connection that has been removed or closed.
class ConnectionClosed : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class CUserToken : public std::enable_shared_from_this<CUserToken> {
  public:
    static std::shared_ptr<CUserToken> create(std::unique_ptr<ITransport> transport);
    ~CUserToken();

    CUserToken(const CUserToken&) = delete;
    CUserToken& operator=(const CUserToken&) = delete;

    // Attaches the owner. Set before receiving starts; the peer is held weakly, so a
    // completion arriving after the owner is gone drops what it carries.
    void set_peer(std::weak_ptr<IPeer> peer);
    std::shared_ptr<IPeer> peer() const { return peer_.lock(); }

    // Queues a private copy of `msg` and starts sending when nothing is in flight. The
    // caller keeps its packet. Raises ConnectionClosed once the connection has been removed
    // or closed; an error raised while starting the send also reaches the caller (the copy
    // stays queued and the connection is closed).
    void send(const CPacket& msg);
    // Shuts down the sending direction and closes the socket; the ended receive then takes
    // the removal path, which tells the peer once.
    void disconnect();

    // Completion entry points for the transport (I/O thread).
    void receive_completed(const IoResult& result);
    void send_completed(const IoResult& result);

    // Starts the receive chain (once the peer is attached).
    void begin_receive();

    // The removal path: clears the send queue, closes the socket and tells the peer. Runs
    // at most once; later calls do nothing.
    void on_removed();

    bool removed() const { return removed_.load(std::memory_order_acquire); }
    bool closed() const { return closed_.load(std::memory_order_acquire); }
    std::size_t sending_queue_count() const;
    const CMessageResolver& message_resolver() const { return message_resolver_; }

  private:
    explicit CUserToken(std::unique_ptr<ITransport> transport);

    // One receive's outcome; true when the next receive should start.
    bool process_receive(const IoResult& result);
    void on_message(Const<LentBuffer> buffer);

    // The bytes of one send operation.
    struct SendWindow {
        const std::uint8_t* data;
        std::size_t size;
    };
    // Send side; these three run under cs_sending_queue and return the window to send next.
    SendWindow start_send();
    SendWindow send_window();
    std::optional<SendWindow> process_send(const IoResult& result);
    // Starts sending `window` (not under the lock) and continues while sends finish at once.
    void issue(SendWindow window);
    void close_socket() noexcept;
    std::unique_ptr<CPacket> take_copy();
    void recycle(std::unique_ptr<CPacket> copy);

    std::unique_ptr<ITransport> transport_;
    CMessageResolver message_resolver_;
    PacketBuffer receive_buffer_{};
    std::weak_ptr<IPeer> peer_;

    mutable std::mutex cs_sending_queue_;
    std::deque<std::unique_ptr<CPacket>> sending_queue_;
    // The copy whose send is still in flight after the queue was cleared: the socket may
    // still be reading it, so it lives until that send completes.
    std::unique_ptr<CPacket> orphan_;
    std::vector<std::unique_ptr<CPacket>> spare_copies_;
    bool send_in_flight_ = false;
    std::int32_t send_offset_ = 0;
    std::int32_t send_length_ = 0;

    std::atomic<bool> removed_{false};
    std::atomic<bool> closed_{false};
};

// The receive chain and removal path of client connections.
class CNetworkService {
  public:
    // Starts the first receive of a freshly connected token.
    static void begin_receive(const std::shared_ptr<CUserToken>& token) { token->begin_receive(); }
    // The removal path.
    static void close_clientsocket(const std::shared_ptr<CUserToken>& token) {
        token->on_removed();
    }
};

}  // namespace Kestrel
