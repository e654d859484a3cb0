#pragma once
// Hostile mode's frames: well-framed replies whose contents no client should trust, and a
// frame whose length breaks the stream. Every one is what a careless or broken server could
// send; none of them is a ban, which a client obeys whenever it comes.

#include <cstdint>
#include <vector>

#include "servers/rank/protocol.hpp"

namespace rank_server {

// The frames sent in turn in place of the reply to a request with this id (empty: the
// request is answered as usual).
const std::vector<Frame>& hostile_replies(PROTOCOL id);

// The frames sent in turn without a request: replies that nothing asked for, and ids that
// are no reply.
const std::vector<Frame>& hostile_unsolicited();

// A header that announces a 1023-byte body (one more than a frame holds), then the 1023 bytes.
Frame broken_length_frame();

}  // namespace rank_server
