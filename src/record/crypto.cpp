/*
 * Implements the secure store's digests and its codec. derive turns two passwords and a salt into
 * a name salt, a key and an IV, which the codec's const methods then use. seal appends a digest to
 * the value, encrypts both and encodes the result; open_into runs those steps backwards and yields
 * a value only when the digest agrees. The fetched algorithms are shared by the whole process,
 * while contexts and work buffers belong to the calling thread, so calls on different threads do
 * not disturb each other's buffers.
 */
#include "record/crypto.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "engine/log.hpp"
#include "engine/settings.hpp"
#include "record/base64.hpp"

namespace record {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Algorithms are fetched once: an implicit fetch on every call costs more than the work.
const EVP_MD* md5_algorithm() {
    // Initialization of a local static runs once even when threads race to it. A failed fetch
    // leaves null for the rest of the process, which is why callers test the pointer.
    static const std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> md{
        EVP_MD_fetch(nullptr, "MD5", nullptr), &EVP_MD_free};
    return md.get();
}

const EVP_CIPHER* aes_algorithm() {
    static const std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher{
        EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr), &EVP_CIPHER_free};
    return cipher.get();
}

// Per-thread contexts and buffers, reused by every digest and cipher call so that a read
// allocates nothing once warm.
struct Scratch {
    // Either allocation can give null, so each user tests the context it needs first.
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
    std::vector<std::uint8_t> cipher_bytes;
    std::vector<std::uint8_t> plain_bytes;

    Scratch() = default;
    // A copy would free the same two contexts a second time.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() {
        EVP_MD_CTX_free(md);
        EVP_CIPHER_CTX_free(cipher);
    }
};

Scratch& scratch() {
    // Created on a thread's first use and freed when the thread ends. seal and open_into share the
    // buffers, so their contents last only until the next of those calls on the thread.
    thread_local Scratch s;
    return s;
}

// Largest buffer handed to one cipher call (its length is an int), with room for a block.
constexpr std::size_t kMaxCipherInput = static_cast<std::size_t>(INT_MAX) - 64;

// Hashes a and then b as one stream, so "ab" with "c" gives the same digest as "a" with "bc". The
// init step discards whatever an earlier call left in the reused context, even one that failed
// midway.
bool md5_raw(std::string_view a, std::string_view b, unsigned char (&digest)[16]) {
    Scratch& s = scratch();
    const EVP_MD* md = md5_algorithm();
    if (md == nullptr || s.md == nullptr)
        return false;
    unsigned int len = 0;
    if (EVP_DigestInit_ex2(s.md, md, nullptr) != 1 ||
        EVP_DigestUpdate(s.md, a.data(), a.size()) != 1 ||
        EVP_DigestUpdate(s.md, b.data(), b.size()) != 1 ||
        EVP_DigestFinal_ex(s.md, digest, &len) != 1 || len != 16) {
        // OpenSSL queues errors per thread. Clearing them keeps this failure from being taken for
        // that of a later call.
        ERR_clear_error();
        return false;
    }
    return true;
}

std::optional<std::array<std::uint8_t, SecureCodec::kDerivationSaltBytes>> parse_hex_salt(
    std::string_view text) {
    std::array<std::uint8_t, SecureCodec::kDerivationSaltBytes> out{};
    // The length is checked first, so the loop can index both digits of each byte.
    if (text.size() != out.size() * 2)
        return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < out.size(); ++i) {
        int hi = nibble(text[2 * i]);
        int lo = nibble(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // The first digit is the high half: "1F" gives 1 and 15, stored as 31.
        out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return out;
}

bool pbkdf2_sha1(std::string_view password, std::span<const std::uint8_t> salt,
                 std::span<std::uint8_t> out) {
    // OpenSSL takes the length as an int, and a longer password would not survive the cast.
    if (password.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    // The size of out decides how many bytes are derived: 16 for the name salt, 48 for the key and
    // IV together.
    int ok = PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                               static_cast<int>(salt.size()), SecureCodec::kIterations, EVP_sha1(),
                               static_cast<int>(out.size()), out.data());
    if (ok != 1)
        ERR_clear_error();
    return ok == 1;
}

}  // namespace

bool md5_hex(std::string_view a, std::string_view b, Md5Hex& out) {
    unsigned char digest[16];
    // out is written only after the digest succeeded, so a failed call leaves it as it was.
    if (!md5_raw(a, b, digest))
        return false;
    for (std::size_t i = 0; i < 16; ++i) {
        out[2 * i] = kHexDigits[digest[i] >> 4];
        out[2 * i + 1] = kHexDigits[digest[i] & 15];
    }
    return true;
}

