#include "scenes/battle_parts.hpp"

namespace scenes {

void build_battle_chat_and_ranking(engine::Scene& /*scene*/, engine::Object& /*hud*/) {}

}  // namespace scenes
