#pragma once
// The secure store's cryptography: MD5 digests as lower-case hex, the key derivation, and
// the codec that turns a key into its stored name and a value into its stored text and back.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {
class Secrets;
}

namespace record {

// 32 lower-case hexadecimal characters, two per byte in byte order.
using Md5Hex = std::array<char, 32>;

// MD5 of a then b (bytes as given). False only when the digest could not be computed.
bool md5_hex(std::string_view a, std::string_view b, Md5Hex& out);
// MD5 of text as a 32-character string; empty when the digest could not be computed.
std::string md5_hex(std::string_view text);

// Names of the secrets the codec is derived from.
inline constexpr std::string_view kSecretCipherPassword = "secure_store.cipher_password";
inline constexpr std::string_view kSecretNamePassword = "secure_store.name_password";
inline constexpr std::string_view kSecretDerivationSalt = "secure_store.derivation_salt";

class SecureCodec {
  public:
    static constexpr int kIterations = 1000;
    static constexpr std::size_t kKeyBytes = 32;       // AES-256
    static constexpr std::size_t kIvBytes = 16;        // one AES block
    static constexpr std::size_t kNameSaltBytes = 16;  // derived bytes behind the name salt
    static constexpr std::size_t kDigestChars = 32;    // hex digest appended to each value
    static constexpr std::size_t kDerivationSaltBytes = 8;

    // Derives the material: PBKDF2-HMAC-SHA1 with kIterations rounds over each password with
    // the same salt; the name salt is the Base64 text of the first 16 bytes from the name
    // password, the key and IV are bytes 0-31 and 32-47 from the cipher password. nullopt when
    // a password is empty, the salt is not 8 bytes or the cryptography is unavailable.
    static std::optional<SecureCodec> derive(std::string_view cipher_password,
                                             std::string_view name_password,
                                             std::span<const std::uint8_t> salt);
    // Derives from the secrets named above (salt given as 16 hex digits). When one is missing
    // or malformed, gives nullopt and says which secret (never a value): into `problem` when
    // given, otherwise as a logged error.
    static std::optional<SecureCodec> from_secrets(const engine::Secrets& secrets,
                                                   std::string* problem = nullptr);

    // The Base64 text (24 characters) appended to every key before hashing.
    const std::string& salt_for_key() const { return salt_for_key_; }

    // MD5 of key followed by the name salt. False only when the digest failed.
    bool stored_name(std::string_view key, Md5Hex& out) const;
    std::string stored_name(std::string_view key) const;

    // Base64 of AES-256-CBC (PKCS#7) over value followed by its own MD5 hex; nullopt only when
    // the cipher failed.
    std::optional<std::string> seal(std::string_view value) const;
    // The value of a stored text, or nullopt when it is not strict Base64, not whole blocks,
    // badly padded, shorter than the digest, or its digest does not match. The bytes of the
    // value are given back exactly as sealed.
    std::optional<std::string> open(std::string_view stored) const;
    // As open, but into out (reusing its storage); false means absent.
    bool open_into(std::string_view stored, std::string& out) const;

  private:
    SecureCodec() = default;

    std::array<std::uint8_t, kKeyBytes> key_{};
    std::array<std::uint8_t, kIvBytes> iv_{};
    std::string salt_for_key_;
};

}  // namespace record
