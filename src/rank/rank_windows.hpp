#pragma once
// The lobby's windows in front of the rank session:
// * LobbyRankWindow: the ranking window with its sub-menus, the weekly top list and the list
//   around the player, each drawn in rows of RankContantUI (row 0 is the player's own);
// * ServerCodeWindow: the device-code save and load;
// * CouponWin: the coupon, checked against the accepted codes of the secrets
//   (record::CouponCodes) before the server is asked for the reward.
// While the scene has no rank session (CRankTitle::current is empty) the operations that
// would ask the server do nothing. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"
#include "record/coupon_codes.hpp"

namespace rank {

class RankContantUI : public engine::Component {
  public:
    engine::Ref<engine::Text> RankText;
    engine::Ref<engine::Text> NameText;
    engine::Ref<engine::Text> RatingText;
    engine::Ref<engine::Text> KillsText;
    engine::Ref<engine::Text> KDText;
    engine::Ref<engine::Text> LevelText;

    void SetRankContant(std::int32_t Rank, std::string_view name, std::int32_t Rating,
                        std::int32_t kill, std::int32_t Playcount, std::int32_t Level);

    // Kills per game with two decimals; "0.00" for a row without games.
    static std::string kd_text(std::int32_t kill, std::int32_t Playcount);
};

class LobbyRankWindow : public engine::Component {
  public:
    std::vector<engine::Ref<RankContantUI>> UiArray;
    std::vector<engine::Ref<RankContantUI>> NearUiArray;
    engine::Ref<engine::Object> BtnMenu;
    engine::Ref<engine::Object> RankMenu;
    engine::Ref<engine::Object> NearRankMenu;
    engine::Ref<engine::Object> PresentMenu;
    engine::Ref<engine::Object> CodeMenu;
    engine::Ref<engine::Object> CouPonMenu;

    void on_enable() override;

    void SetRankActive();
    void SetNearRankActive();
    void ClearRank();
    void ClearNearRank();
    // Fill one row and show it; a row the window does not have is left alone.
    void SetMyPlayer(std::int32_t Rank, std::string_view name, std::int32_t Rating,
                     std::int32_t Kill, std::int32_t playcount, std::int32_t level);
    void SetOther(std::int32_t index, std::string_view name, std::int32_t Rating, std::int32_t Kill,
                  std::int32_t playcount, std::int32_t level);
    void NearSetMyPlayer(std::int32_t Rank, std::string_view name, std::int32_t Rating,
                         std::int32_t Kill, std::int32_t playcount, std::int32_t level);
    void NearSetOther(std::int32_t index, std::string_view name, std::int32_t Rating,
                      std::int32_t Kill, std::int32_t playcount, std::int32_t level,
                      std::int32_t myrank);
};

class ServerCodeWindow : public engine::Component {
  public:
    static constexpr int kCodeNotCorrectMsg = 206;

    engine::Ref<engine::Object> BtnMenu;
    engine::Ref<engine::Object> SaveMenu;
    engine::Ref<engine::Object> LoadMenu;
    engine::Ref<engine::Object> CodePrintMenu;
    engine::Ref<engine::InputField> inputCodeText;

    void on_enable() override;
    void SaveCode();
    // The typed code as a decimal 32-bit number (blanks around and one sign allowed).
    void LoadCode();
};

class CouponWin : public engine::Component {
  public:
    static constexpr int kWaitingMsg = 207;
    static constexpr int kNotCorrectMsg = 208;
    static constexpr int kAlreadyUsedMsg = 209;

    // The accepted codes, filled from the secrets when the window starts (or at the first
    // check, when that comes before the window was ever shown).
    record::CouponCodes CodeList;
    engine::Ref<engine::InputField> inputf;

    void start() override;
    void SendSuc();
    // The typed text is one of the accepted codes (exact, case-sensitive).
    bool CheckString();

  private:
    void fill_codes();
    bool filled_ = false;
};

}  // namespace rank
