#include "scenes/battle_parts.hpp"

namespace scenes {

void build_battle_player_controls(engine::Scene& /*scene*/, engine::Object& /*controls*/) {}

}  // namespace scenes
