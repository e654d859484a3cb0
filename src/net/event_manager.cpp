/*
 * Hands connection events and received packets between threads through two first-in, first-out
 * queues under one mutex. The has_ checks and the dequeue calls lock separately, so checking and
 * then taking is reliable only with a single consuming thread.
 */
#include "net/event_manager.hpp"

#include <stdexcept>

namespace KestrelClient {

void CKestrelEventManager::enqueue_network_event(NETWORK_EVENT event_type) {
    std::lock_guard lock(cs_event_);
    network_events_.push_back(event_type);
}

bool CKestrelEventManager::has_event() const {
    std::lock_guard lock(cs_event_);
    return !network_events_.empty();
}

NETWORK_EVENT CKestrelEventManager::dequeue_network_event() {
    std::lock_guard lock(cs_event_);
    if (network_events_.empty())
        throw std::logic_error("no network event queued");
    const NETWORK_EVENT e = network_events_.front();
    network_events_.pop_front();
    return e;
}

bool CKestrelEventManager::enqueue_network_message(Kestrel::ReceivedPacket buffer) {
    std::lock_guard lock(cs_event_);
    // With a limit of 4096, the 4096th packet is still queued and the next is refused; a refused
    // packet goes away with the parameter.
    if (network_message_events_.size() >= max_messages_)
        return false;
    network_message_events_.push_back(std::move(buffer));
    return true;
}

bool CKestrelEventManager::has_message() const {
    std::lock_guard lock(cs_event_);
    return !network_message_events_.empty();
}

Kestrel::ReceivedPacket CKestrelEventManager::dequeue_network_message() {
    std::lock_guard lock(cs_event_);
    if (network_message_events_.empty())
        throw std::logic_error("no network message queued");
    // Moved out first, because pop_front destroys the element.
    Kestrel::ReceivedPacket p = std::move(network_message_events_.front());
    network_message_events_.pop_front();
    return p;
}

}  // namespace KestrelClient
