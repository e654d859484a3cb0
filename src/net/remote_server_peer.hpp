#pragma once
// The server end of the client's connection: turns each frame into a received packet and
// the connection's end into a `disconnected` event, both queued for the main thread.

#include <memory>

#include "net/event_manager.hpp"
#include "net/peer.hpp"
#include "net/user_token.hpp"

namespace KestrelClient {

class CRemoteServerPeer final : public Kestrel::IPeer,
                                public std::enable_shared_from_this<CRemoteServerPeer> {
  public:
    // Makes the peer and attaches it to `token` as its owner.
    static std::shared_ptr<CRemoteServerPeer> create(std::shared_ptr<Kestrel::CUserToken> token);

    const std::shared_ptr<Kestrel::CUserToken>& token() const { return token_; }
    // Held weakly: once the client service (its only owner) is gone, whatever arrives is
    // dropped.
    void set_eventmanager(const std::shared_ptr<CKestrelEventManager>& event_manager);

    // I/O thread: a fresh packet over a copy of the frame, cursor on the protocol id. A frame
    // that finds the queue full ends the connection (its removal path, with a log line).
    void on_message(Kestrel::Const<Kestrel::LentBuffer> buffer) override;
    // I/O thread: queues `disconnected`.
    void on_removed() override;
    void send(const Kestrel::CPacket& msg) override { token_->send(msg); }
    void disconnect() override {}
    void process_user_operation(Kestrel::CPacket&) override {}

    // The received packet for one lent frame (also what the benchmarks measure).
    static Kestrel::ReceivedPacket copy_frame(const Kestrel::LentBuffer& buffer,
                                              std::weak_ptr<Kestrel::IPeer> owner);

  private:
    explicit CRemoteServerPeer(std::shared_ptr<Kestrel::CUserToken> token)
        : token_(std::move(token)) {}

    std::shared_ptr<Kestrel::CUserToken> token_;
    std::weak_ptr<CKestrelEventManager> kestrel_eventmanager_;
};

}  // namespace KestrelClient
