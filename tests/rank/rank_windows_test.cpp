// The coupon window against the accepted codes of the secrets and the rank session's answer,
// and the rows' kills-per-game text.

#include <climits>
#include <fstream>
#include <sstream>

#include "rank_fixture.hpp"
#include "record/coupon_codes.hpp"

namespace rank_test {
namespace {

// A development test code whose digest the development secrets file holds.
constexpr std::string_view kTestCode = "IRONMERE-WELCOME";

// The window is looked up afresh on each call, so no pointer to it is kept between tests. The
// result is dereferenced unchecked, so a CouponWin must exist: call open_lobby() first, as the
// tests here do.
rank::CouponWin& coupon() {
    return *engine::find_object_of_type<rank::CouponWin>(true);
}

// Fills the input field and calls SendSuc() directly, with no button press. The outcome is then
// read from popup() and sent().
void type_coupon(std::string_view text) {
    coupon().inputf.get()->set_text(text);
    coupon().SendSuc();
}

TEST_F(RankTest, ARightCouponIsRedeemedOnce) {
    SecurityPlayerPrefs::SetInt(key::SN, 5);
    progress(key::Gold, 12);
    open_lobby();
    type_coupon(kTestCode);
    EXPECT_EQ(popup(), "Waiting for coupon verification");
    ASSERT_TRUE(wait_sent(PROTOCOL::COUPON_REQ, 1));
    // The four bytes are the SN of 5 set above, low byte first, and they are the whole body. The
    // typed code is therefore judged before sending, not by the server.
    EXPECT_EQ(sent(PROTOCOL::COUPON_REQ)[0].fields, (Bytes{5, 0, 0, 0})) << "the code is not sent";
    reply(PROTOCOL::COUPON_REQ, Fields().u8(1));
    EXPECT_EQ(popup(), "received 88 gold.");
    // 12 gold from the setup plus the 88 of the reward makes 100. The default of -1 keeps a
    // missing key from passing as a balance.
    EXPECT_EQ(stored(key::Gold, -1), 100);
    EXPECT_EQ(stored(key::CouponS, 0), 1);
    close_popup();

    // Received on this device: message 209 whatever is typed, and nothing is sent.
    for (const std::string_view typed : {kTestCode, std::string_view("wrong")}) {
        // A wrong code gets the same answer as the right one, so the stored CouponS flag must be
        // tested before the code itself.
        type_coupon(typed);
        EXPECT_EQ(popup(), "Already used the coupon");
        close_popup();
    }
    // Two frames pass first, so that a request started by the loop would have time to appear. The
    // one counted is the redemption above.
    engine::testing::step_frames(2, 0.0f);
    EXPECT_EQ(sent(PROTOCOL::COUPON_REQ).size(), 1u);
}

TEST_F(RankTest, ACodeThatIsNotExactlyAcceptedIsRefusedBeforeAnythingIsSent) {
    SecurityPlayerPrefs::SetInt(key::SN, 5);
    open_lobby();
    for (const std::string_view typed :
         {"ironmere-welcome", "IRONMERE-WELCOMe", " IRONMERE-WELCOME", "IRONMERE-WELCOME ", "",
          "IRONMERE-WELCOM"}) {
        // The list covers letter case, a space at either end, empty input and a missing last
        // letter, so the text must be neither trimmed nor case-folded before the check.
        type_coupon(typed);
        EXPECT_EQ(popup(), "Coupon is not correct") << "'" << typed << "'";
        close_popup();
    }
    engine::testing::step_frames(2, 0.0f);
    EXPECT_TRUE(sent(PROTOCOL::COUPON_REQ).empty());
}

TEST_F(RankTest, ACouponTheServerRefusesPaysNothing) {
    SecurityPlayerPrefs::SetInt(key::SN, 5);
    progress(key::Gold, 12);
    open_lobby();
    type_coupon("Spring88");
    // The request goes out, so this code is an accepted one and the refusal below comes from the
    // server's 0 alone.
    ASSERT_TRUE(wait_sent(PROTOCOL::COUPON_REQ, 1));
    reply(PROTOCOL::COUPON_REQ, Fields().u8(0));
    EXPECT_EQ(popup(), "This coupon has already been used.");
    EXPECT_EQ(stored(key::Gold, -1), 12);
    EXPECT_EQ(stored(key::CouponS, 0), 0);
    close_popup();

    // Redeemed, but the gold's guarded write is refused: not reported as received.
    break_save_checksum();
    // This second try only reaches the server because the refusal left CouponS at 0; otherwise the
    // "Already used" popup would come first.
    type_coupon("Spring88");
    // The count is cumulative: the refused request is the first, this one the second.
    ASSERT_TRUE(wait_sent(PROTOCOL::COUPON_REQ, 2));
    reply(PROTOCOL::COUPON_REQ, Fields().u8(1));
    EXPECT_EQ(popup(), "Waiting for coupon verification") << "no word of a reward";
    EXPECT_EQ(stored(key::CouponS, 0), 0);
}

// The development secrets without their coupon table.
std::string secrets_without_coupons() {
    std::ifstream in(std::string(IRONMERE_TEST_SOURCE_DIR) + "/config/secrets.dev.toml");
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    // Cuts from the table's header to the end of the file, so a table placed after [coupon] would
    // be lost as well. Without that header, find() gives npos and the whole text is returned.
    return text.substr(0, text.find("[coupon]"));
}

TEST_F(RankTest, WithoutTheCouponTableEveryCodeIsWrong) {
    // The secrets are swapped before the lobby opens, so the table is already gone whenever the
    // window reads its codes.
    ASSERT_TRUE(engine::secrets().load_text(secrets_without_coupons()));
    SecurityPlayerPrefs::SetInt(key::SN, 5);
    open_lobby();
    type_coupon(kTestCode);
    EXPECT_EQ(popup(), "Coupon is not correct");
    EXPECT_EQ(coupon().CodeList.size(), 0u);
    // Puts the full file back, so that the shared secrets do not stay without coupon codes.
    engine::secrets().load_file(std::string(IRONMERE_TEST_SOURCE_DIR) + "/config/secrets.dev.toml");
}

TEST(CouponCodes, TheTableIsOptionalButNeverMalformed) {
    engine::Secrets secrets;
    const std::string digest = record::CouponCodes::digest_hex("salt", "Code-1");
    ASSERT_EQ(digest.size(), 64u);
    struct Case {
        const char* what;
        std::string toml;
        bool valid;
        std::size_t codes;
    };
    // An absent table is valid and holds zero codes, while a table that is present must have both
    // keys and well-formed digests. The upper-case entry has the full 64 characters, so only its
    // letter case can be the reason it is refused.
    const std::vector<Case> cases = {
        {"absent", "[other]\nx = 1\n", true, 0},
        {"two codes",
         "[coupon]\nsalt = \"salt\"\ndigests = [\"" + digest + "\", \"" +
             record::CouponCodes::digest_hex("salt", "b") + "\"]\n",
         true, 2},
        {"no salt", "[coupon]\ndigests = [\"" + digest + "\"]\n", false, 0},
        {"no digests", "[coupon]\nsalt = \"salt\"\n", false, 0},
        {"upper-case hex",
         "[coupon]\nsalt = \"salt\"\ndigests = [\"" + std::string(64, 'A') + "\"]\n", false, 0},
        {"short digest", "[coupon]\nsalt = \"salt\"\ndigests = [\"abcd\"]\n", false, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(secrets.load_text(c.toml)) << c.what;
        std::string problem;
        const auto codes = record::CouponCodes::from_secrets(secrets, &problem);
        EXPECT_EQ(codes.has_value(), c.valid) << c.what;
        if (codes) {
            EXPECT_EQ(codes->size(), c.codes) << c.what;
        } else {
            // The message has to point to a key under "coupon." but must not repeat the digest,
            // which would otherwise end up wherever the message is printed.
            EXPECT_NE(problem.find("coupon."), std::string::npos) << c.what;
            EXPECT_EQ(problem.find(digest), std::string::npos) << "no value is named";
        }
    }
    // Picks the "two codes" entry by position, so a new case must not be put before it.
    ASSERT_TRUE(secrets.load_text(cases[1].toml));
    const auto codes = record::CouponCodes::from_secrets(secrets);
    ASSERT_TRUE(codes);
    EXPECT_TRUE(codes->accepts("Code-1"));
    EXPECT_TRUE(codes->accepts("b"));
    EXPECT_FALSE(codes->accepts("code-1"));
    EXPECT_FALSE(codes->accepts("Code-1\n"));
    EXPECT_FALSE(codes->accepts(""));
}

TEST(RankRows, KillsPerGameHasTwoDecimals) {
    struct Case {
        std::int32_t kills, games;
        const char* text;
    };
    // No games gives 0.00 instead of a division by zero, and 2/3 gives 0.67, so the text is
    // rounded, not cut. INT_MAX is 2147483647 but is expected as 2147483648.00, the nearest
    // single-precision value; division in double would print the 7.
    for (const Case& c : std::vector<Case>{{7, 2, "3.50"},
                                           {1, 3, "0.33"},
                                           {0, 0, "0.00"},
                                           {5, 0, "0.00"},
                                           {2, 3, "0.67"},
                                           {-4, 2, "-2.00"},
                                           {INT_MAX, 1, "2147483648.00"}})
        EXPECT_EQ(rank::RankContantUI::kd_text(c.kills, c.games), c.text)
            << c.kills << "/" << c.games;
}

}  // namespace
}  // namespace rank_test
