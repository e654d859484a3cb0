#pragma once
// The connection manager of one server session, and the session base.
//
// A session component adds a CNetworkManager to its own object. The manager owns a client
// service, takes the server from its session (a battle server by index, or the rank server)
// and its endpoint from the settings (battle.hosts by that index, battle.port; rank.host,
// rank.port), routes received packets to its message_receiver and
// connection events to the session on its object, forwards sends, and after every
// disconnect adds a fresh client service (the old one stays and still passes on what it had
// queued). Main thread only.

#include <cstdint>
#include <string_view>

#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "net/client_service.hpp"
#include "net/event_manager.hpp"
#include "net/packet.hpp"

namespace Kestrel {

// The abstract server session: the dispatcher that every received packet goes to, and the
// connection handlers the connection manager calls.
class NetParTitle : public engine::Component {
  public:
    // Every received packet, cursor on the protocol id (the first pop). A pop past the end
    // raises PacketError, which ends that frame's hand-off and nothing else.
    virtual void on_recv(CPacket& msg) = 0;
    // The connection is made / lost.
    virtual void on_connected() {}
    virtual void on_Disconnected() {}
    // True for the rank-server session: a manager connected with connectRankServer routes
    // its events to that session, any other manager to a battle session.
    virtual bool serves_rank_server() const { return false; }
};

class CNetworkManager : public engine::Component {
  public:
    void awake() override;

    // Connects to battle server `server_index` (0..5; anything else: no connection and no
    // event). Success arrives later as on_connected of the session.
    void connect(std::int32_t server_index);
    // Marks this manager as the rank server's and connects to the rank host.
    void connectRankServer();
    // The client service's send: true when handed to the connection, false after the
    // broken connection was shown. The caller's handle is empty afterwards.
    bool send(PooledPacket&& msg);
    // Closes the connection when the current client service is connected.
    void Disconnect();
    bool is_connected() const;

    // The callbacks registered with each client service.
    void on_status_changed(KestrelClient::NETWORK_EVENT status);
    void on_message(CPacket& msg);

    // The manager the battle packet builders send through: the one whose wake step (or
    // rebuild after a disconnect) ran last.
    static engine::Ref<CNetworkManager>& packet_builders_target();

    // The current client service (replaced after every disconnect).
    engine::Ref<KestrelClient::CKestrelClientService> gameserver;
    // Receives every packet; the session stores itself here before it connects.
    engine::Ref<NetParTitle> message_receiver;
    // True once connectRankServer ran.
    bool SaveServer = false;

  private:
    // Adds a fresh client service and registers with it.
    void wake_step();
    // The session on this object that hears this manager's connection events.
    NetParTitle* session() const;
};

// A one-line log utility of the message package: "[thread id] text" to the engine log.
class CLogManager {
  public:
    static void log(std::string_view format);
};

}  // namespace Kestrel
