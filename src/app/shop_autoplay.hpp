#pragma once
// How the self-playing client spends between battles, one press per call, through the
// lobby's own controls: a stat point when the silver buys one (the cheapest), a
// strengthening attempt when the confirmation's costs are affordable, an exchange of one gold
// when the silver buys no point, then back to the home tab; after a battle, a player whose
// silver buys no starting set watches the rewarded video, which starts the game with the free
// set. A player with neither silver nor gold looks into the shop only for the video. Main
// thread only.

namespace app {

class ShopAutoPlay {
  public:
    // Starts a new lobby visit; `after_battle` when the player comes back from one.
    void reset(bool after_battle) {
        *this = ShopAutoPlay{};
        after_battle_ = after_battle;
    }
    // One press; false once the visit's shopping is over.
    bool step();
    // The video started the game.
    bool departed() const { return departed_; }

  private:
    bool buy_point();
    bool strengthen();
    bool exchange();
    bool watch_video();
    bool back_home();

    bool after_battle_ = false;
    bool departed_ = false;
    bool video_done_ = false;
    bool looked_ = false;
    bool point_done_ = false;
    bool strengthen_done_ = false;
    bool exchange_done_ = false;
};

}  // namespace app
