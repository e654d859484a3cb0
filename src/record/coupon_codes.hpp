#pragma once
// The coupon codes the coupon window accepts. No code is kept in the program or its files:
// the secrets hold a salt and, per accepted code, the SHA-256 digest of the salt followed by
// the code, as 64 lower-case hexadecimal characters. A typed text is accepted when its
// digest equals one of them; the comparison takes the same time whichever entry (if any)
// matches, and it is exact: case, blanks and every byte count.
//
// The table is optional: without it no code is accepted. A table that is present but
// malformed is a secrets problem (secrets_problem()) and likewise accepts nothing. Neither a
// code nor a digest is ever logged or shown.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Secrets;
}

namespace record {

inline constexpr std::string_view kSecretCouponSalt = "coupon.salt";
inline constexpr std::string_view kSecretCouponDigests = "coupon.digests";

class CouponCodes {
  public:
    using Digest = std::array<std::uint8_t, 32>;

    // No accepted code.
    CouponCodes() = default;
    // The table of the secrets; an empty one when the secrets have none. nullopt when it is
    // malformed (a salt without digests or the reverse, or a digest that is not 64 hex
    // characters), naming the key (never a value): into `problem` when given, otherwise as
    // a logged error.
    static std::optional<CouponCodes> from_secrets(const engine::Secrets& secrets,
                                                   std::string* problem = nullptr);

    // Whether `typed` is one of the accepted codes.
    bool accepts(std::string_view typed) const;
    std::size_t size() const { return digests_.size(); }

    // The digest of `code` under `salt` as the secrets hold it (64 hex characters); empty
    // when the digest could not be computed.
    static std::string digest_hex(std::string_view salt, std::string_view code);

  private:
    std::string salt_;
    std::vector<Digest> digests_;
};

}  // namespace record
