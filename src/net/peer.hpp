#pragma once
// The far end of a connection as the socket layer sees it. The socket layer calls only
// on_message and on_removed, both on an I/O thread; the peer hands their effects over to
// the main thread itself.

#include "net/packet.hpp"

namespace Kestrel {

class IPeer {
  public:
    virtual ~IPeer() = default;
    // A whole frame has arrived: the connection's reassembly buffer itself, the frame at
    // offset 0 and zeros after it. Valid only during the call.
    virtual void on_message(Const<LentBuffer> buffer) = 0;
    // The connection is gone. Called once per connection.
    virtual void on_removed() = 0;
    // Queues a packet on this connection; raises an error when the connection cannot take
    // it (already removed or closed).
    virtual void send(const CPacket& msg) = 0;
    virtual void disconnect() = 0;
    virtual void process_user_operation(CPacket& msg) = 0;
};

}  // namespace Kestrel
