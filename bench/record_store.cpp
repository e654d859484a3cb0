// One GetInt of a stored progress key, against the bare OpenSSL work such a read needs: the
// stored name's MD5, the Base64 decode, one AES-256-CBC decipherment and the value's MD5,
// over the same sizes, with contexts and algorithms made once (the cheapest use of the
// library). The key derivation is timed on its own to show it is not part of a read.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/settings.hpp"
#include "ratio.hpp"
#include "record/secure_store.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"

namespace {

constexpr std::int32_t kStoredGold = 1234567;

void load_dev_secrets() {
    static const bool loaded = [] {
        engine::set_log_echo(false);
        return engine::secrets().load_file(std::filesystem::path(IRONMERE_BENCH_CONFIG_DIR) /
                                           "secrets.dev.toml") &&
               record::active_codec() != nullptr;
    }();
    if (!loaded)
        std::abort();
}

void BM_GetInt(benchmark::State& state) {
    load_dev_secrets();
    engine::set_prefs(nullptr);
    // A store the size of a real profile: every known key holds a value.
    for (const auto& key : record::StoredKey::kProgressKeys)
        record::SecurityPlayerPrefs::SetInt(key.name, 3);
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::Gold, kStoredGold);
    if (record::SecurityPlayerPrefs::GetInt(record::StoredKey::Gold, 0) != kStoredGold)
        std::abort();
    for (auto _ : state) {
        benchmark::DoNotOptimize(record::SecurityPlayerPrefs::GetInt(record::StoredKey::Gold, 0));
    }
}
BENCHMARK(BM_GetInt);

struct Baseline {
    EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    EVP_CIPHER* aes = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    EVP_MD_CTX* md_ctx = EVP_MD_CTX_new();
    EVP_CIPHER_CTX* cipher_ctx = EVP_CIPHER_CTX_new();
    std::array<unsigned char, 32> key{};
    std::array<unsigned char, 16> iv{};
    std::string name_input;  // key followed by the name salt
    std::string stored;      // the Base64 text of the enciphered value
    std::size_t value_size = 0;

    ~Baseline() {
        EVP_MD_free(md5);
        EVP_CIPHER_free(aes);
        EVP_MD_CTX_free(md_ctx);
        EVP_CIPHER_CTX_free(cipher_ctx);
    }
};

void BM_BareOpenSslRead(benchmark::State& state) {
    load_dev_secrets();
    engine::set_prefs(nullptr);
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::Gold, kStoredGold);
    Baseline b;
    const record::SecureCodec& codec = *record::active_codec();
    b.name_input = std::string(record::StoredKey::Gold) + codec.salt_for_key();
    b.stored = engine::prefs().get_string(codec.stored_name(record::StoredKey::Gold));
    b.value_size = std::to_string(kStoredGold).size();
    // The same key and IV: derived here from the development secrets as the store does.
    const std::string cipher_password = engine::secrets().get_string(record::kSecretCipherPassword);
    const std::string salt_hex = engine::secrets().get_string(record::kSecretDerivationSalt);
    std::array<unsigned char, 8> salt{};
    for (std::size_t i = 0; i < salt.size(); ++i) {
        const char* at = salt_hex.data() + 2 * i;
        if (std::from_chars(at, at + 2, salt[i], 16).ec != std::errc())
            std::abort();
    }
    std::array<unsigned char, 48> material{};
    PKCS5_PBKDF2_HMAC(cipher_password.data(), static_cast<int>(cipher_password.size()), salt.data(),
                      static_cast<int>(salt.size()), 1000, EVP_sha1(),
                      static_cast<int>(material.size()), material.data());
    std::copy(material.begin(), material.begin() + 32, b.key.begin());
    std::copy(material.begin() + 32, material.end(), b.iv.begin());

    std::vector<unsigned char> raw(b.stored.size());
    std::vector<unsigned char> plain(b.stored.size() + 16);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_len = 0;
    for (auto _ : state) {
        EVP_DigestInit_ex2(b.md_ctx, b.md5, nullptr);
        EVP_DigestUpdate(b.md_ctx, b.name_input.data(), b.name_input.size());
        EVP_DigestFinal_ex(b.md_ctx, digest, &digest_len);
        benchmark::DoNotOptimize(digest);

        int decoded =
            EVP_DecodeBlock(raw.data(), reinterpret_cast<const unsigned char*>(b.stored.data()),
                            static_cast<int>(b.stored.size()));
        int n1 = 0;
        int n2 = 0;
        EVP_DecryptInit_ex2(b.cipher_ctx, b.aes, b.key.data(), b.iv.data(), nullptr);
        EVP_DecryptUpdate(b.cipher_ctx, plain.data(), &n1, raw.data(), decoded);
        EVP_DecryptFinal_ex(b.cipher_ctx, plain.data() + n1, &n2);

        EVP_DigestInit_ex2(b.md_ctx, b.md5, nullptr);
        EVP_DigestUpdate(b.md_ctx, plain.data(), b.value_size);
        EVP_DigestFinal_ex(b.md_ctx, digest, &digest_len);
        benchmark::DoNotOptimize(digest);
        benchmark::DoNotOptimize(plain.data());
    }
}
BENCHMARK(BM_BareOpenSslRead);

void BM_KeyDerivation(benchmark::State& state) {
    load_dev_secrets();
    for (auto _ : state) {
        benchmark::DoNotOptimize(record::SecureCodec::from_secrets(engine::secrets()));
    }
}
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return ironmere_bench::run_with_ratio(argc, argv,
                                          {.name = "record_store",
                                           .numerator = "BM_GetInt",
                                           .denominator = "BM_BareOpenSslRead",
                                           .op = "<=",
                                           .target = 1.5});
}
