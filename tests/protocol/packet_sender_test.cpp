// The packet builders as the battle server sees them: every builder through a real
// connection manager over loopback, each frame compared with golden bytes. The frames are
// cut from the stream with the stand-in server's own codec, not the client's.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/runtime.hpp"
#include "engine/settings.hpp"
#include "net/network_manager.hpp"
#include "net/packet.hpp"
#include "protocol/frame_sink.hpp"
#include "protocol/packet_sender.hpp"

using Bytes = std::vector<std::uint8_t>;

namespace {

// Turns golden text such as "04 00 1A" into bytes. The digits must be upper case and stand in
// pairs: 'A' counts as 10, so "1A" gives 1 * 16 + 10 = 26, while a lower-case 'a' would come out
// as 42. A lone digit at the end is dropped without an error.
Bytes hex(std::string_view text) {
    auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    Bytes out;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        // A space moves the index by one and a byte by two, so spacing between pairs is free, but
        // a space inside a pair would be read as a digit.
        if (text[i] == ' ')
            continue;
        out.push_back(static_cast<std::uint8_t>(nibble(text[i]) * 16 + nibble(text[i + 1])));
        ++i;
    }
    return out;
}

// Resets the runtime on both sides of a test, so that a manager created in one test does not live
// on into the next.
class PacketSenderTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::runtime().reset(); }
    void TearDown() override {
        engine::runtime().reset();
        // The next test of this program reads the build's settings again (battle.hosts);
        // clearing alone would leave them out for every test that follows.
        engine::settings().clear();
        engine::load_default_settings(true);
    }
};

// Every builder the game has, with arguments that show the corner of its form.
void call_every_builder() {
    // This list and the golden table below are not linked, so a new builder has to be added to
    // both. Here the calls are made only for their side effects: the caller compares the packet
    // pool's count around them.
    const std::int32_t six[] = {3, 0, 0, 2, 1, 70000};
    protocol::CPacketSender::PROGRAM_VER_REQ_SEND();
    protocol::CPacketSender::CREATE_ROOM_REQ_SEND("room p2p", 8);
    protocol::CPacketSender::ROOM_LIST_REQ_SEND();
    protocol::CPacketSender::ROOM_EXIT_REQ_SEND();
    protocol::CPacketSender::ROOM_CONNECT_REQ_SEND(0);
    protocol::CPacketSender::CHAT_MSG_REQ_SEND("hi");
    protocol::CPacketSender::MOVING_USER_REQ_SEND(7, {1.5f, 99.0f, -2.0f});
    protocol::CPacketSender::RESPAWN_REQ_SEND(1, {1, 2, 3});
    protocol::CPacketSender::ID_CHANGE_REQ_SEND("name", 1);
    protocol::CPacketSender::LEVEL_UP_REQ_SEND(5);
    protocol::CPacketSender::HEART_SEND_REQ_SEND(9);
    protocol::CPacketSender::ATTACKSTART_REQ_SEND(-1);
    protocol::CPacketSender::SETHP_REQ_SEND(1);
    protocol::CPacketSender::SETHP_SKILL_REQ_SEND(1);
    protocol::CPacketSender::SETHP_ARRAY_REQ_SEND(1);
    protocol::CPacketSender::SETHP_ARRAY_REQ_SEND(six);
    protocol::CPacketSender::SETHP_ME_REQ_SEND(1);
    protocol::CPacketSender::SELF_HPDOWN_REQ_SEND(1);
    protocol::CPacketSender::ANIMSEND_REQ_SEND(2);
    protocol::CPacketSender::USERINFO_REQ_SEND(1);
    protocol::CPacketSender::HPUP_REQ_REQ_SEND(-1);
    protocol::CPacketSender::GAMETIME_REQ_SEND();
    protocol::CPacketSender::STATE_CHANGE_REQ_SEND(six);
    protocol::CPacketSender::CREATEOBJ_REQ_SEND(7);
    protocol::CPacketSender::TEAM_SEND_REQ_SEND(2);
    protocol::CPacketSender::ITEM_EQUIP_REQ(1, 0);
    protocol::CPacketSender::EXIT_GAME_REQ_SEND();
    protocol::CPacketSender::REG_REQ_SEND("x", 1, 2, 3);
}

}  // namespace

