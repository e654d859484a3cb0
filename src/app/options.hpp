#pragma once
// The headless client's command line.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/app.hpp"

namespace app {

struct ClientOptions {
    // A build index to open instead of the start scene.
    std::optional<int> scene;
    // Seconds of real time to run (0: until the program is stopped).
    double seconds = 0;
    // Settings files read after config/ironmere.toml, in order (later ones win).
    std::vector<std::filesystem::path> config_files;
    // "key=value" settings, over the files and the environment.
    std::vector<std::string> assignments;
    // Folder of the preference store's file; empty: the user's data directory.
    std::filesystem::path profile;
    // Keep the preference store in memory only (tests and benchmarks).
    bool memory_profile = false;
    // The device language; unset: taken from the environment.
    std::optional<engine::SystemLanguage> language;
    // Only errors reach the terminal.
    bool quiet = false;
    // Plays by itself: goes through the start and tutorial scenes, chooses a server and a
    // starting set in the lobby, walks, attacks and chats in the battle, quits it after
    // `battle_seconds` and returns to the lobby from the result screen.
    bool autoplay = false;
    double battle_seconds = 30;
    // With autoplay, quits from the lobby after this many battles (0: plays on).
    int rounds = 0;
    std::uint32_t seed = 1;
    // Frames per second of the real-time loop.
    double rate = 60;
};

// The exit status of a wrong command line.
inline constexpr int kUsageError = 2;

struct CommandLine {
    // Set when the program should run; otherwise it exits with `exit_code` after printing
    // `output` (the help text, or what was wrong).
    std::optional<ClientOptions> options;
    int exit_code = 0;
    std::string output;
};

CommandLine parse_command_line(int argc, const char* const* argv);

// "ko", "ja" or "en".
std::optional<engine::SystemLanguage> parse_language(std::string_view code);

}  // namespace app
