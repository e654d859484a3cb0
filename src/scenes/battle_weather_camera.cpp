#include "scenes/battle_parts.hpp"

namespace scenes {

void build_battle_weather_and_camera(engine::Scene& /*scene*/, engine::Object& /*hud*/,
                                     engine::Object& /*camera*/) {}

}  // namespace scenes
