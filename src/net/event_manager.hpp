#pragma once
// The hand-off between the I/O threads and the main thread: connection events and received
// packets, each in its own first-in-first-out queue, both under one lock.
//
// The main thread takes one received packet a frame, so a server that sends faster than the
// frame rate builds a queue: the packet queue holds a bounded number, and a packet that
// finds it full is refused (the connection then counts as broken).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "net/packet.hpp"

namespace KestrelClient {

// A connection event as the main thread hears it. `end` is never raised.
enum class NETWORK_EVENT : std::uint8_t { connected = 0, disconnected = 1, end = 2 };

class CKestrelEventManager {
  public:
    static constexpr std::size_t kDefaultMaxMessages = 4096;

    explicit CKestrelEventManager(std::size_t max_messages = kDefaultMaxMessages)
        : max_messages_(max_messages < 1 ? 1 : max_messages) {}

    void enqueue_network_event(NETWORK_EVENT event_type);
    bool has_event() const;
    // Raises std::logic_error when the queue is empty.
    NETWORK_EVENT dequeue_network_event();

    // False, and the packet is dropped, when max_messages() packets wait already.
    bool enqueue_network_message(Kestrel::ReceivedPacket buffer);
    bool has_message() const;
    // Raises std::logic_error when the queue is empty.
    Kestrel::ReceivedPacket dequeue_network_message();
    std::size_t max_messages() const { return max_messages_; }

  private:
    const std::size_t max_messages_;
    mutable std::mutex cs_event_;
    std::deque<NETWORK_EVENT> network_events_;
    std::deque<Kestrel::ReceivedPacket> network_message_events_;
};

}  // namespace KestrelClient
