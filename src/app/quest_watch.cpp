/*
 * Follows the current quest manager, NPC manager and tutorial dialogue and writes what they
 * announce as console lines. after_frame() compares the objects of the moment with the ones held
 * in State and, when one has changed, drops the old connections and calls the matching listen().
 * From then on the connected handlers write most lines as the events come, outside after_frame().
 * Talking reach is the exception: it is polled from the quest manager each frame and reported when
 * it changes.
 */
#include "app/quest_watch.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/connection.hpp"
#include "engine/log.hpp"
#include "engine/ref.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "items/npc_manager.hpp"
#include "items/quest_manager.hpp"
#include "items/trophy_manager.hpp"
#include "items/tutori_quest.hpp"
#include "record/language_mgr.hpp"

namespace app {

namespace {

using items::NPCManager;
using items::QuestManager;
using items::TutoriQuest;

// The range check guards the index into kTrophies; a number outside the table gives an empty name,
// and the line still shows the number.
std::string trophy_name(int trophy) {
    return items::is_trophy(trophy) ? record::LanguageMgr::GetMsg(
                                          items::kTrophies[static_cast<std::size_t>(trophy)].name)
                                    : std::string();
}

}  // namespace

// Lives on the heap behind QuestWatch's pointer, so its address stays fixed and the popup handler
// may keep `this`. The refs tell which objects are being followed, and each list of connections
// belongs to the ref of the same kind.
struct QuestWatch::State {
    engine::Ref<QuestManager> quests;
    engine::Ref<NPCManager> npcs;
    engine::Ref<TutoriQuest> tutorial;
    std::uint64_t scene_id = 0;
    // The selectindex last seen, whether it names a quest or not; -1 before the first look at a
    // manager.
    int in_reach = -1;
    std::vector<engine::Connection> quest_links;
    std::vector<engine::Connection> npc_links;
    std::vector<engine::Connection> tutorial_links;

    void listen(QuestManager& q) {
        quests = engine::Ref<QuestManager>(&q);
        // A new manager starts with no quest seen, so an NPC with the same number as in the scene
        // before is announced again.
        in_reach = -1;
        quest_links.clear();
        items::QuestEvents& e = q.events;
        quest_links.push_back(e.trophy_won.connect([](int trophy) {
            engine::console_line(
                fmt::format("[trophy] won {} (loot {})", trophy_name(trophy), trophy));
        }));
        // Reads the name from the popup's own text and not from trophy_name(), so the line shows
        // what is really on the window. The manager, its window and the text may each be gone,
        // which leaves the name empty.
        quest_links.push_back(e.popup.connect([this](int trophy) {
            const QuestManager* m = quests.get();
            const items::RewardWindow* popup = m != nullptr ? m->rewardWin.get() : nullptr;
            const engine::Text* name = popup != nullptr ? popup->ItemName.get() : nullptr;
            engine::console_line(fmt::format("[trophy] the reward popup shows {} (loot {})",
                                             name != nullptr ? name->text() : std::string(),
                                             trophy));
        }));
        quest_links.push_back(e.offered.connect([](int quest, const std::string& text) {
            engine::console_line(fmt::format("[quest] NPC {} asks: {}", quest, text));
        }));
        quest_links.push_back(e.followed_up.connect([](int quest, const std::string& text) {
            engine::console_line(fmt::format("[quest] NPC {} (done): {}", quest, text));
        }));
        quest_links.push_back(
            e.delivered.connect([](int quest, bool made, const std::string& text) {
                engine::console_line(fmt::format("[quest] NPC {} {}: {}", quest,
                                                 made ? "delivered" : "not enough items", text));
            }));
    }
    // The same pattern as for the quest manager: the ref first, then a fresh set of connections,
    // so no line is written twice.
    void listen(NPCManager& n) {
        npcs = engine::Ref<NPCManager>(&n);
        npc_links.clear();
        npc_links.push_back(n.events.said.connect([](int spot, const std::string& line) {
            engine::console_line(fmt::format("[npc] NPC {}: {}", spot, line));
        }));
    }
    void listen(TutoriQuest& t) {
        tutorial = engine::Ref<TutoriQuest>(&t);
        tutorial_links.clear();
        tutorial_links.push_back(
            t.events.line.connect([](const std::string& speaker, const std::string& line) {
                engine::console_line(fmt::format("[tutorial] {}: {}", speaker, line));
            }));
        tutorial_links.push_back(t.events.gift.connect([](std::int32_t gold) {
            engine::console_line(fmt::format("[tutorial] gift: gold now {}", gold));
        }));
    }
};

QuestWatch::QuestWatch() : state_(std::make_unique<State>()) {}

QuestWatch::~QuestWatch() = default;

void QuestWatch::after_frame() {
    State& s = *state_;
    // Comparing pointers covers a manager that appears, is replaced or goes away. In the last case
    // `q` is null and the old links are dropped without new ones.
    if (QuestManager* q = QuestManager::current.get(); q != s.quests.get()) {
        s.quest_links.clear();
        s.quests.reset();
        if (q != nullptr)
            s.listen(*q);
    }
    if (NPCManager* n = NPCManager::current.get(); n != s.npcs.get()) {
        s.npc_links.clear();
        s.npcs.reset();
        if (n != nullptr)
            s.listen(*n);
    }
    const engine::Scene& scene = engine::active_scene();
    // The tutorial dialogue has no `current` to compare, so it is searched for by type, and only
    // once for each change of scene, not in every frame.
    if (scene.id() != s.scene_id) {
        s.scene_id = scene.id();
        s.tutorial_links.clear();
        s.tutorial.reset();
        if (TutoriQuest* t = engine::find_object_of_type<TutoriQuest>(true))
            s.listen(*t);
    }
    // The index is stored even when it names no quest, so walking away and back reports the NPC
    // again. With quest 2, the values 2, 2, a non-quest, 2 give two lines: at the first and at the
    // last value.
    if (const QuestManager* q = s.quests.get()) {
        if (q->selectindex != s.in_reach) {
            s.in_reach = q->selectindex;
            if (items::is_quest(s.in_reach)) {
                engine::console_line(fmt::format(
                    "[quest] NPC {} is in talking reach{}", s.in_reach,
                    items::TrophyManager::CheckData(s.in_reach) ? " (quest done)" : ""));
            }
        }
    }
}

}  // namespace app
