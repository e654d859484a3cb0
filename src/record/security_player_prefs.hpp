#pragma once
// The secure preference store: the one way the game persists a value (the plain tutorial step
// "Tuto" aside). Every key name is stored as an MD5 digest of the name and a derived salt;
// every value is stored enciphered (AES-256-CBC) together with its own digest, so a value
// edited by hand no longer reads back.
//
// Reads never fail loudly: an absent, empty, damaged or unparsable entry gives the caller's
// default. Numbers are stored as text in the invariant format (no locale).
//
// When the store's secrets are missing or malformed, an error (naming no value) is logged
// once; every read then gives the caller's default and every write is refused.
//
// Main thread; the key derivation runs once per process, at the first use.

#include <cstdint>
#include <string>
#include <string_view>

namespace record {

class SecurityPlayerPrefs {
  public:
    SecurityPlayerPrefs() = delete;

    static void SetInt(std::string_view key, std::int32_t value);
    // The stored int, or defaultValue when absent, unreadable or not a whole 32-bit number.
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue);

    static void SetLong(std::string_view key, std::int64_t value);
    static std::int64_t GetLong(std::string_view key, std::int64_t defaultValue);

    // Written in the shortest invariant form that reads back exactly; non-finite values are
    // refused on write and read as defaultValue.
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue);

    // Stores the bytes of value unchanged.
    static void SetString(std::string_view key, std::string_view value);
    // The stored text, or defaultValue when it is absent, unreadable or empty.
    static std::string GetString(std::string_view key, std::string_view defaultValue);

    // Whether an intact entry (one that deciphers and passes its digest) is stored for key.
    static bool HasKey(std::string_view key);
    // Removes the entry stored for key.
    static void DeleteKey(std::string_view key);
    // Empties the whole platform preference store, plain entries included.
    static void DeleteAll();
    // Asks the platform store to make every write so far durable.
    static void Save();
};

}  // namespace record
