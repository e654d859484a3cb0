#include "net/client_service.hpp"

#include <fmt/format.h>
#include <netdb.h>
#include <sys/socket.h>

#include <asio/ip/tcp.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>

#include "engine/log.hpp"
#include "engine/settings.hpp"
#include "net/connector.hpp"

namespace KestrelClient {

// What the I/O threads may reach of a client service: the peer slot and the event queues,
// by weak reference. The component holds the only strong references.
struct CKestrelClientService::Link {
    std::mutex mutex;
    std::shared_ptr<CRemoteServerPeer> gameserver;
    // Peers of earlier connections of this service (a second connects while the first
    // connection lives): a token holds its peer only weakly, so they are kept here to go on
    // passing their frames and their loss to the same queues, and to be closed with it.
    std::vector<std::shared_ptr<CRemoteServerPeer>> earlier;
    std::weak_ptr<CKestrelEventManager> event_manager;
    bool closed = false;  // the component is gone

    // The connected callback (normally on an I/O thread).
    static void on_connected_gameserver(const std::weak_ptr<Link>& weak,
                                        const std::shared_ptr<Kestrel::CUserToken>& server_token) {
        std::shared_ptr<Link> link = weak.lock();
        if (!link) {
            server_token->disconnect();
            return;
        }
        std::shared_ptr<CRemoteServerPeer> peer = CRemoteServerPeer::create(server_token);
        std::shared_ptr<CKestrelEventManager> events = link->event_manager.lock();
        peer->set_eventmanager(events);
        {
            std::lock_guard lock(link->mutex);
            if (link->closed) {
                server_token->disconnect();
                return;
            }
            if (link->gameserver)
                link->earlier.push_back(std::move(link->gameserver));
            link->gameserver = peer;
        }
        if (events)
            events->enqueue_network_event(NETWORK_EVENT::connected);
    }
};

CKestrelClientService::CKestrelClientService() : link_(std::make_shared<Link>()) {}

CKestrelClientService::~CKestrelClientService() = default;

void CKestrelClientService::awake() {
    Kestrel::CPacketBufferManager::initialize(512);
    const std::int64_t max_messages = engine::settings().get_int(
        "net.max_queued_frames",
        static_cast<std::int64_t>(CKestrelEventManager::kDefaultMaxMessages));
    event_manager_ = std::make_shared<CKestrelEventManager>(
        static_cast<std::size_t>(std::clamp<std::int64_t>(max_messages, 1, INT32_MAX)));
    link_->event_manager = event_manager_;
}

void CKestrelClientService::update() {
    if (!event_manager_)
        return;
    if (event_manager_->has_message()) {
        Kestrel::ReceivedPacket msg = event_manager_->dequeue_network_message();
        try {
            for (std::size_t i = 0; i < appcallback_on_message_.size(); ++i) {
                if (appcallback_on_message_[i])
                    appcallback_on_message_[i](*msg);
            }
        } catch (const std::exception& e) {
            // A malformed message (a pop past its end, say) ends this frame's step only;
            // a waiting event passes in a later frame.
            engine::log_error(fmt::format("network message handler failed: {}", e.what()));
            return;
        } catch (...) {
            engine::log_error("network message handler failed");
            return;
        }
    }
    if (event_manager_->has_event()) {
        const NETWORK_EVENT status = event_manager_->dequeue_network_event();
        for (std::size_t i = 0; i < appcallback_on_status_changed_.size(); ++i) {
            if (appcallback_on_status_changed_[i])
                appcallback_on_status_changed_[i](status);
        }
    }
}

void CKestrelClientService::on_application_quit() {
    QuitDisconnect();
}

void CKestrelClientService::on_destroy() {
    // Nobody can hear this connection any more: close it, and close one that completes
    // later at once.
    std::vector<std::shared_ptr<CRemoteServerPeer>> peers;
    {
        std::lock_guard lock(link_->mutex);
        link_->closed = true;
        peers = link_->earlier;
        if (link_->gameserver)
            peers.push_back(link_->gameserver);
    }
    for (const std::shared_ptr<CRemoteServerPeer>& peer : peers)
        peer->token()->disconnect();
}

void CKestrelClientService::connects(std::string_view DnsName, std::int32_t port) {
    if (service_) {
        engine::log_error("re connected.");
    } else {
        service_ = std::make_shared<Kestrel::CNetworkService>();
    }
    Kestrel::CConnector connector(service_);
    std::weak_ptr<Link> weak = link_;
    connector.add_connected_callback([weak](const std::shared_ptr<Kestrel::CUserToken>& token) {
        Link::on_connected_gameserver(weak, token);
    });
    const std::optional<asio::ip::address_v4> address = GetIPV4(DnsName);
    if (!address)
        return;
    if (port < 1 || port > 65535) {
        engine::log_error(fmt::format("network: port {} is outside 1..65535", port));
        return;
    }
    connector.connect(asio::ip::tcp::endpoint(*address, static_cast<unsigned short>(port)),
                      asio::ip::tcp::v4());
}

bool CKestrelClientService::is_connected() const {
    return gameserver() != nullptr;
}

std::shared_ptr<CRemoteServerPeer> CKestrelClientService::gameserver() const {
    std::lock_guard lock(link_->mutex);
    return link_->gameserver;
}

bool CKestrelClientService::send(Kestrel::PooledPacket&& msg) {
    Kestrel::PooledPacket packet = std::move(msg);
    try {
        std::shared_ptr<CRemoteServerPeer> peer = gameserver();
        if (!peer)
            throw Kestrel::ConnectionClosed("no connection has been made");
        peer->send(*packet);
        Kestrel::CPacket::destroy(std::move(packet));
        return true;
    } catch (...) {
        packet.discard();
        report_broken_connection();
        return false;
    }
}

void CKestrelClientService::QuitDisconnect() {
    if (std::shared_ptr<CRemoteServerPeer> peer = gameserver())
        peer->token()->disconnect();
}

void CKestrelClientService::add_status_changed_handler(StatusChangedHandler handler) {
    appcallback_on_status_changed_.push_back(std::move(handler));
}

void CKestrelClientService::add_message_handler(MessageHandler handler) {
    appcallback_on_message_.push_back(std::move(handler));
}

BrokenConnectionDisplay& CKestrelClientService::broken_connection_display() {
    static BrokenConnectionDisplay display;
    return display;
}

void CKestrelClientService::report_broken_connection() {
    BrokenConnectionDisplay& display = broken_connection_display();
    display.show_message(kConnectionBrokenText);
    display.show_die_screen();
}

// --- host lookup -------------------------------------------------------------------------

namespace {

// Every address the host name resolves to, in the order listed. Stream sockets only, so
// each address is listed once; no flags, so addresses of families without a configured
// interface (IPv4 on a loopback-only machine) are not filtered out.
std::vector<asio::ip::address> lookup(std::string_view host) {
    std::vector<asio::ip::address> out;
    const std::string name(host);
    if (name.empty() || name.find('\0') != std::string::npos)
        return out;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = 0;
    addrinfo* result = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &result) != 0)
        return out;
    for (const addrinfo* ai = result; ai != nullptr; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET && ai->ai_addrlen >= sizeof(sockaddr_in)) {
            sockaddr_in sa{};
            std::memcpy(&sa, ai->ai_addr, sizeof sa);
            asio::ip::address_v4::bytes_type bytes{};
            std::memcpy(bytes.data(), &sa.sin_addr, bytes.size());
            out.emplace_back(asio::ip::address_v4(bytes));
        } else if (ai->ai_family == AF_INET6 && ai->ai_addrlen >= sizeof(sockaddr_in6)) {
            sockaddr_in6 sa{};
            std::memcpy(&sa, ai->ai_addr, sizeof sa);
            asio::ip::address_v6::bytes_type bytes{};
            std::memcpy(bytes.data(), &sa.sin6_addr, bytes.size());
            out.emplace_back(asio::ip::address_v6(bytes, sa.sin6_scope_id));
        }
    }
    freeaddrinfo(result);
    return out;
}

}  // namespace

std::optional<asio::ip::address> CKestrelClientService::last_address(
    std::span<const asio::ip::address> list, bool v6) {
    std::optional<asio::ip::address> found;
    for (const asio::ip::address& a : list) {
        if (v6 ? a.is_v6() : a.is_v4())
            found = a;
    }
    return found;
}

std::optional<asio::ip::address_v4> CKestrelClientService::GetIPV4(std::string_view strHostName) {
    const std::vector<asio::ip::address> list = lookup(strHostName);
    if (auto a = last_address(list, false))
        return a->to_v4();
    return std::nullopt;
}

std::optional<asio::ip::address_v6> CKestrelClientService::GetIPV6(std::string_view strHostName) {
    const std::vector<asio::ip::address> list = lookup(strHostName);
    if (auto a = last_address(list, true))
        return a->to_v6();
    return std::nullopt;
}

}  // namespace KestrelClient
