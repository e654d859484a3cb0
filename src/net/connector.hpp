#pragma once
// Opens one TCP connection. Made per connect attempt; the result arrives on an I/O thread
// through the connected callbacks (success only). A failed attempt writes
// "Failed to connect. {0}" to standard output, closes its socket and calls nothing.

#include <asio/ip/tcp.hpp>

#include <functional>
#include <memory>
#include <vector>

#include "net/user_token.hpp"

namespace Kestrel {

using ConnectedHandler = std::function<void(const std::shared_ptr<CUserToken>& token)>;

class CConnector {
  public:
    explicit CConnector(std::shared_ptr<CNetworkService> network_service);

    // Chained: called in the order added.
    void add_connected_callback(ConnectedHandler handler);

    // Starts connecting a socket of family `Fam` to `remote_endpoint`; returns at once.
    void connect(const asio::ip::tcp::endpoint& remote_endpoint, const asio::ip::tcp& Fam);

  private:
    std::shared_ptr<CNetworkService> network_service_;
    std::vector<ConnectedHandler> connected_callback_;
};

}  // namespace Kestrel
