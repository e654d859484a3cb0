// The rank session in the lobby against a loopback peer: what it sends when it connects, the
// match report, the two lists with their throttle and numbering, the device-code load and
// save, the weekly reward, the ban, and the replies it must not apply.

#include <climits>
#include <functional>

#include "rank_fixture.hpp"

namespace rank_test {
namespace {

// The profile has no serial number yet, so the connection opens with FIRST_SN_REQ. The number that
// comes back has to be stored before the delayed rank request is built, because that request
// carries it.
TEST_F(RankTest, ANewPlayerGetsASerialNumberAndTwoSecondsLaterAsksForTheRankWithIt) {
    open_lobby();
    ASSERT_TRUE(wait_sent(PROTOCOL::FIRST_SN_REQ, 1));
    const auto first = sent();
    ASSERT_EQ(first.size(), 1u) << "no report and nothing else";
    // The request has no real argument, yet it still carries one int, zero, so it is framed like
    // the other single-number requests.
    EXPECT_EQ(first[0].fields, (Bytes{0, 0, 0, 0}));
    reply(PROTOCOL::FIRST_SN_REQ, Fields().i32(77));
    EXPECT_EQ(stored(key::SN, 0), 77);

    // The two steps bracket the delay: nothing has gone out at 1.9 s and the request has by 2.1 s
    // of game time. Changing the delay in the session means moving both bounds.
    engine::testing::step_seconds(1.9f);
    EXPECT_TRUE(sent(PROTOCOL::MY_RANK_REQ).empty());
    engine::testing::step_seconds(0.2f);
    ASSERT_TRUE(wait_sent(PROTOCOL::MY_RANK_REQ, 1));
    // 77 arrived after the connection was made, so the serial number must be read when the rank
    // request is sent, not remembered from the start.
    EXPECT_EQ(sent(PROTOCOL::MY_RANK_REQ)[0].i32(0), 77);

    // The weekly rank: 0-based index 4 is rank 5, shown on the status panel.
    reply(PROTOCOL::MY_RANK_REQ, Fields().i32(4));
    EXPECT_EQ(stored(key::MyRank, 0), 5);
    EXPECT_NE(session()->RankState.get()->RankText.get()->text().find('5'), std::string::npos);
    // The serial number request and the rank request are all there is; neither reply sets off
    // another send.
    EXPECT_EQ(sent().size(), 2u);
}

// The timer does not depend on the serial number's answer. FIRST_SN_REQ stays unanswered here and
// the rank request still goes out on time, with 0 in its field.
TEST_F(RankTest, WithoutAnAnswerTheRankRequestCarriesSerialNumberZero) {
    open_lobby();
    engine::testing::step_seconds(2.1f);
    ASSERT_TRUE(wait_sent(PROTOCOL::MY_RANK_REQ, 1));
    EXPECT_EQ(sent(PROTOCOL::MY_RANK_REQ)[0].i32(0), 0);
    // Not ranked: index -1 stores rank 0.
    reply(PROTOCOL::MY_RANK_REQ, Fields().i32(-1));
    // The second argument differs from the expected 0, so the check cannot pass on it.
    EXPECT_EQ(stored(key::MyRank, 9), 0);
}

// The stored values of a player back from a match with rating 120 and 3 kills.
void after_a_match() {
    // Call this before the lobby opens, since the session reports the match as it connects. SN 5
    // keeps FIRST_SN_REQ from being sent, and the non-zero rating is what makes a report due.
    // ClashRating is not part of the report but is cleared with it, so it needs a non-zero start
    // to show that.
    SecurityPlayerPrefs::SetInt(key::SN, 5);
    SecurityPlayerPrefs::SetString(key::ID, "Hero");
    progress(key::Rating, 120);
    progress(key::LV, 4);
    progress(key::Gold, 6);
    progress(key::Iron, 7);
    SecurityPlayerPrefs::SetInt(key::Kills, 3);
    SecurityPlayerPrefs::SetInt(key::ClashRating, 9);
}

TEST_F(RankTest, TheMatchReportIsClearedAfterItWentOut) {
    after_a_match();
    open_lobby();
    ASSERT_TRUE(wait_sent(PROTOCOL::END_GAME_REQ, 1));
    const Sent report = sent(PROTOCOL::END_GAME_REQ)[0];
    // The ints are all different, so two swapped fields fail the comparison. The order is SN,
    // name, rating, kills, level, gold, iron.
    EXPECT_EQ(report.fields,
              (Fields().i32(5).str("Hero").i32(120).i32(3).i32(4).i32(6).i32(7).bytes()));
    EXPECT_TRUE(sent(PROTOCOL::FIRST_SN_REQ).empty()) << "the player has a serial number";
    EXPECT_EQ(stored(key::Rating, -1), 0);
    EXPECT_EQ(stored(key::Kills, -1), 0);
    EXPECT_EQ(stored(key::ClashRating, -1), 0);
}

TEST_F(RankTest, AReportClearRefusedByAChecksumResetIsWrittenAgain) {
    after_a_match();
    // This must stand between the stored values and the lobby. The guarded write that then meets
    // the broken checksum is the report's own clear, which is refused and resets the progress.
    break_save_checksum();
    open_lobby();
    ASSERT_TRUE(wait_sent(PROTOCOL::END_GAME_REQ, 1));
    // The reset kept "Rating"; the second write cleared it, so it is not reported again.
    EXPECT_EQ(stored(key::Rating, -1), 0);
    EXPECT_EQ(stored(key::LV, -1), 1) << "the progress was reset";
    // With the rating at 0 there is nothing to report, so even a direct call sends nothing. The
    // two frames give a wrongly repeated report the chance to go out before the count is taken.
    session()->SEND_END_GAME_REQ();
    engine::testing::step_frames(2, 0.0f);
    EXPECT_EQ(sent(PROTOCOL::END_GAME_REQ).size(), 1u);
}

TEST_F(RankTest, WhileTheSendsFailNothingIsClearedAndNoFlagIsSet) {
    after_a_match();
    // The port has to be overridden before the scene loads, because the session connects from
    // there. No connection will come up, so the test steps a few frames instead of waiting for
    // one.
    engine::settings().set_override("rank.port", "1");  // nothing listens there
    ASSERT_TRUE(engine::runtime().load_scene_now(scenes::kLobbyScene));
    engine::testing::step_frames(3, 0.0f);
    rank::CRankTitle& s = *session();
    s.SEND_END_GAME_REQ();
    // The match values may be cleared only once the report has gone out. Cleared on a failed send,
    // the result would be lost, as these keys are where it is kept.
    EXPECT_EQ(stored(key::Rating, -1), 120);
    EXPECT_EQ(stored(key::Kills, -1), 3);
    EXPECT_EQ(stored(key::ClashRating, -1), 9);
    s.SEND_RANK_LIST_REQ();
    s.SEND_RANK_NEAR_LIST_REQ();
    s.SEND_REWARD_REQ();
    s.SaveFile();
    // Each flag blocks a repeat of its request: the lists for 120 s, the reward and the save for
    // the lobby visit. Set on a failed send, it would lock the player out of something that never
    // reached the server.
    EXPECT_FALSE(s.RankReq);
    EXPECT_FALSE(s.NearRankReq);
    EXPECT_FALSE(s.Reward);
    EXPECT_FALSE(s.SaveCodeSend);
    // A failed send must not count as outstanding either, or a later list nobody asked for would
    // be taken as its answer.
    EXPECT_EQ(s.outstanding(PROTOCOL::RANK_LIST_REQ), 0u);
}

TEST_F(RankTest, EachListIsAskedForAtMostOnceIn120Seconds) {
    SecurityPlayerPrefs::SetInt(key::SN, 5);
    open_lobby();
    // The near list is opened right after the top list's second request, with no step in between.
    // It passes only if each list keeps its own throttle.
    for (const auto& [id, open] :
         std::vector<std::pair<PROTOCOL, void (rank::LobbyRankWindow::*)()>>{
             {PROTOCOL::RANK_LIST_REQ, &rank::LobbyRankWindow::SetRankActive},
             {PROTOCOL::RANK_NEAR_LIST_REQ, &rank::LobbyRankWindow::SetNearRankActive}}) {
        (window().*open)();
        (window().*open)();
        // Three openings within 119 s give one request. The 1.5 s further down bring the time to
        // 120.5 s, just past the limit, so the fourth opening sends again.
        engine::testing::step_seconds(119.0f);
        (window().*open)();
        ASSERT_TRUE(wait_sent(id, 1));
        EXPECT_EQ(sent(id).size(), 1u);
        EXPECT_EQ(sent(id)[0].i32(0), 5);
        engine::testing::step_seconds(1.5f);
        (window().*open)();
        ASSERT_TRUE(wait_sent(id, 2));
        EXPECT_EQ(sent(id).size(), 2u);
    }
}

// The rank texts of the shown rows of a list, row 0 first; "-" for a hidden row.
std::vector<std::string> shown_ranks(const std::vector<engine::Ref<rank::RankContantUI>>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) {
        const rank::RankContantUI* row = r.get();
        // The text is read only from an active row, so whatever an earlier list left in a hidden
        // one cannot affect the result.
        out.push_back(row->object().active_self() ? row->RankText.get()->text() : "-");
    }
    return out;
}

TEST_F(RankTest, TheTopListShowsTheOwnRowAndAsManyEntriesAsTheWindowHasRows) {
    SecurityPlayerPrefs::SetInt(key::SN, 5);
    open_lobby();
    window().SetRankActive();
    ASSERT_TRUE(wait_sent(PROTOCOL::RANK_LIST_REQ, 1));
    Fields f;
    // The own row has index 2, shown as rank 3. The window has 11 rows: row 0 for the player and
    // ten for entries, so P11 to P15 are dropped although the count says 15.
    f.u8(1).i32(2).row("Me", 300, 7, 2, 12).i32(15);
    for (int i = 1; i <= 15; ++i)
        f.row("P" + std::to_string(i), 1000 - i, 1, 3, 5);
    reply(PROTOCOL::RANK_LIST_REQ, f);
    const auto& rows = window().UiArray;
    ASSERT_EQ(rows.size(), scenes::kRankRows);
    EXPECT_EQ(shown_ranks(rows),
              (std::vector<std::string>{"3", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    const rank::RankContantUI& me = *rows[0].get();
    EXPECT_EQ(me.NameText.get()->text(), "Me");
    EXPECT_EQ(me.RatingText.get()->text(), "300");
    EXPECT_EQ(me.KillsText.get()->text(), "7");
    // The ratio is kills over games to two decimals: 7 / 2 gives 3.50, and 1 / 3 gives 0.33 in the
    // row below.
    EXPECT_EQ(me.KDText.get()->text(), "3.50");
    EXPECT_EQ(me.LevelText.get()->text(), "12");
    EXPECT_EQ(rows[1].get()->KDText.get()->text(), "0.33");
    EXPECT_EQ(rows[10].get()->NameText.get()->text(), "P10");

    // The next list clears the rows first: no own row, one entry.
    engine::testing::step_seconds(121.0f);
    window().SetRankActive();
    ASSERT_TRUE(wait_sent(PROTOCOL::RANK_LIST_REQ, 2));
    reply(PROTOCOL::RANK_LIST_REQ, Fields().u8(0).i32(1).row("Solo", 1, 0, 0, 1));
    // Row 0 and rows 2 to 10 were filled by the first list. Unless they are hidden before the new
    // one is drawn, old entries would stand beside Solo.
    EXPECT_EQ(shown_ranks(rows),
              (std::vector<std::string>{"-", "1", "-", "-", "-", "-", "-", "-", "-", "-", "-"}));
    // Zero kills in zero games must not reach the division; the row shows 0.00 instead.
    EXPECT_EQ(rows[1].get()->KDText.get()->text(), "0.00") << "no games";
}

TEST_F(RankTest, TheNearListCountsDownFromTheOwnRank) {
    SecurityPlayerPrefs::SetInt(key::SN, 5);
    open_lobby();
    struct Case {
        std::int32_t my_index;
        std::vector<std::string> ranks;
    };
    // With index 40 the own rank is 41 and the entries run from 40 down to 36. With index 3 the
    // same rule would give 3, 2, 1, 0, -1, so near the top the countdown starts at 10 instead.
    const std::vector<Case> cases = {
        {3, {"4", "10", "9", "8", "7", "6", "-", "-", "-", "-", "-"}},
        {40, {"41", "40", "39", "38", "37", "36", "-", "-", "-", "-", "-"}},
    };
    // The wait counts requests from the start of the test, so the expected number grows by one
    // with each case.
    std::size_t asked = 0;
    for (const Case& c : cases) {
        window().SetNearRankActive();
        ASSERT_TRUE(wait_sent(PROTOCOL::RANK_NEAR_LIST_REQ, ++asked));
        Fields f;
        f.u8(1).i32(c.my_index).row("Me", 50, 1, 1, 3).i32(5);
        for (int i = 0; i < 5; ++i)
            f.row("N" + std::to_string(i), 60 + i, 1, 1, 3);
        reply(PROTOCOL::RANK_NEAR_LIST_REQ, f);
        EXPECT_EQ(shown_ranks(window().NearUiArray), c.ranks) << "myIndex " << c.my_index;
        // This steps past the throttle; otherwise the next case's opening would send nothing and
        // the wait would fail.
        engine::testing::step_seconds(121.0f);
    }
}

// A load reply: ok 1, then SN, LV, Iron, Gold, TrophyPoint, SkinIndex, PSTR, PHEA, PMAN,
// PLUK, WSTR, WHEA, WMAN, WLUK.
Fields loaded(std::int32_t lv, std::int32_t sn = 31) {
    // Iron comes before gold on the wire, hence 500 and then 60. The last eight values run from 1
    // to 8, so a shifted field shows: PLUK is the fourth and must read 4, WLUK the eighth and must
    // read 8.
    return Fields()
        .i32(1)
        .i32(sn)
        .i32(lv)
        .i32(500)
        .i32(60)
        .i32(5)
        .i32(3)
        .i32(1)
        .i32(2)
        .i32(3)
        .i32(4)
        .i32(5)
        .i32(6)
        .i32(7)
        .i32(8);
}

void type_code(std::string_view text) {
    auto& code = *engine::find_object_of_type<rank::ServerCodeWindow>(true);
    // The text must be set first, because LoadCode() takes the code from the input field. Going
    // through the window puts its trimming and number check under test as well.
    code.inputCodeText.get()->set_text(text);
    code.LoadCode();
}

TEST_F(RankTest, ADeviceCodeLoadReplacesTheCharacter) {
    open_lobby();
    struct Case {
        std::int32_t lv;
        std::int32_t level;
        std::int32_t points;
    };
    std::size_t asked = 0;
    // Points follow from the level as level - 1: 12 gives 11 and 1 gives 0. A saved level of 0 is
    // raised to 1 first, so it gives 0 points and not -1.
    for (const Case& c : std::vector<Case>{{0, 1, 0}, {12, 12, 11}, {1, 1, 0}}) {
        // These are set again in each round, because the previous load has already reset them and
        // a load that left them alone would go unnoticed.
        progress(key::STR, 9);
        progress(key::Equipskin, 2);
        progress(key::EXP, 44);
        type_code("  123456 ");
        ASSERT_TRUE(wait_sent(PROTOCOL::LOAD_USER_REQ, ++asked));
        EXPECT_EQ(sent(PROTOCOL::LOAD_USER_REQ).back().i32(0), 123456);
        reply(PROTOCOL::LOAD_USER_REQ, loaded(c.lv));
        EXPECT_EQ(stored(key::LV, -1), c.level) << "LV " << c.lv;
        EXPECT_EQ(stored(key::POINT, -1), c.points) << "LV " << c.lv;
        // The reply has no field for these six stats, so the loaded character starts them over at
        // 1.
        for (const std::string_view stat :
             {key::STR, key::INT, key::DEX, key::HEA, key::MAN, key::LUK})
            EXPECT_EQ(stored(stat, -1), 1) << stat;
        EXPECT_EQ(stored(key::Equipskin, -1), 0);
        EXPECT_EQ(stored(key::EXP, -1), 44) << "experience stays on this device";
        EXPECT_EQ(stored(key::SN, 0), 31);
        EXPECT_EQ(stored(key::Iron, -1), 500);
        EXPECT_EQ(stored(key::Gold, -1), 60);
        EXPECT_EQ(stored(key::TrophyPoint, -1), 5);
        EXPECT_EQ(stored(key::SkinIndex, -1), 3);
        EXPECT_EQ(stored(key::PLUK, -1), 4);
        EXPECT_EQ(stored(key::WLUK, -1), 8);
        EXPECT_EQ(popup(), "Load Complate!");
        close_popup();
    }
}

TEST_F(RankTest, AFailedLoadChangesNothingAndSaysSo) {
    open_lobby();
    progress(key::LV, 7);
    progress(key::Gold, 70);
    struct Case {
        const char* what;
        Fields reply;
        bool break_checksum = false;
    };
    std::vector<Case> cases;
    cases.push_back({"unknown code", Fields().i32(0)});
    cases.push_back({"LV -5", loaded(-5)});
    cases.push_back({"SN 0", loaded(12, 0)});
    // Three of the fifteen ints, each valid in itself. A load applied field by field would store
    // SN 31 and level 12 before it met the end, so the whole reply has to be checked first.
    cases.push_back({"cut short", Fields().i32(1).i32(31).i32(12)});
    std::size_t asked = 0;
    for (const Case& c : cases) {
        type_code("99");
        ASSERT_TRUE(wait_sent(PROTOCOL::LOAD_USER_REQ, ++asked));
        reply(PROTOCOL::LOAD_USER_REQ, c.reply);
        EXPECT_EQ(popup(), "Load Failed!") << c.what;
        EXPECT_EQ(stored(key::LV, -1), 7) << c.what;
        EXPECT_EQ(stored(key::Gold, -1), 70) << c.what;
        EXPECT_EQ(stored(key::SN, 0), 0) << c.what;
        close_popup();
    }
    // A load whose guarded write is refused hands nothing over and is not reported done.
    break_save_checksum();
    type_code("99");
    ASSERT_TRUE(wait_sent(PROTOCOL::LOAD_USER_REQ, ++asked));
    reply(PROTOCOL::LOAD_USER_REQ, loaded(12));
    EXPECT_EQ(popup(), "Load Failed!");
    // Level 1 and gold 0 are neither the old 7 and 70 nor the loaded 12 and 60: the refused write
    // reset the progress, and the load stopped there.
    EXPECT_EQ(stored(key::LV, -1), 1) << "the reset progress";
    EXPECT_EQ(stored(key::Gold, -1), 0);
    EXPECT_EQ(stored(key::SN, 0), 0) << "the serial number is written only after the character";

    // A code that is not a number is refused before anything is sent.
    close_popup();
    // Each entry catches a different shortcut. A parser that stops at the first bad character
    // would send 12 for "12a4", "99999999999" does not fit 32 bits, and "1 2" shows that only
    // outer blanks are trimmed.
    for (const std::string_view bad : {"12a4", "", "99999999999", "1 2"}) {
        type_code(bad);
        EXPECT_EQ(popup(), "Code is not correct") << bad;
        close_popup();
    }
    engine::testing::step_frames(2, 0.0f);
    EXPECT_EQ(sent(PROTOCOL::LOAD_USER_REQ).size(), asked);
}

TEST_F(RankTest, ADeviceCodeSaveShowsTheCodeAndResetsTheProgressOnce) {
    SecurityPlayerPrefs::SetInt(key::SN, 8);
    progress(key::LV, 9);
    progress(key::PSTR, 4);
    open_lobby();
    rank::CRankTitle& s = *session();
    // The second call comes before any reply, so the flag set by the first send has to stop it,
    // not the arrival of the code.
    s.SaveFile();
    s.SaveFile();
    ASSERT_TRUE(wait_sent(PROTOCOL::SAVE_USER_REQ, 1));
    engine::testing::step_frames(2, 0.0f);
    ASSERT_EQ(sent(PROTOCOL::SAVE_USER_REQ).size(), 1u) << "once per lobby visit";
    const Sent save = sent(PROTOCOL::SAVE_USER_REQ)[0];
    // Fifteen ints: SN 8, level 9, four zeros, PSTR 4 and three more zeros, then the constant 1
    // and the last four values. The constant is sent whatever the profile holds.
    EXPECT_EQ(save.fields, (Fields()
                                .i32(8)
                                .i32(9)
                                .i32(0)
                                .i32(0)
                                .i32(0)
                                .i32(0)
                                .i32(4)
                                .i32(0)
                                .i32(0)
                                .i32(0)
                                .i32(1)
                                .i32(0)
                                .i32(0)
                                .i32(0)
                                .i32(0)
                                .bytes()));
    reply(PROTOCOL::SAVE_USER_REQ, Fields().i32(4455667));
    EXPECT_EQ(s.RecvCode.get()->text(), "4455667");
    // The progress is reset when the code arrives. Reset any earlier, a lost or bad reply would
    // leave the player with neither the character nor a code to load it.
    EXPECT_EQ(stored(key::LV, -1), 1);
    EXPECT_EQ(stored(key::PSTR, -1), 0);
    // The serial number is not progress: this device keeps its account after the character has
    // moved away.
    EXPECT_EQ(stored(key::SN, 0), 8);
}

TEST_F(RankTest, ASaveWithoutASerialNumberSendsNothingAndCanBeTriedAgain) {
    open_lobby();
    session()->SaveFile();
    engine::testing::step_frames(2, 0.0f);
    EXPECT_TRUE(sent(PROTOCOL::SAVE_USER_REQ).empty());
    // The flag must stay clear when nothing was sent, or the second SaveFile() below would be
    // blocked for the rest of the lobby visit.
    EXPECT_FALSE(session()->SaveCodeSend);
    reply(PROTOCOL::FIRST_SN_REQ, Fields().i32(3));
    session()->SaveFile();
    ASSERT_TRUE(wait_sent(PROTOCOL::SAVE_USER_REQ, 1));
}

TEST_F(RankTest, TheWeeklyRewardIsPaidOnceAndOnlyAsTheServerSays) {
    SecurityPlayerPrefs::SetInt(key::SN, 5);
    progress(key::EXP, 10);
    // Only 100 below the limit, so the reward of 200 would overflow a plain int sum. The stored
    // gold stops at INT_MAX, while the popup still shows the full +200.
    progress(key::Gold, INT_MAX - 100);
    open_lobby();
    rank::CRankTitle& s = *session();
    s.SEND_REWARD_REQ();
    ASSERT_TRUE(wait_sent(PROTOCOL::REWARD_REQ, 1));
    EXPECT_EQ(sent(PROTOCOL::REWARD_REQ)[0].i32(0), 5);
    // The first int is already a rank and is shown unchanged as 5, unlike the index in a
    // MY_RANK_REQ reply, which gets 1 added.
    reply(PROTOCOL::REWARD_REQ, Fields().u8(1).i32(5).i32(700).i32(200));
    EXPECT_EQ(popup(), "RANK : 5\nEXP +700\nGold +200");
    EXPECT_EQ(stored(key::EXP, -1), 710);
    EXPECT_EQ(stored(key::Gold, -1), INT_MAX) << "the sum holds at the int range";
    close_popup();

    // The Reward flag is still set, so this call is answered locally with the popup and no second
    // request goes out.
    s.SEND_REWARD_REQ();
    EXPECT_EQ(popup(), "There is no reward to receive.");
    engine::testing::step_frames(2, 0.0f);
    EXPECT_EQ(sent(PROTOCOL::REWARD_REQ).size(), 1u);
}

TEST_F(RankTest, ARewardTheServerRefusesOrThatIsRefusedLocallyPaysNothing) {
    SecurityPlayerPrefs::SetInt(key::SN, 5);
    progress(key::Gold, 50);
    progress(key::EXP, 10);
    open_lobby();
    rank::CRankTitle& s = *session();
    // Only the exact value 1 pays. Both refusals carry a full reward behind the flag, so applying
    // it by mistake would change gold and experience.
    for (const std::uint8_t ok : {0, 2}) {
        // The flag is cleared by hand because an earlier round's request leaves it set, and the
        // call would then be turned away before sending.
        s.Reward = false;
        s.SEND_REWARD_REQ();
        ASSERT_TRUE(wait([&] { return s.outstanding(PROTOCOL::REWARD_REQ) == 1; }));
        reply(PROTOCOL::REWARD_REQ, Fields().u8(ok).i32(5).i32(700).i32(200));
        EXPECT_EQ(popup(), "There is no reward to receive.") << int(ok);
        EXPECT_EQ(stored(key::Gold, -1), 50);
        close_popup();
    }
    // A guarded write refused: the progress is reset, and no reward popup claims otherwise.
    break_save_checksum();
    s.Reward = false;
    s.SEND_REWARD_REQ();
    ASSERT_TRUE(wait([&] { return s.outstanding(PROTOCOL::REWARD_REQ) == 1; }));
    reply(PROTOCOL::REWARD_REQ, Fields().u8(1).i32(5).i32(700).i32(200));
    EXPECT_EQ(popup(), "");
    EXPECT_EQ(stored(key::EXP, -1), 0);
    // Experience is written first and its refusal resets the progress. Had the payout gone on, the
    // gold would read 200 on top of the reset profile.
    EXPECT_EQ(stored(key::Gold, -1), 0) << "stopped at the first refused write";
}

TEST_F(RankTest, TheBanIsObeyedWheneverItComes) {
    SecurityPlayerPrefs::SetInt(key::SN, 5);
    progress(key::LV, 20);
    progress(key::Gold, 900);
    open_lobby();
    // The ban answers no request, so it has to bypass the outstanding count that the other replies
    // are held against.
    reply(PROTOCOL::SN_USER_BAN);
    EXPECT_EQ(popup(), "Suspended account");
    EXPECT_EQ(stored(key::LV, -1), 1);
    EXPECT_EQ(stored(key::Gold, -1), 0);
    // The wipe happens at once, while the quit follows within 2.1 s of game time. Closing the game
    // during that delay therefore does not bring the progress back.
    EXPECT_FALSE(engine::app().quit_requested());
    engine::testing::step_seconds(2.1f);
    EXPECT_TRUE(engine::app().quit_requested());
}

TEST_F(RankTest, RepliesNobodyAskedForAreIgnored) {
    SecurityPlayerPrefs::SetInt(key::SN, 5);
    progress(key::Gold, 40);
    progress(key::LV, 6);
    SecurityPlayerPrefs::SetInt(key::MyRank, 3);
    open_lobby();
    // The rank request of the connection is answered; everything after it was not asked for.
    engine::testing::step_seconds(2.1f);
    ASSERT_TRUE(wait_sent(PROTOCOL::MY_RANK_REQ, 1));
    // This answer uses up the one outstanding request. Left open, it would let the MY_RANK_REQ
    // frame below through and store rank 1. Index 2 gives rank 3, the value already stored.
    reply(PROTOCOL::MY_RANK_REQ, Fields().i32(2));
    ASSERT_EQ(stored(key::MyRank, 0), 3);
    const std::string code_before = session()->RecvCode.get()->text();

    // The payloads are well formed and differ from the stored values, so each would leave a trace
    // if applied. Only the missing request can be the reason they are dropped.
    const std::vector<Bytes> unsolicited = {
        frame(PROTOCOL::FIRST_SN_REQ, Fields().i32(99)),
        frame(PROTOCOL::SAVE_USER_REQ, Fields().i32(123456)),
        frame(PROTOCOL::LOAD_USER_REQ, loaded(12)),
        frame(PROTOCOL::RANK_LIST_REQ, Fields().u8(1).i32(0).row("X", 1, 1, 1, 1).i32(0)),
        frame(PROTOCOL::REWARD_REQ, Fields().u8(1).i32(1).i32(1000).i32(400)),
        frame(PROTOCOL::MY_RANK_REQ, Fields().i32(0)),
        frame(PROTOCOL::RANK_NEAR_LIST_REQ, Fields().u8(1).i32(0).row("X", 1, 1, 1, 1).i32(0)),
        frame(PROTOCOL::COUPON_REQ, Fields().u8(1)),
        frame(PROTOCOL::END_GAME_REQ, Fields().i32(1)),
        frame(PROTOCOL::PING_REQ),
        frame(PROTOCOL::END),
    };
    for (const Bytes& f : unsolicited)
        reply(f);
    EXPECT_EQ(stored(key::SN, 0), 5);
    EXPECT_EQ(stored(key::Gold, -1), 40);
    EXPECT_EQ(stored(key::LV, -1), 6);
    EXPECT_EQ(stored(key::MyRank, 0), 3);
    EXPECT_EQ(stored(key::CouponS, 0), 0);
    EXPECT_EQ(session()->RecvCode.get()->text(), code_before);
    EXPECT_EQ(popup(), "");
    EXPECT_FALSE(window().UiArray[0].get()->object().active_self());
    EXPECT_FALSE(window().NearUiArray[0].get()->object().active_self());
}

TEST_F(RankTest, OneReplyPerRequestAndAFailedReplyStillAnswersItsRequest) {
    SecurityPlayerPrefs::SetInt(key::SN, 5);
    SecurityPlayerPrefs::SetInt(key::MyRank, 3);
    open_lobby();
    engine::testing::step_seconds(2.1f);
    ASSERT_TRUE(wait_sent(PROTOCOL::MY_RANK_REQ, 1));
    EXPECT_EQ(session()->outstanding(PROTOCOL::MY_RANK_REQ), 1u);
    // The rank is the index plus 1, which INT_MAX cannot hold, so the reply is refused.
    reply(PROTOCOL::MY_RANK_REQ, Fields().i32(INT_MAX));  // out of range: nothing applied
    EXPECT_EQ(stored(key::MyRank, 0), 3);
    // A refused reply still closes its request. If it stayed open, the next unrequested rank would
    // be accepted in its place.
    EXPECT_EQ(session()->outstanding(PROTOCOL::MY_RANK_REQ), 0u);
    reply(PROTOCOL::MY_RANK_REQ, Fields().i32(0));  // a second answer to the one request
    EXPECT_EQ(stored(key::MyRank, 0), 3);

    session()->SEND_MY_RANK_REQ();
    session()->SEND_MY_RANK_REQ();
    // Three counts the request from the connection as well as the two just sent.
    ASSERT_TRUE(wait_sent(PROTOCOL::MY_RANK_REQ, 3));
    reply(PROTOCOL::MY_RANK_REQ, Fields().i32(6));
    reply(PROTOCOL::MY_RANK_REQ, Fields().i32(8));
    reply(PROTOCOL::MY_RANK_REQ, Fields().i32(1));
    // Index 6 stores rank 7, then index 8 stores rank 9. The third reply finds nothing
    // outstanding, otherwise the result would be 2.
    EXPECT_EQ(stored(key::MyRank, 0), 9) << "two requests, two replies applied";
}

TEST_F(RankTest, WithoutTheRankSessionTheWindowsDoNothing) {
    SecurityPlayerPrefs::SetInt(key::SN, 5);
    open_lobby();
    engine::destroy(&session()->object());
    // The destroyed object is gone only after a frame has run, so session() is checked after this
    // step.
    engine::testing::step_frames(1, 0.0f);
    ASSERT_EQ(session(), nullptr);
    rank::LobbyRankWindow& w = window();
    w.SetRankActive();
    w.SetNearRankActive();
    EXPECT_FALSE(w.RankMenu.get()->active_self());
    EXPECT_FALSE(w.NearRankMenu.get()->active_self());
    auto& coupon = *engine::find_object_of_type<rank::CouponWin>(true);
    coupon.inputf.get()->set_text("anything");
    coupon.SendSuc();
    // A valid number, so the call gets past the code check and reaches the point where the session
    // is needed.
    type_code("123");
    engine::find_object_of_type<rank::ServerCodeWindow>(true)->SaveCode();
    EXPECT_EQ(popup(), "");
    // Rows past the window's end are left alone.
    w.SetOther(11, "x", 1, 1, 1, 1);
    // Eleven is the first index past the rows and -1 the last one before them; both ends need the
    // check. INT_MAX below would overflow in a check that adds to the index before comparing.
    w.SetOther(-1, "x", 1, 1, 1, 1);
    w.NearSetOther(INT_MAX, "x", 1, 1, 1, 1, 1);
}

}  // namespace
}  // namespace rank_test
