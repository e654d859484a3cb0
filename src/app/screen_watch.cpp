/*
 * Writes the lobby, loading, quit and result screens as console lines. The constructor connects
 * handlers to events of the lobby, loader and battle; most print at once, while a lobby refresh or
 * a server choice only marks the lobby line as due. after_frame() does the polled part: it notices
 * a newly opened lobby, waits for its panels to fill in, then writes the due line and looks for
 * windows that have come on view. Game text goes through as_read() or printable() before it is
 * written.
 */
#include "app/screen_watch.hpp"

#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "app/battle_watch.hpp"
#include "battle/match_end.hpp"
#include "engine/connection.hpp"
#include "engine/log.hpp"
#include "engine/ref.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/time.hpp"
#include "engine/ui.hpp"
#include "lobby/lobby_frame.hpp"
#include "lobby/scene_loader.hpp"
#include "lobby/server_select.hpp"
#include "lobby/shop_purchase.hpp"
#include "record/language_mgr.hpp"
#include "scenes/scenes.hpp"

namespace app {

namespace {

// Gives the raw text, unlike window_text(); callers pass it through printable() themselves.
std::string text_of(const engine::Ref<engine::Text>& text) {
    const engine::Text* t = text.get();
    return t != nullptr ? t->text() : std::string();
}

// The texts a window shows, in order, joined.
std::string window_text(const engine::Object& window) {
    std::string out;
    for (const engine::Text* t : window.get_components_in_children<engine::Text>()) {
        if (t->text().empty())
            continue;
        out += (out.empty() ? "" : " | ") + as_read(t->text());
    }
    return out;
}

// The chosen id can lie outside the table, so both ends are checked before it is used as an index;
// the negative test must come first, because the cast would turn -1 into a huge number.
std::string server_name(std::int32_t svid) {
    const auto& entries = scenes::server_entries();
    if (svid < 0 || static_cast<std::size_t>(svid) >= entries.size())
        return "(no such server)";
    return record::LanguageMgr::GetMsg(entries[static_cast<std::size_t>(svid)].name);
}

}  // namespace

// For example, "<color=red>Hi</color>" followed by a line break and "you" reads "Hi you". Tags are
// removed before the cut, so they use up none of the 400 bytes. Other angle brackets are kept as
// text.
std::string as_read(std::string_view text) {
    constexpr std::size_t kMaxBytes = 400;
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.substr(i, 7) == "<color=" || text.substr(i, 8) == "</color>") {
            const std::size_t end = text.find('>', i);
            // A tag that is never closed ends the text here: what came before it is kept, and the
            // rest is dropped.
            if (end == std::string_view::npos)
                break;
            i = end + 1;
            continue;
        }
        const char c = text[i++];
        out.push_back(c == '\n' || c == '\r' ? ' ' : c);
    }
    return printable(out, kMaxBytes);
}

// Three endings, tested in this order: not paid this time, refused with a reset of the progress,
// and paid. `refused` is looked at only when `paid` is set.
std::string result_line(const battle::MatchResult& r) {
    std::string line =
        fmt::format("[result] rank #{} of {}, {} kills, {} points: {}", r.rank, r.total, r.kills,
                    r.points, as_read(record::LanguageMgr::GetMsg(r.remark)));
    if (!r.paid)
        return line + "; paid out already";
    if (r.refused)
        return line +
               fmt::format("; no pay-out, the progress was reset (silver {})", r.silver_after);
    // Widened before the subtraction, so the difference of two 32-bit amounts cannot overflow.
    // With 100 before, 350 after and a bonus of 50, the line ends "; silver +250 with a bonus of
    // 50 (100 -> 350)".
    const std::int64_t gained = std::int64_t{r.silver_after} - r.silver_before;
    std::string bonus = r.bonus > 0 ? fmt::format(" with a bonus of {}", r.bonus) : "";
    return line +
           fmt::format("; silver +{}{} ({} -> {})", gained, bonus, r.silver_before, r.silver_after);
}

struct ScreenWatch::State {
    std::vector<engine::Connection> listening;

    // The lobby on view, how many frames it has run, and whether its line is due.
    engine::Ref<lobby::LobbyManager> lobby;
    int lobby_frames = 0;
    bool lobby_due = false;

    // A window whose texts are written once it has been on view for a frame (its captions
    // are filled in when it starts).
    struct Window {
        engine::Ref<engine::Object> object;
        bool shown = false;
        int frames = 0;
    };
    std::vector<Window> windows;

    // The progress last written; -1 lies below any real progress, so the first report of a load,
    // 0% included, is always written.
    float last_progress = -1.0f;