std::string md5_hex(std::string_view text) {
    Md5Hex hex;
    if (!md5_hex(text, {}, hex))
        return {};
    return std::string(hex.data(), hex.size());
}

std::optional<SecureCodec> SecureCodec::derive(std::string_view cipher_password,
                                               std::string_view name_password,
                                               std::span<const std::uint8_t> salt) {
    if (cipher_password.empty() || name_password.empty() || salt.size() != kDerivationSaltBytes) {
        return std::nullopt;
    }
    // A codec is handed out only when both algorithms it relies on could be fetched.
    if (md5_algorithm() == nullptr || aes_algorithm() == nullptr)
        return std::nullopt;

    SecureCodec codec;
    std::array<std::uint8_t, kNameSaltBytes> name_bytes{};
    std::array<std::uint8_t, kKeyBytes + kIvBytes> material{};
    bool ok = pbkdf2_sha1(name_password, salt, name_bytes) &&
              pbkdf2_sha1(cipher_password, salt, material);
    if (ok) {
        codec.salt_for_key_ = base64_encode(name_bytes);
        std::memcpy(codec.key_.data(), material.data(), kKeyBytes);
        std::memcpy(codec.iv_.data(), material.data() + kKeyBytes, kIvBytes);
    }
    // Wiped on success and failure alike, before either return. A plain memset could be dropped by
    // the compiler, because the arrays are not read again.
    OPENSSL_cleanse(name_bytes.data(), name_bytes.size());
    OPENSSL_cleanse(material.data(), material.size());
    if (!ok)
        return std::nullopt;
    return codec;
}

std::optional<SecureCodec> SecureCodec::from_secrets(const engine::Secrets& secrets,
                                                     std::string* problem) {
    // Returns nullopt itself, so each check below can report and leave in one statement. The
    // message carries the secret's name and the reason, not its value.
    auto refuse = [problem](std::string_view name, std::string_view why) {
        if (problem != nullptr) {
            *problem = fmt::format("the secret {} is {}", name, why);
        } else {
            engine::log_error(fmt::format(
                "secure store: the secret {} is {}; stored values read as absent and writes "
                "are refused",
                name, why));
        }
        return std::nullopt;
    };
    auto cipher_password = secrets.get(kSecretCipherPassword);
    // An empty password is reported as missing, since derive would refuse it without saying which
    // one it was.
    if (!cipher_password || cipher_password->empty())
        return refuse(kSecretCipherPassword, "missing");
    auto name_password = secrets.get(kSecretNamePassword);
    if (!name_password || name_password->empty())
        return refuse(kSecretNamePassword, "missing");
    auto salt_text = secrets.get(kSecretDerivationSalt);
    if (!salt_text)
        return refuse(kSecretDerivationSalt, "missing");
    auto salt = parse_hex_salt(*salt_text);
    if (!salt)
        return refuse(kSecretDerivationSalt, "not 16 hexadecimal digits");
    auto codec = derive(*cipher_password, *name_password, *salt);
    OPENSSL_cleanse(cipher_password->data(), cipher_password->size());
    OPENSSL_cleanse(name_password->data(), name_password->size());
    // Each secret has passed its own check by now, so the message names the derivation and not a
    // key.
    if (!codec && problem != nullptr) {
        *problem = "the key derivation failed";
    } else if (!codec) {
        engine::log_error(
            "secure store: the key derivation failed; stored values read as absent and writes "
            "are refused");
    }
    return codec;
}

// The same key under the same secrets gives the same name, so an entry is found again by hashing
// its key.
bool SecureCodec::stored_name(std::string_view key, Md5Hex& out) const {
    return md5_hex(key, salt_for_key_, out);
}

std::string SecureCodec::stored_name(std::string_view key) const {
    Md5Hex hex;
    if (!stored_name(key, hex))
        return {};
    return std::string(hex.data(), hex.size());
}