// Sends the cases one after another over a single connection and reads one frame after each. The
// position in the stream therefore matters: a stray extra frame is taken for the next case's frame
// and fails there, and one after the last case fails the quiet check.
TEST_F(PacketSenderTest, EveryBuilderPutsItsGoldenFrameOnTheWire) {
    FrameSink sink;
    Kestrel::CNetworkManager* manager = sink.connect_manager();
    ASSERT_NE(manager, nullptr);
    // The builders are static and take no connection argument. They must have picked up the
    // manager that the sink connected, or the cases below would test something else.
    EXPECT_EQ(protocol::CPacketSender::network_manager().get(), manager);

    // 70000 needs more than 16 bits (70 11 01 00 on the wire), so a stat cut to two bytes would
    // show.
    const std::int32_t six[] = {3, 0, 0, 2, 1, 70000};
    // The cases capture these locals by reference, so they have to outlive the loop that calls
    // them.
    const std::int32_t two[] = {-5, 9};
    const std::vector<std::int32_t> none;
    struct Case {
        const char* what;
        std::function<void()> send;
        const char* frame;
    };
    // A frame is a little-endian length, an id and the fields, and the length counts all that
    // follows it. The version frame has length 4, for two bytes of id (12 00 is 18) and two of
    // version (06 10 is 4102). Text carries a byte count taken after filtering: "room p2p" becomes
    // "room *", six bytes, so its frame is 2 + 2 + 6 + 4 = 14, or 0E.
    const Case cases[] = {
        {"version", [] { protocol::CPacketSender::PROGRAM_VER_REQ_SEND(); }, "04 00 12 00 06 10"},
        {"room title, filtered",
         [] { protocol::CPacketSender::CREATE_ROOM_REQ_SEND("room p2p", 8); },
         "0E 00 07 10 06 00 72 6F 6F 6D 20 2A 08 00 00 00"},
        {"room list", [] { protocol::CPacketSender::ROOM_LIST_REQ_SEND(); }, "02 00 0A 10"},
        {"room exit", [] { protocol::CPacketSender::ROOM_EXIT_REQ_SEND(); }, "02 00 0C 10"},
        {"room join", [] { protocol::CPacketSender::ROOM_CONNECT_REQ_SEND(0); },
         "06 00 0D 10 00 00 00 00"},
        {"empty chat", [] { protocol::CPacketSender::CHAT_MSG_REQ_SEND(""); }, "04 00 26 10 00 00"},
        {"filtered chat",
         [] { protocol::CPacketSender::CHAT_MSG_REQ_SEND("hi \xEB\xB3\x91\xEC\x8B\xA0"); },
         "08 00 26 10 04 00 68 69 20 2A"},
        {"move: height never sent",
         [] {
             // The 99.0f in the middle must leave no trace: the body is the id, the SN 7, then
             // 1.5f (00 00 C0 3F) and -2.0f (00 00 00 C0), 14 bytes in all.
             protocol::CPacketSender::MOVING_USER_REQ_SEND(7, {1.5f, 99.0f, -2.0f});
         },
         "0E 00 12 10 07 00 00 00 00 00 C0 3F 00 00 00 C0"},
        {"respawn",
         [] {
             // 1000.0f is left out here too. Only 250.0f (00 00 7A 43) and 400.0f (00 00 C8 43)
             // follow the first number.
             protocol::CPacketSender::RESPAWN_REQ_SEND(123, {250.0f, 1000.0f, 400.0f});
         },
         "0E 00 27 10 7B 00 00 00 00 00 7A 43 00 00 C8 43"},
        {"filtered name",
         [] {
             // The two three-byte characters match the filter as one word and become a single '*'.
             // The count is then the 5 bytes of "*King", not the 10 bytes passed in.
             protocol::CPacketSender::ID_CHANGE_REQ_SEND(
                 "\xEC\x94\xA8\xEB\xB0\x9C"
                 "King",
                 12);
         },
         "0D 00 14 10 05 00 2A 4B 69 6E 67 0C 00 00 00"},
        {"level up", [] { protocol::CPacketSender::LEVEL_UP_REQ_SEND(5); },
         "06 00 32 10 05 00 00 00"},
        {"heart", [] { protocol::CPacketSender::HEART_SEND_REQ_SEND(9); },
         "06 00 16 10 09 00 00 00"},
        {"no target", [] { protocol::CPacketSender::ATTACKSTART_REQ_SEND(-1); },
         "06 00 17 10 FF FF FF FF"},
        {"target", [] { protocol::CPacketSender::ATTACKSTART_REQ_SEND(4242); },
         "06 00 17 10 92 10 00 00"},
        {"hit", [] { protocol::CPacketSender::SETHP_REQ_SEND(300); }, "06 00 18 10 2C 01 00 00"},
        {"skill hit", [] { protocol::CPacketSender::SETHP_SKILL_REQ_SEND(301); },
         "06 00 19 10 2D 01 00 00"},
        {"area hit", [] { protocol::CPacketSender::SETHP_ARRAY_REQ_SEND(302); },
         "06 00 1A 10 2E 01 00 00"},
        {"area strike: the count, then the SNs",
         [&] { protocol::CPacketSender::SETHP_ARRAY_REQ_SEND(two); },
         "0E 00 1A 10 02 00 00 00 FB FF FF FF 09 00 00 00"},
        {"area strike on nobody", [&] { protocol::CPacketSender::SETHP_ARRAY_REQ_SEND(none); },
         "06 00 1A 10 00 00 00 00"},
        {"hit on me", [] { protocol::CPacketSender::SETHP_ME_REQ_SEND(303); },
         "06 00 1B 10 2F 01 00 00"},
        {"campfire", [] { protocol::CPacketSender::SELF_HPDOWN_REQ_SEND(304); },
         "06 00 34 10 30 01 00 00"},
        {"animation: the frame ends after the byte",
         [] { protocol::CPacketSender::ANIMSEND_REQ_SEND(2); }, "03 00 1D 10 02"},
        {"unit info", [] { protocol::CPacketSender::USERINFO_REQ_SEND(101); },
         "06 00 1C 10 65 00 00 00"},
        {"lose a step", [] { protocol::CPacketSender::HPUP_REQ_REQ_SEND(-1); },
         "06 00 28 10 FF FF FF FF"},
        {"recover a step", [] { protocol::CPacketSender::HPUP_REQ_REQ_SEND(1); },
         "06 00 28 10 01 00 00 00"},
        {"game time", [] { protocol::CPacketSender::GAMETIME_REQ_SEND(); }, "02 00 29 10"},
        {"six stats, no count", [&] { protocol::CPacketSender::STATE_CHANGE_REQ_SEND(six); },
         "1A 00 15 10 03 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 01 00 00 00 70 11 01 00"},
        {"two stats, no count", [&] { protocol::CPacketSender::STATE_CHANGE_REQ_SEND(two); },
         "0A 00 15 10 FB FF FF FF 09 00 00 00"},
        {"bonfire", [] { protocol::CPacketSender::CREATEOBJ_REQ_SEND(8); },
         "06 00 2A 10 08 00 00 00"},
        {"team", [] { protocol::CPacketSender::TEAM_SEND_REQ_SEND(2); }, "06 00 37 10 02 00 00 00"},
        {"emptied slot", [] { protocol::CPacketSender::ITEM_EQUIP_REQ(1, 0); },
         "04 00 2B 10 01 00"},
        {"skin slot", [] { protocol::CPacketSender::ITEM_EQUIP_REQ(4, 37); }, "04 00 2B 10 04 25"},
        {"sends nothing, then exit",
         [] {
             // A builder that sends nothing cannot be awaited, so the exit request follows it. If
             // the first call did send a frame, that frame would arrive first and differ from the
             // expected exit frame.
             protocol::CPacketSender::REG_REQ_SEND("x", 1, 2, 3);
             protocol::CPacketSender::EXIT_GAME_REQ_SEND();
         },
         "02 00 33 10"},
    };
    for (const auto& c : cases) {
        c.send();
        engine::runtime().step(0.016f);
        auto frame = sink.next_frame();
        // Stops the test here, because the next line dereferences the frame.
        ASSERT_TRUE(frame) << c.what;
        EXPECT_EQ(*frame, hex(c.frame)) << c.what;
    }
    EXPECT_TRUE(sink.quiet()) << "no builder sent more than its one frame";
}

