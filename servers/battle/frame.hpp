#pragma once
// The battle server speaks the servers' shared wire codec.

#include "servers/wire/frame.hpp"

namespace battle_server {

using server_wire::FrameReader;
using server_wire::FrameWriter;
using server_wire::kMaxBody;
using server_wire::kMaxFrame;
using server_wire::StreamAssembler;
using server_wire::utf8_prefix;

}  // namespace battle_server
