#pragma once
// What the self-playing player does about the NPCs' delivery quests: it walks to the NPC of
// an open quest whose items the backpack holds, taps the talk button once that quest is in
// reach, says yes to the offer, and closes the result window and the reward popup. It
// presses the scene's own controls. Main thread only.

#include <optional>

#include "engine/math.hpp"

namespace app {

// Where the NPC of an open quest that the backpack can deliver stands, the nearest first;
// nothing when there is none (or the scene has no NPCs).
std::optional<engine::Vector3> deliverable_quest_spot(engine::Vector3 here);

// One press on the quests' controls when one has something to do: a popup or result window
// closed, the offer accepted, or the talk button tapped for a deliverable quest in reach.
// False when nothing was pressed.
bool quest_step();

}  // namespace app