std::optional<std::string> SecureCodec::seal(std::string_view value) const {
    // Keeps value plus digest within the int length the cipher calls take. Subtracting from the
    // limit avoids a sum that could overflow.
    if (value.size() > kMaxCipherInput - kDigestChars)
        return std::nullopt;
    Md5Hex digest;
    if (!md5_hex(value, {}, digest))
        return std::nullopt;
    Scratch& s = scratch();
    const EVP_CIPHER* cipher = aes_algorithm();
    if (cipher == nullptr || s.cipher == nullptr)
        return std::nullopt;

    // Padding adds 1 to 16 bytes, so one spare block is enough. A 5-byte value makes 37 plain
    // bytes, a 53-byte buffer, 48 bytes of ciphertext and 64 Base64 characters.
    const std::size_t plain_size = value.size() + kDigestChars;
    s.cipher_bytes.resize(plain_size + kIvBytes);
    int n1 = 0;
    int n2 = 0;
    unsigned char* out = s.cipher_bytes.data();
    const auto* digest_bytes = reinterpret_cast<const unsigned char*>(digest.data());
    bool ok =
        EVP_EncryptInit_ex2(s.cipher, cipher, key_.data(), iv_.data(), nullptr) == 1 &&
        EVP_EncryptUpdate(s.cipher, out, &n1, reinterpret_cast<const unsigned char*>(value.data()),
                          static_cast<int>(value.size())) == 1;
    // Value and digest are encrypted as one stream, without first joining them in another buffer.
    // An update writes whole blocks and holds back the rest, so each write starts where the last
    // one ended. For a 5-byte value n1 is 0, n_digest is 32 and n2 is 16.
    int n_digest = 0;
    ok = ok && EVP_EncryptUpdate(s.cipher, out + n1, &n_digest, digest_bytes,
                                 static_cast<int>(digest.size())) == 1;
    ok = ok && EVP_EncryptFinal_ex(s.cipher, out + n1 + n_digest, &n2) == 1;
    if (!ok) {
        ERR_clear_error();
        return std::nullopt;
    }
    const auto total = static_cast<std::size_t>(n1) + static_cast<std::size_t>(n_digest) +
                       static_cast<std::size_t>(n2);
    return base64_encode(std::span<const std::uint8_t>(out, total));
}

// stored must not view the text held by out, which is emptied before stored is read. out is filled
// only as the last step, so it stays empty on every failure.
bool SecureCodec::open_into(std::string_view stored, std::string& out) const {
    out.clear();
    if (stored.empty())
        return false;
    Scratch& s = scratch();
    if (!base64_decode(stored, s.cipher_bytes))
        return false;
    const std::size_t size = s.cipher_bytes.size();
    // Ciphertext comes in whole blocks, and the upper bound keeps the cast to int below exact.
    if (size == 0 || size % kIvBytes != 0 || size > kMaxCipherInput)
        return false;
    const EVP_CIPHER* cipher = aes_algorithm();
    if (cipher == nullptr || s.cipher == nullptr)
        return false;

    // Decryption may need room for a block more than its input.
    s.plain_bytes.resize(size + kIvBytes);
    int n1 = 0;
    int n2 = 0;
    unsigned char* plain = s.plain_bytes.data();
    // A padding failure in the final step is an ordinary outcome here (a damaged or foreign
    // entry), read as absent.
    if (EVP_DecryptInit_ex2(s.cipher, cipher, key_.data(), iv_.data(), nullptr) != 1 ||
        EVP_DecryptUpdate(s.cipher, plain, &n1, s.cipher_bytes.data(), static_cast<int>(size)) !=
            1 ||
        EVP_DecryptFinal_ex(s.cipher, plain + n1, &n2) != 1) {
        ERR_clear_error();
        return false;
    }
    const auto plain_size = static_cast<std::size_t>(n1) + static_cast<std::size_t>(n2);
    // Foreign bytes can end in valid padding by chance and leave fewer than 32 bytes. Without this
    // test the subtraction below would wrap round to a huge size.
    if (plain_size < kDigestChars || plain_size > size)
        return false;

    const std::size_t value_size = plain_size - kDigestChars;
    // This view points into the thread's scratch buffer. md5_hex uses the digest context but
    // neither buffer, so the view holds until assign copies it.
    std::string_view value(reinterpret_cast<const char*>(plain), value_size);
    Md5Hex digest;
    if (!md5_hex(value, {}, digest))
        return false;
    // Valid padding alone proves little, so the digest decides. A sealed empty value passes with
    // plain_size 32, so the result is true while out is empty: callers must go by the result, not
    // by the text.
    if (std::memcmp(digest.data(), plain + value_size, kDigestChars) != 0)
        return false;
    out.assign(value);
    return true;
}

std::optional<std::string> SecureCodec::open(std::string_view stored) const {
    std::string out;
    if (!open_into(stored, out))
        return std::nullopt;
    return out;
}

}  // namespace record
