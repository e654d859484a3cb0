#pragma once
// Every key the game keeps between runs. All but "Tuto" live in the secure store
// (SecurityPlayerPrefs); "Tuto" is kept plain in the platform preference store.
//
// Defaults are not constants here on purpose: each read site passes its own default (most
// keys read as 0 when absent; "LV" and the six base stats as 1, "HDOn" as 1, "ID" as "???",
// "dead" as 1 in the lobby and 0 in the battle's own check).
//
// The 23 progress keys are written only through the guarded write SaveDataSc::SetInt (the
// checksum reset writes them directly); the others are written directly.

#include <array>
#include <cstdint>
#include <string_view>

namespace record::StoredKey {

// Progress keys (guarded by the save checksum).
inline constexpr std::string_view LV = "LV";    // character level
inline constexpr std::string_view EXP = "EXP";  // experience within the current level
inline constexpr std::string_view STR = "STR";  // the six base stats
inline constexpr std::string_view INT = "INT";
inline constexpr std::string_view DEX = "DEX";
inline constexpr std::string_view HEA = "HEA";
inline constexpr std::string_view MAN = "MAN";
inline constexpr std::string_view LUK = "LUK";
inline constexpr std::string_view POINT = "POINT";  // unspent stat points
inline constexpr std::string_view PSTR = "PSTR";    // stat points bought with silver
inline constexpr std::string_view PHEA = "PHEA";
inline constexpr std::string_view PMAN = "PMAN";
inline constexpr std::string_view PLUK = "PLUK";
inline constexpr std::string_view WSTR = "WSTR";  // equipment strengthening level
inline constexpr std::string_view WHEA = "WHEA";
inline constexpr std::string_view WMAN = "WMAN";
inline constexpr std::string_view WLUK = "WLUK";
inline constexpr std::string_view Gold = "Gold";                // the premium currency
inline constexpr std::string_view Iron = "Iron";                // silver, earned in battle
inline constexpr std::string_view SkinIndex = "SkinIndex";      // highest skin owned
inline constexpr std::string_view Equipskin = "Equipskin";      // skin worn
inline constexpr std::string_view TrophyPoint = "TrophyPoint";  // bit set of trophies owned
inline constexpr std::string_view Rating = "Rating";  // last match's rating, not yet reported

// Directly written keys.
inline constexpr std::string_view ClashRating = "ClashRating";  // points of the match going on
inline constexpr std::string_view Kills = "Kills";              // kills of the last match
inline constexpr std::string_view MyRank = "MyRank";            // weekly rank; 0 = none
inline constexpr std::string_view SN = "SN";      // account serial at the rank server; 0 = none
inline constexpr std::string_view ID = "ID";      // nickname (string)
inline constexpr std::string_view dead = "dead";  // 1: the death penalty is due
inline constexpr std::string_view svid = "svid";  // chosen battle server, 0 to 5
inline constexpr std::string_view GameItem = "GameItem";  // starting item set 1 to 4; 0 none
inline constexpr std::string_view apExp = "apExp";        // permanent +50 % experience
inline constexpr std::string_view apIron = "apIron";      // permanent +50 % silver
inline constexpr std::string_view apExpEx = "apExpEx";    // one-game +50 % experience
inline constexpr std::string_view apIronEx = "apIronEx";  // one-game +50 % silver
inline constexpr std::string_view CouponS = "CouponS";    // 1: coupon reward received
inline constexpr std::string_view GEM = "GEM";            // read, never written
inline constexpr std::string_view SoundOn = "SoundOn";    // 1 = sound muted
inline constexpr std::string_view HDOn = "HDOn";          // 1 = high screen resolution

// Keys of the save checksum itself.
inline constexpr std::string_view Checksum = "scnum2";          // checksum of the progress keys
inline constexpr std::string_view ChecksumDecoyA = "2qw3q2ew";  // random, never read
inline constexpr std::string_view ChecksumDecoyB = "2qw3";      // random, never read
inline constexpr std::string_view WriteDecoy = "retgse";        // random, never read
inline constexpr std::string_view ClearedChecksum = "scnum";    // receives the sentinel

// Kept plain in the platform store, outside the secure store.
inline constexpr std::string_view Tuto = "Tuto";  // tutorial step 0 to 3

// A progress key with the value it starts from (and reads as when absent).
struct ProgressKey {
    std::string_view name;
    std::int32_t start;
};

// The 23 progress keys in the order the save checksum adds them.
inline constexpr std::array<ProgressKey, 23> kProgressKeys{{
    {Gold, 0},      {EXP, 0},  {LV, 1},   {Equipskin, 0},   {Iron, 0},  {MAN, 1},
    {HEA, 1},       {DEX, 1},  {INT, 1},  {LUK, 1},         {STR, 1},   {PSTR, 0},
    {PHEA, 0},      {PMAN, 0}, {PLUK, 0}, {TrophyPoint, 0}, {POINT, 0}, {Rating, 0},
    {SkinIndex, 0}, {WSTR, 0}, {WHEA, 0}, {WMAN, 0},        {WLUK, 0},
}};

// The 22 keys the checksum reset writes, in the order it writes them ("Rating" is kept).
inline constexpr std::array<ProgressKey, 22> kResetKeys{{
    {LV, 1},        {STR, 1},  {INT, 1},  {DEX, 1},   {HEA, 1},         {MAN, 1},
    {LUK, 1},       {Iron, 0}, {Gold, 0}, {POINT, 0}, {TrophyPoint, 0}, {SkinIndex, 0},
    {Equipskin, 0}, {PSTR, 0}, {PHEA, 0}, {PMAN, 0},  {PLUK, 0},        {EXP, 0},
    {WSTR, 0},      {WHEA, 0}, {WMAN, 0}, {WLUK, 0},
}};

}  // namespace record::StoredKey
