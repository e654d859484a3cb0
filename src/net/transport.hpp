#pragma once
// What a connection needs of its socket. The real one runs on the I/O threads (Asio); tests
// put a scripted one under a connection to decide every completion themselves.
//
// start_receive and start_send begin one operation. When the operation finished at once the
// result comes back from the call and no completion follows; otherwise the transport
// delivers it later to the token it is attached to (CUserToken::receive_completed /
// send_completed). The memory handed to an operation stays valid until its completion.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <system_error>

namespace Kestrel {

class CUserToken;

enum class IoOperation : std::uint8_t { receive, send };

struct IoResult {
    IoOperation operation = IoOperation::receive;
    std::size_t bytes = 0;
    std::error_code error;
};

class ITransport {
  public:
    virtual ~ITransport() = default;
    // Called once by the token that owns this transport, before any operation.
    virtual void attach(std::weak_ptr<CUserToken> token) = 0;
    virtual std::optional<IoResult> start_receive(std::uint8_t* data, std::size_t size) = 0;
    virtual std::optional<IoResult> start_send(const std::uint8_t* data, std::size_t size) = 0;
    // Shuts down the sending direction; errors are ignored.
    virtual void shutdown_send() noexcept = 0;
    // Closes the socket; an outstanding receive then ends with an error or zero bytes.
    virtual void close() noexcept = 0;
};

}  // namespace Kestrel