// A frame holds at most 1024 bytes, of which length, id and text count take 6, leaving 1018 for
// chat. At three bytes a character that is 339 characters or 1017 bytes, so the frame ends one
// byte short at 1023. The name request has a four-byte number after its text, leaving 1014, which
// 338 characters fill exactly.
TEST_F(PacketSenderTest, TextTooLongForOnePacketIsCutAtACharacter) {
    FrameSink sink;
    ASSERT_NE(sink.connect_manager(), nullptr);

    std::string syllables;  // 700 three-byte characters: 2100 bytes
    for (int i = 0; i < 700; ++i)
        syllables += "\xEA\xB0\x80";
    struct Case {
        const char* what;
        std::function<void()> send;
        std::size_t text_bytes;
        std::size_t frame_bytes;
    };
    const Case cases[] = {
        {"chat: 1018 bytes of room, 339 whole characters",
         [&] { protocol::CPacketSender::CHAT_MSG_REQ_SEND(syllables); }, 1017, 1023},
        {"name: 1014 bytes of room, 338 whole characters",
         [&] { protocol::CPacketSender::ID_CHANGE_REQ_SEND(syllables, 3); }, 1014, 1024},
        {"chat of exactly 1018 one-byte characters fills the frame",
         [&] { protocol::CPacketSender::CHAT_MSG_REQ_SEND(std::string(1018, 'a')); }, 1018, 1024},
    };
    for (const auto& c : cases) {
        c.send();
        auto frame = sink.next_frame();
        ASSERT_TRUE(frame) << c.what << ": the message is not lost";
        EXPECT_EQ(frame->size(), c.frame_bytes) << c.what;
        // The text count stands behind the length and the id, low byte first: 1017 arrives as F9
        // 03.
        std::size_t count = (*frame)[4] | ((*frame)[5] << 8);
        EXPECT_EQ(count, c.text_bytes) << c.what;
        // The text is taken by its count and not up to the end of the frame, because the name
        // request has its number behind it.
        std::string text(frame->begin() + 6,
                         frame->begin() + 6 + static_cast<std::ptrdiff_t>(count));
        // A cut inside a character would leave an incomplete sequence at the end, which fails here
        // even when the byte counts agree.
        EXPECT_TRUE(Kestrel::is_valid_utf8(text)) << c.what;
    }
}

