/*
 * Loads a salt and a list of digests from the secrets, then checks typed text by hashing it with
 * that salt and comparing the result with the list. Loading separates three cases: no table, which
 * gives an empty object, a complete table, and a malformed one, which is refused as a whole.
 * digest_hex writes the same text form that parse_digest reads.
 */
#include "record/coupon_codes.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "engine/log.hpp"
#include "engine/settings.hpp"

namespace record {

namespace {

// Feeds the salt and then the code into one hash, which equals hashing the joined text without
// building it. The context is freed on success and failure alike, and out is meaningful only when
// the result is true.
bool sha256(std::string_view salt, std::string_view code, CouponCodes::Digest& out) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (ctx == nullptr)
        return false;
    unsigned int length = 0;
    const bool ok = EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1 &&
                    EVP_DigestUpdate(ctx, salt.data(), salt.size()) == 1 &&
                    EVP_DigestUpdate(ctx, code.data(), code.size()) == 1 &&
                    EVP_DigestFinal_ex(ctx, out.data(), &length) == 1 && length == out.size();
    EVP_MD_CTX_free(ctx);
    return ok;
}

// Upper-case letters give -1, so a digest written with them counts as malformed.
int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<CouponCodes::Digest> parse_digest(std::string_view hex) {
    CouponCodes::Digest d{};
    if (hex.size() != 2 * d.size())
        return std::nullopt;
    for (std::size_t i = 0; i < d.size(); ++i) {
        const int hi = hex_value(hex[2 * i]);
        const int lo = hex_value(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        d[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return d;
}

}  // namespace

std::optional<CouponCodes> CouponCodes::from_secrets(const engine::Secrets& secrets,
                                                     std::string* problem) {
    const auto refuse = [&](std::string_view key) -> std::optional<CouponCodes> {
        const std::string why = "the secret " + std::string(key) + " is malformed";
        if (problem != nullptr)
            *problem = why;
        else
            engine::log_error(why);
        return std::nullopt;
    };
    const std::optional<std::string> salt = secrets.get(kSecretCouponSalt);
    const std::vector<std::string> listed = secrets.get_list(kSecretCouponDigests);
    // A digest key that is present but lists nothing still counts as a table, so it is refused
    // below and does not pass for an absent one.
    const bool has_digests = secrets.get(kSecretCouponDigests).has_value() || !listed.empty();
    if (!salt && !has_digests)
        return CouponCodes{};
    if (!salt || salt->empty())
        return refuse(kSecretCouponSalt);
    CouponCodes codes;
    codes.salt_ = *salt;
    for (const std::string& hex : listed) {
        auto d = parse_digest(hex);
        // One bad entry drops the whole table, including the digests already read.
        if (!d)
            return refuse(kSecretCouponDigests);
        codes.digests_.push_back(*d);
    }
    if (codes.digests_.empty())
        return refuse(kSecretCouponDigests);
    return codes;
}

bool CouponCodes::accepts(std::string_view typed) const {
    // An empty table matches nothing, so no hash is computed for it.
    if (digests_.empty())
        return false;
    Digest d{};
    if (!sha256(salt_, typed, d))
        return false;
    // Every entry is compared in full, so the time does not tell which one matched.
    int matches = 0;
    for (const Digest& accepted : digests_)
        matches |= CRYPTO_memcmp(accepted.data(), d.data(), d.size()) == 0 ? 1 : 0;
    return matches != 0;
}

std::string CouponCodes::digest_hex(std::string_view salt, std::string_view code) {
    Digest d{};
    if (!sha256(salt, code, d))
        return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const std::uint8_t b : d) {
        // The high half goes first, the order parse_digest expects: 0xA5 becomes "a5".
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0x0F]);
    }
    return out;
}

}  // namespace record
