#include "net/remote_server_peer.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/log.hpp"

namespace KestrelClient {

std::shared_ptr<CRemoteServerPeer> CRemoteServerPeer::create(
    std::shared_ptr<Kestrel::CUserToken> token) {
    std::shared_ptr<CRemoteServerPeer> peer(new CRemoteServerPeer(std::move(token)));
    peer->token_->set_peer(peer);
    return peer;
}

void CRemoteServerPeer::set_eventmanager(
    const std::shared_ptr<CKestrelEventManager>& event_manager) {
    kestrel_eventmanager_ = event_manager;
}

Kestrel::ReceivedPacket CRemoteServerPeer::copy_frame(const Kestrel::LentBuffer& buffer,
                                                      std::weak_ptr<Kestrel::IPeer> owner) {
    // The lent buffer holds zeros after its frame, so copying the frame alone gives the same
    // 1024 bytes as copying it whole.
    const int body =
        static_cast<std::int16_t>(static_cast<std::uint16_t>(buffer[0] | (buffer[1] << 8)));
    const std::size_t length =
        std::clamp<std::size_t>(static_cast<std::size_t>(std::max(body, 0)) + 2, 2, buffer.size());
    return Kestrel::make_received_packet(buffer.first(length), std::move(owner));
}

void CRemoteServerPeer::on_message(Kestrel::Const<Kestrel::LentBuffer> buffer) {
    std::shared_ptr<CKestrelEventManager> events = kestrel_eventmanager_.lock();
    if (!events || token_->removed())
        return;
    if (events->enqueue_network_message(copy_frame(buffer.Value, weak_from_this())))
        return;
    // The server is further ahead than the game will ever catch up with at one message a
    // frame: the connection counts as broken, and what arrives after this is not kept.
    engine::log_error(fmt::format(
        "network: {} received messages wait unhandled; the server is too far ahead and the "
        "connection is closed",
        events->max_messages()));
    Kestrel::CNetworkService::close_clientsocket(token_);
}

void CRemoteServerPeer::on_removed() {
    if (std::shared_ptr<CKestrelEventManager> events = kestrel_eventmanager_.lock()) {
        events->enqueue_network_event(NETWORK_EVENT::disconnected);
    }
}

}  // namespace KestrelClient