TEST_F(PacketSenderTest, AnAreaStrikeTooLongForOnePacketKeepsTheSnsThatFit) {
    FrameSink sink;
    ASSERT_NE(sink.connect_manager(), nullptr);
    std::vector<std::int32_t> sns(300);
    // Each SN equals its index, so the last one in the frame tells how many were kept and that
    // they are the first ones in order.
    for (std::size_t i = 0; i < sns.size(); ++i)
        sns[i] = static_cast<std::int32_t>(i);
    protocol::CPacketSender::SETHP_ARRAY_REQ_SEND(sns);
    auto frame = sink.next_frame();
    ASSERT_TRUE(frame);
    // (1024 - 2 - 2 - 4) / 4 SNs fill the frame, and the count says so.
    ASSERT_EQ(frame->size(), 1024u);
    // Both reads take just the low two bytes of a four-byte field, which is enough for these
    // values. The last SN has index 253 and starts at 8 + 253 * 4 = 1020.
    EXPECT_EQ((*frame)[4] | ((*frame)[5] << 8), 254);
    EXPECT_EQ((*frame)[1020] | ((*frame)[1021] << 8), 253);
}

// Covers two ways of having no manager: the shared reference is empty, or it still refers to a
// component whose object was destroyed. In both, the calls must return normally and leave the
// pool's count as it was.
TEST_F(PacketSenderTest, WithoutALiveManagerNothingIsSentAndThePoolIsUntouched) {
    // The pool is set up before the first count is taken, so its creation cannot show up as a
    // difference.
    Kestrel::CPacketBufferManager::initialize(512);
    protocol::CPacketSender::network_manager().reset();
    ASSERT_FALSE(protocol::CPacketSender::isNetManager());
    const auto before = Kestrel::CPacketBufferManager::count();
    call_every_builder();
    protocol::CPacketSender::DisConnect();
    EXPECT_EQ(Kestrel::CPacketBufferManager::count(), before);

    // A manager that is destroyed reads as none at once.
    engine::Object* obj = engine::create_object("battle session");
    // Adding the component is enough for the builders to find a manager. Nothing in this test
    // connects it.
    obj->add_component<Kestrel::CNetworkManager>();
    ASSERT_TRUE(protocol::CPacketSender::isNetManager());
    // The reference is deliberately not reset here, since the test is that destruction alone makes
    // it read as empty, without a step of the runtime in between.
    engine::destroy(obj);
    EXPECT_FALSE(protocol::CPacketSender::isNetManager());
    // Counted anew, so that whatever adding the manager did to the pool is not blamed on the
    // builders.
    const auto after_wake = Kestrel::CPacketBufferManager::count();
    call_every_builder();
    EXPECT_EQ(Kestrel::CPacketBufferManager::count(), after_wake);
}