    // Runs once for each lobby. The windows are looked up by name here and kept as refs; one that
    // is not found is simply not watched.
    void enter_lobby(lobby::LobbyManager& frame) {
        lobby = engine::Ref<lobby::LobbyManager>(frame);
        lobby_frames = 0;
        lobby_due = true;
        windows.clear();
        for (std::string_view name :
             {scenes::kDeadWindowObject, scenes::kRestoreWindowObject, scenes::kLobbyQuitObject}) {
            if (engine::Object* o = scenes::find_scene_object(name))
                windows.push_back(Window{engine::Ref<engine::Object>(o)});
        }
    }

    void lobby_line() const {
        const lobby::LobbyManager* frame = lobby.get();
        if (frame == nullptr)
            return;
        // Stays empty without a status panel, and the line then goes straight from gold to server.
        std::string status;
        if (const auto* panel = engine::find_object_of_type<lobby::LobbyStatePrint>()) {
            status = fmt::format(", {}, {}, {}", printable(text_of(panel->LevelText)),
                                 printable(text_of(panel->ExpText)),
                                 printable(text_of(panel->RankText)));
        }
        const std::int32_t svid = lobby::Selectserver::Chosen();
        engine::console_line(fmt::format(
            "[lobby] silver {}, gold {}{}, server {} {}", printable(text_of(frame->IronText)),
            printable(text_of(frame->GoldText)), status, svid, printable(server_name(svid))));
    }

    // Writes each window once per showing, on its second frame on view. A window shown in frames
    // 10 to 12 is written in frame 11; the count goes on to 3 without another line. Hidden and
    // shown again, it starts from 0 and is written once more. A destroyed window counts as hidden.
    void look_at_windows() {
        for (Window& w : windows) {
            const engine::Object* o = w.object.get();
            const bool shown = o != nullptr && o->active_in_hierarchy();
            if (shown && !w.shown)
                w.frames = 0;
            if (shown && ++w.frames == 2)
                engine::console_line("[popup] " + window_text(*o));
            w.shown = shown;
        }
    }
};

ScreenWatch::ScreenWatch() : state_(std::make_unique<State>()) {
    // The handlers capture this State by reference. It is on the heap and owns their connections,
    // so its address does not change while they are held.
    State& s = *state_;
    s.listening.push_back(lobby::LobbyMsg::shown().connect(
        [](const std::string& text) { engine::console_line("[popup] " + as_read(text)); }));
    s.listening.push_back(lobby::shop_actions().connect(
        [](const std::string& text) { engine::console_line("[lobby] " + as_read(text)); }));
    // Only marks the line as due. Several changes between two calls of after_frame() thus give one
    // line, with the texts as they stand by then.
    s.listening.push_back(lobby::LobbyManager::refreshed().connect([&s] { s.lobby_due = true; }));
    s.listening.push_back(lobby::Selectserver::chosen().connect([&s](int) { s.lobby_due = true; }));
    s.listening.push_back(
        lobby::SceneLoader::played().connect([&s](int scene, const std::string& tip) {
            // A new load forgets the last one's progress; otherwise a load starting at the value
            // where the previous one ended would lose its first line.
            s.last_progress = -1.0f;
            engine::console_line(fmt::format(
                "[loading] {} to scene {}; {}",
                printable(record::LanguageMgr::GetMsg(lobby::SceneLoader::kConnectingMsg)), scene,
                as_read(tip)));
        }));
    // The same progress can be reported repeatedly; only a changed value is written.
    s.listening.push_back(lobby::SceneLoader::progressed().connect([&s](float progress) {
        if (progress == s.last_progress)
            return;
        s.last_progress = progress;
        engine::console_line(fmt::format("[loading] {:.0f}%", progress * 100.0f));
    }));
    s.listening.push_back(battle::QuitWindow::shown().connect(
        [](const std::string& text) { engine::console_line("[popup] " + as_read(text)); }));
    s.listening.push_back(battle::RestartGame::shown().connect(
        [](const battle::MatchResult& result) { engine::console_line(result_line(result)); }));
}

ScreenWatch::~ScreenWatch() = default;

void ScreenWatch::after_frame() {
    State& s = *state_;
    lobby::LobbyManager* frame = lobby::LobbyManager::current.get();
    // With no lobby, the refs are dropped, so the next one counts as new and has its line written
    // again.
    if (frame == nullptr) {
        s.lobby.reset();
        s.windows.clear();
        return;
    }
    if (s.lobby.get() != frame)
        s.enter_lobby(*frame);
    // The panels draw themselves when they start, in the lobby's first frame.
    if (++s.lobby_frames < 2)
        return;
    if (s.lobby_due) {
        s.lobby_due = false;
        s.lobby_line();
    }
    s.look_at_windows();
}

}  // namespace app
