#include "app/autoplay.hpp"

#include <array>
#include <cmath>
#include <string_view>

#include "engine/math.hpp"
#include "engine/time.hpp"
#include "player/my_player.hpp"
#include "protocol/packet_sender.hpp"
#include "world/battle_manager.hpp"

namespace app {

namespace {

constexpr std::array<std::string_view, 6> kLines = {"hello",
                                                    "anyone near the lake?",
                                                    "watch out, monsters here",
                                                    "need wood for a fire",
                                                    "follow me",
                                                    "gg"};

}  // namespace

void AutoPlay::after_frame() {
    world::BattleManager* registry = world::BattleManager::current.get();
    if (registry == nullptr || registry->myPlayer.get() == nullptr)
        return;
    const double now = engine::time().time_as_double();
    if (!chat_started_) {
        chat_started_ = true;
        next_chat_ = now + std::uniform_real_distribution<double>(1.0, kChatSeconds)(rng_);
    }
    if (now >= next_action_) {
        if (walking_) {
            registry->MoveEnd();
            registry->AttackClick();
            next_action_ = now + kFightSeconds;
        } else {
            const float angle = std::uniform_real_distribution<float>(0.0f, 6.2831853f)(rng_);
            registry->MoveBegin();
            registry->JoyStickMove(engine::Vector2(std::cos(angle), std::sin(angle)));
            next_action_ = now + kWalkSeconds;
        }
        walking_ = !walking_;
    }
    if (now >= next_chat_) {
        const std::size_t i =
            std::uniform_int_distribution<std::size_t>(0, kLines.size() - 1)(rng_);
        protocol::CPacketSender::CHAT_MSG_REQ_SEND(kLines[i]);
        next_chat_ = now + kChatSeconds;
    }
}

}  // namespace app