// Checks the text step by itself, without runtime or connection. The order is visible in "xx010"
// with room for 3: filtering first gives "xx*", while cutting first would leave "xx0", which no
// longer matches the filter.
TEST(PacketSenderText, FitTextFiltersRepairsAndCuts) {
    struct Case {
        const char* what;
        std::string in;
        std::size_t room;
        std::string out;
    };
    // The room is in bytes. With room 4, "ab" plus a three-byte character needs 5, so the whole
    // character goes; with room 5 it stays and only the 'z' is lost. The malformed case is written
    // as two literals because "\xFFb" would be read as one escape.
    const Case cases[] = {
        {"short text is only filtered", "p2p ok", 100, "* ok"},
        {"malformed bytes become U+FFFD",
         "a\xFF"
         "b",
         100,
         "a\xEF\xBF\xBD"
         "b"},
        {"cut before a character that does not fit", "ab\xEA\xB0\x80", 4, "ab"},
        {"cut right after a whole character", "ab\xEA\xB0\x80z", 5, "ab\xEA\xB0\x80"},
        {"the filter runs before the cut", "xx010", 3, "xx*"},
        {"no room", "abc", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(protocol::CPacketSender::FitText(c.in, c.room), c.out) << c.what;
    // The argument is the number of bytes the request's other fields take: 1024 - 6 - 0 for chat,
    // and 1024 - 6 - 4 for a request with one 32-bit number.
    EXPECT_EQ(protocol::CPacketSender::TextRoom(0), 1018u);
    EXPECT_EQ(protocol::CPacketSender::TextRoom(4), 1014u);
}
