#pragma once
// The hand-off between the I/O threads and the main thread: connection events and received
// packets, each in its own first-in-first-out queue, both under one lock.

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
    void enqueue_network_event(NETWORK_EVENT event_type);
    bool has_event() const;
    // Raises std::logic_error when the queue is empty.
    NETWORK_EVENT dequeue_network_event();

    void enqueue_network_message(Kestrel::ReceivedPacket buffer);
    bool has_message() const;
    // Raises std::logic_error when the queue is empty.
    Kestrel::ReceivedPacket dequeue_network_message();

  private:
    mutable std::mutex cs_event_;
    std::deque<NETWORK_EVENT> network_events_;
    std::deque<Kestrel::ReceivedPacket> network_message_events_;
};

}  // namespace KestrelClient
