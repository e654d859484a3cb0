/*
 * Prints the lobby's rank data as it reaches the rank windows. after_frame() keeps the watch tied
 * to the current rank session, and listen() connects one handler for each of its events. Lists are
 * read back from the window's rows once they are drawn, so the lines match what is on view.
 */
#include "app/rank_watch.hpp"

#include <fmt/format.h>

#include <string>

#include "app/screen_watch.hpp"
#include "engine/log.hpp"
#include "rank/rank_windows.hpp"

namespace app {

namespace {

std::string text_of(const engine::Ref<engine::Text>& text) {
    const engine::Text* t = text.get();
    return t != nullptr ? as_read(t->text()) : std::string();
}

// Rows may be missing or inactive, and both are skipped. The count needs a pass of its own, since
// the heading comes before the rows. With three rows of which the second is inactive, the heading
// says 2 rows, and the first and third follow. Row 0 is marked "me" in both lists.
void print_rows(const char* title, const std::vector<engine::Ref<rank::RankContantUI>>& rows) {
    std::size_t shown = 0;
    for (const auto& r : rows) {
        if (const rank::RankContantUI* row = r.get(); row != nullptr && row->object().active_self())
            ++shown;
    }
    engine::console_line(fmt::format("[rank] {} ({} rows)", title, shown));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const rank::RankContantUI* row = rows[i].get();
        if (row == nullptr || !row->object().active_self())
            continue;
        engine::console_line(fmt::format(
            "[rank] {} #{} {} rating {} kills {} KD {} level {}", i == 0 ? "me " : "   ",
            text_of(row->RankText), text_of(row->NameText), text_of(row->RatingText),
            text_of(row->KillsText), text_of(row->KDText), text_of(row->LevelText)));
    }
}

}  // namespace

void RankWatch::after_frame() {
    // Both sides are null outside a scene with rank windows, so such frames end at the comparison.
    rank::CRankTitle* session = rank::CRankTitle::current.get();
    if (session == session_.get())
        return;
    listening_.clear();
    session_ = engine::Ref<rank::CRankTitle>(session);
    if (session != nullptr)
        listen(*session);
}

void RankWatch::listen(rank::CRankTitle& session) {
    // The list handler keeps a ref, not the reference passed in, so it can tell when the session
    // or its window has gone and print nothing.
    const engine::Ref<rank::CRankTitle> ref(&session);
    listening_.push_back(session.events.rank_stored.connect([](std::int32_t rank) {
        engine::console_line(rank > 0 ? fmt::format("[rank] weekly rank {}", rank)
                                      : std::string("[rank] weekly rank: not ranked"));
    }));
    listening_.push_back(session.events.list_drawn.connect([ref](GameServer::PROTOCOL id) {
        const rank::CRankTitle* s = ref.get();
        const rank::LobbyRankWindow* window = s != nullptr ? s->RankLobbyWin.get() : nullptr;
        if (window == nullptr)
            return;
        // Only the top list's id is tested; an event with another id prints the list around the
        // player.
        if (id == GameServer::PROTOCOL::RANK_LIST_REQ)
            print_rows("weekly top list", window->UiArray);
        else
            print_rows("around me", window->NearUiArray);
    }));
    listening_.push_back(session.events.device_code.connect([](std::int32_t code) {
        engine::console_line(fmt::format("[rank] device code {}", code));
    }));
    listening_.push_back(session.events.reply_dropped.connect([](std::int16_t id) {
        engine::console_line(fmt::format("[rank] reply {} not applied", id));
    }));
}

}  // namespace app
