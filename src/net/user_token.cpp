#include "net/user_token.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/log.hpp"

namespace Kestrel {

namespace {
// Private copies kept for reuse by one connection; enough for a burst of sends.
constexpr std::size_t kSpareCopies = 4;
}  // namespace

std::shared_ptr<CUserToken> CUserToken::create(std::unique_ptr<ITransport> transport) {
    std::shared_ptr<CUserToken> token(new CUserToken(std::move(transport)));
    token->transport_->attach(token);
    return token;
}

CUserToken::CUserToken(std::unique_ptr<ITransport> transport) : transport_(std::move(transport)) {}

CUserToken::~CUserToken() = default;

void CUserToken::set_peer(std::weak_ptr<IPeer> peer) {
    peer_ = std::move(peer);
}

std::size_t CUserToken::sending_queue_count() const {
    std::lock_guard lock(cs_sending_queue_);
    return sending_queue_.size();
}

// --- receiving -------------------------------------------------------------------------

void CUserToken::begin_receive() {
    if (removed())
        return;
    std::optional<IoResult> result =
        transport_->start_receive(receive_buffer_.data(), receive_buffer_.size());
    // Receives that finish at once are handled here in a loop on this thread.
    while (result) {
        if (!process_receive(*result))
            return;
        result = transport_->start_receive(receive_buffer_.data(), receive_buffer_.size());
    }
}

void CUserToken::receive_completed(const IoResult& result) {
    if (result.operation != IoOperation::receive) {
        throw std::logic_error("The last operation completed on the socket was not a receive.");
    }
    if (process_receive(result))
        begin_receive();
}

bool CUserToken::process_receive(const IoResult& result) {
    if (removed())
        return false;
    if (result.bytes == 0 || result.error) {
        CNetworkService::close_clientsocket(shared_from_this());
        return false;
    }
    const auto bytes =
        static_cast<std::int32_t>(std::min<std::size_t>(result.bytes, receive_buffer_.size()));
    const bool followed = message_resolver_.on_receive(
        receive_buffer_, 0, bytes, [this](Const<LentBuffer> buffer) { on_message(buffer); });
    if (!followed) {
        // A header announced a length outside 0..1022: the stream cannot be followed.
        CNetworkService::close_clientsocket(shared_from_this());
        return false;
    }
    return !removed();
}

void CUserToken::on_message(Const<LentBuffer> buffer) {
    if (auto peer = peer_.lock())
        peer->on_message(buffer);
}

void CUserToken::on_removed() {
    if (removed_.exchange(true, std::memory_order_acq_rel))
        return;
    {
        std::lock_guard lock(cs_sending_queue_);
        if (send_in_flight_ && !sending_queue_.empty())
            orphan_ = std::move(sending_queue_.front());
        sending_queue_.clear();
    }
    close_socket();
    if (auto peer = peer_.lock())
        peer->on_removed();
}

// --- sending ---------------------------------------------------------------------------

void CUserToken::send(const CPacket& msg) {
    if (msg.position() < Defines::HEADERSIZE)
        throw PacketError("a packet without a header cannot be sent");
    if (removed() || closed())
        throw ConnectionClosed("The connection is closed.");
    std::optional<SendWindow> window;
    {
        std::lock_guard lock(cs_sending_queue_);
        // Checked again under the lock: the removal path clears the queue under it.
        if (removed() || closed())
            throw ConnectionClosed("The connection is closed.");
        std::unique_ptr<CPacket> copy = take_copy();
        msg.copy_frame_to(*copy);
        sending_queue_.push_back(std::move(copy));
        if (sending_queue_.size() == 1 && !send_in_flight_)
            window = start_send();
    }
    if (window)
        issue(*window);
}

void CUserToken::send_completed(const IoResult& result) {
    std::optional<SendWindow> next;
    {
        std::lock_guard lock(cs_sending_queue_);
        next = process_send(result);
    }
    if (next)
        issue(*next);
}

void CUserToken::issue(SendWindow window) {
    // The operation starts outside the lock, so a send from the main thread never waits
    // for a socket call of the I/O thread. The window's bytes stay put while it is in
    // flight: the head copy leaves the queue (or the removal path's keeping) only when its
    // send completes. Sends that finish at once continue here without growing the stack.
    for (;;) {
        std::optional<IoResult> result;
        try {
            result = transport_->start_send(window.data, window.size);
        } catch (...) {
            {
                std::lock_guard lock(cs_sending_queue_);
                send_in_flight_ = false;
            }
            close_socket();
            throw;
        }
        if (!result)
            return;
        std::optional<SendWindow> next;
        {
            std::lock_guard lock(cs_sending_queue_);
            next = process_send(*result);
        }
        if (!next)
            return;
        window = *next;
    }
}

CUserToken::SendWindow CUserToken::start_send() {
    CPacket& head = *sending_queue_.front();
    head.record_size();
    send_offset_ = 0;
    send_length_ = head.position();
    return send_window();
}

CUserToken::SendWindow CUserToken::send_window() {
    send_in_flight_ = true;
    const CPacket& head = *sending_queue_.front();
    return SendWindow{head.buffer().data() + send_offset_, static_cast<std::size_t>(send_length_)};
}

std::optional<CUserToken::SendWindow> CUserToken::process_send(const IoResult& result) {
    send_in_flight_ = false;
    if (result.bytes == 0 || result.error) {
        // A failed send leaves the connection unusable: closing it ends the receive, whose
        // removal path tells the peer, and keeps later sends from queueing behind it.
        orphan_.reset();
        close_socket();
        return std::nullopt;
    }
    if (sending_queue_.empty()) {
        orphan_.reset();
        engine::console_line("Sending queue count is less than zero!");
        return std::nullopt;
    }
    CPacket& head = *sending_queue_.front();
    if (result.bytes < static_cast<std::size_t>(send_length_)) {
        engine::console_line(fmt::format("Need to send more! transferred {0},  packet size {1}",
                                         result.bytes, head.position()));
        send_offset_ += static_cast<std::int32_t>(result.bytes);
        send_length_ -= static_cast<std::int32_t>(result.bytes);
        return send_window();
    }
    recycle(std::move(sending_queue_.front()));
    sending_queue_.pop_front();
    if (!sending_queue_.empty())
        return start_send();
    return std::nullopt;
}

void CUserToken::disconnect() {
    if (closed_.exchange(true, std::memory_order_acq_rel))
        return;
    transport_->shutdown_send();
    transport_->close();
}

void CUserToken::close_socket() noexcept {
    if (closed_.exchange(true, std::memory_order_acq_rel))
        return;
    transport_->close();
}

std::unique_ptr<CPacket> CUserToken::take_copy() {
    if (spare_copies_.empty())
        return std::make_unique<CPacket>();
    std::unique_ptr<CPacket> copy = std::move(spare_copies_.back());
    spare_copies_.pop_back();
    return copy;
}

void CUserToken::recycle(std::unique_ptr<CPacket> copy) {
    if (spare_copies_.size() < kSpareCopies)
        spare_copies_.push_back(std::move(copy));
}

}  // namespace Kestrel
