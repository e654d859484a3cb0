#pragma once
// The NPCs of a battle map: one fixed spot per delivery quest (spot i gives quest i). Every
// 4 s (the first check after 3 s) an NPC figure is made on each spot within 30 units of the
// local player and removed from each spot farther away; within 5 units the quest manager
// selects the spot's quest and shows its talk button, the later spot in array order winning.
// A spot's living figure is its first child.
//
// Each figure (NPCMsg on its template) repeats its chatter lines every 5 s; a figure made
// again starts from its first line. What the figures say is published in `events`.
// Main thread only.

#include <string>
#include <vector>

#include "engine/connection.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace items {

class NPCMsg;

struct NpcEvents {
    // The figure on spot `spot` said `line`.
    engine::Signal<int, const std::string&> said;
};

class NPCManager : public engine::Component {
  public:
    static engine::Ref<NPCManager> current;

    static constexpr float kFirstCheck = 3.0f;
    static constexpr float kCheckPeriod = 4.0f;
    static constexpr float kFigureReach = 30.0f;
    static constexpr float kTalkReach = 5.0f;

    // The spots, in quest order, and template i for spot i. Arrays of unequal length are
    // walked to the shorter one.
    std::vector<engine::Ref<engine::Transform>> NpcPos;
    std::vector<engine::Template> NpcTemplates;

    NpcEvents events;

    void awake() override;
    // Schedules the check ("loop").
    void start() override;

    // The check: nothing while the battle has no local player.
    void loop();

    // The spot whose figure `figure` is; -1 for none.
    int spot_of(const engine::Object& figure) const;
    // A figure's line, from its NPCMsg.
    void report(const NPCMsg& figure, const std::string& line);
};

class NPCMsg : public engine::Component {
  public:
    static constexpr float kPeriod = 5.0f;

    // The chatter lines (message numbers).
    std::vector<int> msgArray;
    // The next line.
    int index = 0;
    engine::Ref<engine::Text> msgtext;

    // Schedules the chatter ("Onmsg"): at once, then every 5 s.
    void start() override;
    // Shows the next line, back to the first after the last; nothing with no lines.
    void Onmsg();
};

}  // namespace items
