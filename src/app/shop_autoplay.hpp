#pragma once
// How the self-playing client spends between battles, one press per call, through the
// lobby's own controls: a stat point when the silver buys one (the cheapest), a
// strengthening attempt when the confirmation's costs are affordable, an exchange of one gold
// when the silver buys no point, then back to the home tab. A player with neither silver nor
// gold does not look into the shop at all. Main thread only.

namespace app {

class ShopAutoPlay {
  public:
    // Starts a new lobby visit.
    void reset() { *this = ShopAutoPlay{}; }
    // One press; false once the visit's shopping is over.
    bool step();

  private:
    bool buy_point();
    bool strengthen();
    bool exchange();
    bool back_home();

    bool looked_ = false;
    bool point_done_ = false;
    bool strengthen_done_ = false;
    bool exchange_done_ = false;
};

}  // namespace app
