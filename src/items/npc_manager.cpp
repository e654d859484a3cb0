/*
 * Makes and removes NPC figures around the local player on a repeating check, and cycles the lines
 * each figure says. loop() compares every spot with the player's position, creates or destroys the
 * spot's child figure and tells the quest manager which spots are within talking reach. Each
 * NPCMsg runs on its own timer and hands its line to NPCManager::report(), which finds the spot
 * through the figure's parent and raises `said`.
 */
#include "items/npc_manager.hpp"

#include <algorithm>

#include "engine/current.hpp"
#include "engine/log.hpp"
#include "engine/math.hpp"
#include "engine/runtime.hpp"
#include "items/quest_manager.hpp"
#include "record/language_mgr.hpp"
#include "world/battle_manager.hpp"
#include "world/local_player.hpp"

namespace items {

engine::Ref<NPCManager> NPCManager::current;

namespace {

// The spot's living figure: its first child that is not being destroyed.
engine::Transform* figure_of(const engine::Transform& spot) {
    for (engine::Transform* child : spot.children()) {
        // A figure already being destroyed does not count, so it cannot keep a new one from being
        // made on the spot.
        if (child != nullptr && child->object().alive())
            return child;
    }
    return nullptr;
}

}  // namespace

void NPCManager::awake() {
    engine::claim_current(current, this, engine::LogLevel::error, "Not Single NPCManager");
}

void NPCManager::start() {
    invoke_repeating("loop", kFirstCheck, kCheckPeriod, [this] { loop(); });
}

void NPCManager::loop() {
    const world::BattleManager* registry = world::BattleManager::current.get();
    const world::LocalPlayer* me = registry != nullptr ? registry->myPlayer.get() : nullptr;
    if (me == nullptr)
        return;
    QuestManager* quests = QuestManager::current.get();
    // Called on every check before the spots are walked, so that BtnActive() below applies only to
    // spots in reach now. Without a local player the check has already returned and the quest
    // manager is left alone.
    if (quests != nullptr)
        quests->DisActive();
    const engine::Vector3 where = me->transform().position();
    const std::size_t spots = std::min(NpcPos.size(), NpcTemplates.size());
    for (std::size_t i = 0; i < spots; ++i) {
        engine::Transform* spot = NpcPos[i].get();
        if (spot == nullptr)
            continue;
        const engine::Vector3 d = spot->position() - where;
        // Squared distances are compared with squared reaches, 900 and 25, which needs no square
        // root. An offset of (3, 0, 4) gives 25: the figure stays, but talking needs less than 25.
        // At exactly 30 units the figure is removed.
        const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        if (d2 < kFigureReach * kFigureReach) {
            // Makes a figure only where none lives, so staying in reach neither stacks figures nor
            // restarts their chatter.
            if (figure_of(*spot) == nullptr) {
                engine::Object* figure = engine::instantiate(NpcTemplates[i], spot->position(),
                                                             engine::identity_rotation(), spot);
                if (figure != nullptr) {
                    figure->transform().set_local_position(engine::Vector3(0.0f));
                    figure->transform().set_local_rotation(engine::identity_rotation());
                }
            }
            // Depends on distance alone; the spot is offered even if no figure could be made.
            if (d2 < kTalkReach * kTalkReach && quests != nullptr)
                quests->BtnActive(static_cast<int>(i));
        } else if (engine::Transform* figure = figure_of(*spot)) {
            engine::runtime().destroy(&figure->object());
        }
    }
}

int NPCManager::spot_of(const engine::Object& figure) const {
    const engine::Transform* parent = figure.transform().parent();
    for (std::size_t i = 0; i < NpcPos.size(); ++i) {
        // The null test matters: a figure without a parent would otherwise match a spot whose
        // reference is empty.
        if (parent != nullptr && NpcPos[i].get() == parent)
            return static_cast<int>(i);
    }
    return -1;
}

void NPCManager::report(const NPCMsg& figure, const std::string& line) {
    events.said.invoke(spot_of(figure.object()), line);
}

void NPCMsg::start() {
    invoke_repeating("Onmsg", 0.0f, kPeriod, [this] { Onmsg(); });
}

void NPCMsg::Onmsg() {
    if (msgArray.empty())
        return;
    // Brings an index outside the array back to the first line before it is used.
    if (index < 0 || static_cast<std::size_t>(index) >= msgArray.size())
        index = 0;
    const std::string line = record::LanguageMgr::GetMsg(msgArray[static_cast<std::size_t>(index)]);
    if (engine::Text* text = msgtext.get())
        text->set_text(line);
    // With three lines the index runs 0, 1, 2, 0. It moves on before the line is reported, and the
    // report goes out even when there is no text widget.
    index = static_cast<std::size_t>(index) + 1 >= msgArray.size() ? 0 : index + 1;
    if (NPCManager* manager = NPCManager::current.get())
        manager->report(*this, line);
}

}  // namespace items
