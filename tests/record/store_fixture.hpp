#pragma once
// Every secure store test starts from the development secrets, loaded explicitly so that the
// environment cannot change the derived key, and from a fresh in-memory preference store.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/settings.hpp"
#include "record/secure_store.hpp"

namespace store_test {

inline std::filesystem::path dev_secrets_file() {
    return std::filesystem::path(IRONMERE_TEST_CONFIG_DIR) / "secrets.dev.toml";
}

// The development secrets' derived values, computed outside this code base (openssl kdf and
// Python's hashlib.pbkdf2_hmac agree on them).
inline constexpr std::string_view kDevSaltForKey = "8hn41LNFSn3+jQpssLrmeQ==";

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(engine::secrets().load_file(dev_secrets_file()));
        engine::set_prefs(nullptr);
        engine::journal().clear();
    }

    static engine::PreferenceStore& platform() { return engine::prefs(); }

    // The raw stored text of key in the platform store ("" when absent).
    static std::string stored_text(std::string_view key) {
        return platform().get_string(record::active_codec()->stored_name(key));
    }
    static void put_stored_text(std::string_view key, std::string_view text) {
        platform().set_string(record::active_codec()->stored_name(key), text);
    }
};

}  // namespace store_test
