#pragma once
// The game-facing end of the message package: a scene component that sets up the packet
// pool, resolves a server's host name and opens the connection, and moves what the I/O
// threads report over to the main thread. Its per-frame step passes at most one received
// packet and then at most one connection event to the callbacks registered with it. At most
// the setting net.max_queued_frames of received packets wait (4096 by default); a server that
// gets further ahead loses the connection, as if it had closed it.
//
// It owns the game's only send call. A send that cannot be handed to a live connection
// returns false and shows the broken connection through the points the battle HUD's message
// line and the battle die screen connect.
//
// Main thread, except where noted. An I/O completion that arrives after the component was
// destroyed finds only weak references and drops what it carries; a connection completing
// after that is closed at once.

#include <asio/ip/address.hpp>
#include <asio/ip/address_v4.hpp>
#include <asio/ip/address_v6.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/connection.hpp"
#include "engine/object.hpp"
#include "net/event_manager.hpp"
#include "net/packet.hpp"
#include "net/remote_server_peer.hpp"
#include "net/user_token.hpp"

namespace KestrelClient {

// The text a failed send shows on the battle HUD.
inline constexpr std::string_view kConnectionBrokenText = "The connection is broken.";

// Where a failed send shows itself, in this order; each owner connects its point for as long
// as it lives, and a point nobody connected is skipped.
struct BrokenConnectionDisplay {
    // The battle HUD's message line (given kConnectionBrokenText).
    engine::Slot<void(std::string_view text)> show_message;
    // The battle session's die screen.
    engine::Slot<void()> show_die_screen;
};

class CKestrelClientService : public engine::Component {
  public:
    using StatusChangedHandler = std::function<void(NETWORK_EVENT status)>;
    using MessageHandler = std::function<void(Kestrel::CPacket& msg)>;

    CKestrelClientService();
    ~CKestrelClientService() override;

    void awake() override;
    void update() override;
    void on_application_quit() override;
    void on_destroy() override;

    // Resolves `DnsName` (the last IPv4 address it lists) and starts connecting to it on
    // `port`. A second call logs "re connected." and connects again on the same service. No
    // address, a failed lookup or a port outside 1..65535: nothing happens, no event
    // follows.
    void connects(std::string_view DnsName, std::int32_t port);
    // True from the moment a connection was made; stays true after it ends.
    bool is_connected() const;
    // Hands the packet to the connection, which copies it, and returns it to the pool:
    // true. Without a live connection (none made yet, removed, closed): the packet is
    // discarded, the broken connection is shown, false. The caller's handle is empty
    // afterwards either way.
    bool send(Kestrel::PooledPacket&& msg);
    // Closes the connection, when one was made.
    void QuitDisconnect();

    // Chained callbacks, called in the order added.
    void add_status_changed_handler(StatusChangedHandler handler);
    void add_message_handler(MessageHandler handler);

    const std::shared_ptr<CKestrelEventManager>& event_manager() const { return event_manager_; }
    // The peer of the connection made, or empty.
    std::shared_ptr<CRemoteServerPeer> gameserver() const;
    const std::shared_ptr<Kestrel::CNetworkService>& service() const { return service_; }

    // Synchronous host lookup on the calling thread (no address-configured filtering, so a
    // loopback-only machine still finds 127.0.0.1): the last address of the family.
    static std::optional<asio::ip::address_v4> GetIPV4(std::string_view strHostName);
    static std::optional<asio::ip::address_v6> GetIPV6(std::string_view strHostName);
    // The choice itself: the last address of the wanted family in lookup order.
    static std::optional<asio::ip::address> last_address(std::span<const asio::ip::address> list,
                                                         bool v6);

    static BrokenConnectionDisplay& broken_connection_display();
    // Shows the broken connection (also used by the connection manager when it has no
    // service).
    static void report_broken_connection();

  private:
    struct Link;

    std::shared_ptr<CKestrelEventManager> event_manager_;
    std::shared_ptr<Link> link_;
    std::shared_ptr<Kestrel::CNetworkService> service_;
    std::vector<StatusChangedHandler> appcallback_on_status_changed_;
    std::vector<MessageHandler> appcallback_on_message_;
};

}  // namespace KestrelClient
