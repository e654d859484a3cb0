/*
 * Ties one session to a server: a connect reads the endpoint from the settings and passes it to
 * the client service in gameserver, whose events and packets come back through the two handlers
 * that wake_step registers. awake has to run before a connect, since with no service a connect
 * returns without an event. SaveServer picks the session that hears connection events, while
 * packets go to message_receiver whatever that flag says. A disconnect event ends in wake_step,
 * which puts a new service into gameserver, so code should fetch the service through gameserver at
 * each use.
 */
#include "net/network_manager.hpp"

#include <fmt/format.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/settings.hpp"

namespace Kestrel {

using KestrelClient::CKestrelClientService;
using KestrelClient::NETWORK_EVENT;

namespace {

constexpr std::int32_t kBattleServers = 6;
constexpr std::int64_t kDefaultBattlePort = 59595;
constexpr std::int64_t kDefaultRankPort = 49496;

// An out-of-range port becomes -1 instead of a usable number, so a setting of 70000 gives -1 and
// not a wrapped port.
std::int32_t port_setting(std::string_view key, std::int64_t default_port) {
    const std::int64_t port = engine::settings().get_int(key, default_port);
    // Out of range: refused by the client service's connects.
    if (port < 0 || port > 65535)
        return -1;
    // The range check has to come before this narrowing: 4294967297 cut to 32 bits would arrive as
    // port 1.
    return static_cast<std::int32_t>(port);
}

}  // namespace

engine::Ref<CNetworkManager>& CNetworkManager::packet_builders_target() {
    static engine::Ref<CNetworkManager> target;
    return target;
}

void CNetworkManager::awake() {
    wake_step();
}

void CNetworkManager::wake_step() {
    CKestrelClientService* service = object().add_component<CKestrelClientService>();
    if (service == nullptr)
        return;  // the object is being destroyed
    gameserver = service;
    // The handlers capture a Ref instead of a bare this and test it at each call, because a
    // replaced service can still deliver queued items later.
    const engine::Ref<CNetworkManager> self(this);
    service->add_status_changed_handler([self](NETWORK_EVENT status) {
        if (CNetworkManager* m = self.get())
            m->on_status_changed(status);
    });
    service->add_message_handler([self](CPacket& msg) {
        if (CNetworkManager* m = self.get())
            m->on_message(msg);
    });
    packet_builders_target() = self;
}

void CNetworkManager::connect(std::int32_t server_index) {
    if (server_index < 0 || server_index >= kBattleServers)
        return;
    CKestrelClientService* service = gameserver.get();
    if (service == nullptr)
        return;
    engine::load_default_settings();
    const std::vector<std::string> hosts = engine::settings().get_list("battle.hosts");
    // The index has passed the fixed range by now, but the configured list may be shorter: with
    // three hosts, index 4 is logged and nothing connects.
    if (static_cast<std::size_t>(server_index) >= hosts.size()) {
        engine::log_error(fmt::format("battle.hosts names no host for server {}", server_index));
        return;
    }
    service->connects(hosts[static_cast<std::size_t>(server_index)],
                      port_setting("battle.port", kDefaultBattlePort));
}

void CNetworkManager::connectRankServer() {
    // Set before any early return, so session() looks for the rank session from here on even when
    // no connection is started.
    SaveServer = true;
    CKestrelClientService* service = gameserver.get();
    if (service == nullptr)
        return;
    engine::load_default_settings();
    const std::string host = engine::settings().get_string("rank.host");
    if (host.empty()) {
        engine::log_error("rank.host is not set");
        return;
    }
    service->connects(host, port_setting("rank.port", kDefaultRankPort));
}

bool CNetworkManager::send(PooledPacket&& msg) {
    // Taking the packet into a local first leaves the caller's handle empty on both paths, with or
    // without a service.
    PooledPacket packet = std::move(msg);
    if (CKestrelClientService* service = gameserver.get())
        return service->send(std::move(packet));
    packet.discard();
    CKestrelClientService::report_broken_connection();
    return false;
}

void CNetworkManager::Disconnect() {
    CKestrelClientService* service = gameserver.get();
    if (service != nullptr && service->is_connected())
        service->QuitDisconnect();
}

bool CNetworkManager::is_connected() const {
    const CKestrelClientService* service = gameserver.get();
    return service != nullptr && service->is_connected();
}

// Gives the first session whose kind matches SaveServer, or null, in which case the event goes
// unheard.
NetParTitle* CNetworkManager::session() const {
    for (NetParTitle* s : get_components<NetParTitle>()) {
        if (s->serves_rank_server() == SaveServer)
            return s;
    }
    return nullptr;
}

void CNetworkManager::on_status_changed(NETWORK_EVENT status) {
    switch (status) {
        case NETWORK_EVENT::connected:
            if (NetParTitle* s = session())
                s->on_connected();
            break;
        case NETWORK_EVENT::disconnected:
            // The rank session has no disconnect handling.
            if (!SaveServer) {
                // The session hears of the loss while gameserver still names the old service. Its
                // handler may also end this object, hence the alive() test before a new service is
                // added.
                if (NetParTitle* s = session())
                    s->on_Disconnected();
            }
            // The next connection starts on a fresh client service.
            if (alive())
                wake_step();
            break;
        default:
            break;
    }
}

void CNetworkManager::on_message(CPacket& msg) {
    if (NetParTitle* receiver = message_receiver.get())
        receiver->on_recv(msg);
}

void CLogManager::log(std::string_view format) {
    // Small sequential ids, one per thread, in the order threads first log.
    static std::atomic<int> next_id{1};
    thread_local const int id = next_id.fetch_add(1);
    // The text goes in as an argument, not as the format, so braces in it are printed as they are.
    engine::log_info(fmt::format("[{0}] {1}", id, format));
}

}  // namespace Kestrel
