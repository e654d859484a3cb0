#pragma once
// What the headless client shows of the lobby's rank windows, as a player would read them
// ("[rank]"): the weekly rank when it arrives, each list the ranking window draws (the rows
// on view, as the window's own texts give them), a device code, and a reply of the rank
// server that was not applied. It hears the rank session's events; it derives nothing
// itself. Main thread only.

#include <vector>

#include "engine/connection.hpp"
#include "engine/ref.hpp"
#include "rank/rank_title.hpp"

namespace app {

class RankWatch {
  public:
    // After every frame: follows the scene's rank session.
    void after_frame();

  private:
    void listen(rank::CRankTitle& session);

    // Empty once the session it names is destroyed, so a later session is always heard.
    engine::Ref<rank::CRankTitle> session_;
    std::vector<engine::Connection> listening_;
};

}  // namespace app
