#pragma once
// A loopback TCP relay between the client and the stand-in server that records every frame
// in both directions with the game time at which it passed, and can cut the connection.
// Single-threaded: the test polls it between frames, so the game time it stamps is the
// client's own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct RecordedFrame {
    double time = 0;                   // the client's game time when the frame passed
    std::int16_t id = 0;               // the message id
    std::vector<std::uint8_t> fields;  // the body after the id
};

// Little-endian field reads within a recorded frame (false past its end).
class FieldReader {
  public:
    explicit FieldReader(const RecordedFrame& f) : bytes_(f.fields) {}
    bool i32(std::int32_t& out);
    bool f32(float& out);
    bool u8(std::uint8_t& out);
    bool str(std::string& out);

  private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t pos_ = 0;
};

class Relay {
  public:
    // Frames reassembled from one direction of a byte stream.
    struct Stream {
        std::vector<std::uint8_t> pending;
        std::vector<RecordedFrame> frames;
        bool broken = false;
        void feed(const std::uint8_t* data, std::size_t n, double now);
    };

    // Listens on 127.0.0.1 (a free port) and relays the first client to `upstream_port`.
    explicit Relay(std::uint16_t upstream_port);
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    std::uint16_t port() const { return port_; }
    // Accepts, relays what is waiting in both directions and records whole frames.
    void poll();
    // Closes both sides at once, as a lost network would.
    void cut();
    // Sends the client a message of the test's own, as if the server had sent it, between
    // two of the server's frames; recorded like theirs. False while no client is relayed or
    // a server frame is half through.
    bool send_to_client(std::int16_t id, const std::vector<std::uint8_t>& fields);

    bool client_connected() const { return client_fd_ >= 0; }
    // The client closed its side (or the relay cut it).
    bool client_closed() const { return client_closed_; }
    bool server_closed() const { return server_closed_; }
    // A length header outside 2..1022 was seen from the server; nothing after it is recorded.
    bool server_stream_broken() const { return from_server_.broken; }

    const std::vector<RecordedFrame>& from_client() const { return from_client_.frames; }
    const std::vector<RecordedFrame>& from_server() const { return from_server_.frames; }
    std::vector<RecordedFrame> client_frames(std::int16_t id) const;
    std::vector<RecordedFrame> server_frames(std::int16_t id) const;
    // Bytes relayed from the server to the client.
    std::size_t server_bytes() const { return server_bytes_; }

  private:
    // Moves what `from` has to `to`; false when `from` closed.
    bool pump(int from, int to, Stream& stream, std::size_t* counter);
    void close_all();

    int listen_fd_ = -1;
    int client_fd_ = -1;
    int server_fd_ = -1;
    std::uint16_t port_ = 0;
    std::uint16_t upstream_port_ = 0;
    bool client_closed_ = false;
    bool server_closed_ = false;
    std::size_t server_bytes_ = 0;
    Stream from_client_;
    Stream from_server_;
};

// A second player, scripted by the test, speaking the battle protocol straight to the server:
// version, join, name, then moves and chat lines when told. What the server sends it is read
// and dropped (only its own SN is kept).
class ScriptedPlayer {
  public:
    // Connects, passes the version check and joins room 0; throws when that fails within a
    // few seconds.
    ScriptedPlayer(std::uint16_t server_port, const std::string& name, std::int32_t level);
    ~ScriptedPlayer();
    ScriptedPlayer(const ScriptedPlayer&) = delete;
    ScriptedPlayer& operator=(const ScriptedPlayer&) = delete;

    std::int32_t sn() const { return sn_; }
    void move(float x, float z);
    void chat(const std::string& text);
    // Reads and drops what waits.
    void poll();

  private:
    void send_frame(std::int16_t id, const std::vector<std::uint8_t>& fields);
    int fd_ = -1;
    std::int32_t sn_ = -1;
    std::vector<std::uint8_t> pending_;
};

// A loopback port on which nothing listens (bound, then released).
std::uint16_t unused_port();

}  // namespace e2e
