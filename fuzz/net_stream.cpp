// Arbitrary bytes from a peer, cut at arbitrary points, through the stream reassembly; every
// delivered frame becomes a received packet as the client's peer makes it, and every kind of
// pop runs over it until the packet refuses.
//
// Input: a stream of records, each one control byte then data. The control byte's low bits
// choose how many of the following bytes make the next receive (so receives of 0 to 255
// bytes, and a receive may stop inside a header or a frame).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "net/message_resolver.hpp"
#include "net/packet.hpp"
#include "net/remote_server_peer.hpp"

namespace {

enum class Pop { protocol_id, int16, byte, int32, real, string, count };

void pop_one(Kestrel::CPacket& p, Pop kind) {
    switch (kind) {
        case Pop::protocol_id:
            static_cast<void>(p.pop_protocol_id());
            break;
        case Pop::int16:
            static_cast<void>(p.pop_int16());
            break;
        case Pop::byte:
            static_cast<void>(p.pop_byte());
            break;
        case Pop::int32:
            static_cast<void>(p.pop_int32());
            break;
        case Pop::real:
            static_cast<void>(p.pop_float());
            break;
        case Pop::string: {
            const std::string s = p.pop_string();
            if (!Kestrel::is_valid_utf8(s))
                std::abort();
            break;
        }
        case Pop::count:
            break;
    }
}

void exercise(const Kestrel::LentBuffer& lent) {
    // The resolver's promise: the header's length is valid and zeros follow the frame.
    const int body =
        static_cast<std::int16_t>(static_cast<std::uint16_t>(lent[0] | (lent[1] << 8)));
    if (body < 0 || body > Kestrel::kMaxBodyLength)
        std::abort();
    for (std::size_t i = static_cast<std::size_t>(body) + 2; i < lent.size(); ++i) {
        if (lent[i] != 0)
            std::abort();
    }
    const std::int32_t frame_end = body + 2;
    for (int k = 0; k < static_cast<int>(Pop::count); ++k) {
        // Each pop kind alone from the start, through the frame and a little past it
        // (those pops read zeros), or until the packet refuses.
        Kestrel::ReceivedPacket p = KestrelClient::CRemoteServerPeer::copy_frame(lent, {});
        if (p->position() != Kestrel::Defines::HEADERSIZE)
            std::abort();
        try {
            while (p->position() <= frame_end + 6) {
                const std::int32_t before = p->position();
                pop_one(*p, static_cast<Pop>(k));
                if (p->position() <= before || p->position() > Kestrel::kPacketBufferSize)
                    std::abort();
            }
        } catch (const Kestrel::PacketError&) {
        }
        // And at every cursor near the end of the buffer.
        for (std::int32_t at = Kestrel::kPacketBufferSize - 6; at <= Kestrel::kPacketBufferSize;
             ++at) {
            p->overwrite({}, at);
            try {
                pop_one(*p, static_cast<Pop>(k));
                if (p->position() > Kestrel::kPacketBufferSize)
                    std::abort();
            } catch (const Kestrel::PacketError&) {
                if (p->position() != at)
                    std::abort();
            }
        }
    }
    // A mixed sequence chosen by the frame's own bytes.
    Kestrel::ReceivedPacket p = KestrelClient::CRemoteServerPeer::copy_frame(lent, {});
    try {
        for (std::int32_t n = 0; n < 64; ++n)
            pop_one(*p, static_cast<Pop>(lent[static_cast<std::size_t>(2 + n % 1020)] % 6));
    } catch (const Kestrel::PacketError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto resolver = std::make_unique<Kestrel::CMessageResolver>();
    Kestrel::PacketBuffer receive{};
    std::size_t i = 0;
    while (i < size) {
        const std::size_t want = data[i++];
        const std::size_t n = std::min({want, size - i, receive.size()});
        // The receive lands at the start of the connection's receive buffer, as it does.
        std::copy(data + i, data + i + n, receive.begin());
        i += n;
        const bool followed =
            resolver->on_receive(receive, 0, static_cast<std::int32_t>(n),
                                 [](Kestrel::Const<Kestrel::LentBuffer> b) { exercise(b.Value); });
        // A broken stream ends the connection; the next bytes start a new one.
        if (!followed)
            resolver = std::make_unique<Kestrel::CMessageResolver>();
    }
    return 0;
}
