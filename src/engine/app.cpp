/*
 * Keeps the language, platform and screen state in one process-wide object, and hands quitting to
 * the runtime and links to the journal and log. The constructor goes through reset(), so both give
 * the same defaults. set_resolution changes only the current resolution, while set_screen also
 * copies the result into the native one.
 */
#include "engine/app.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

#include "engine/log.hpp"
#include "engine/runtime.hpp"

namespace engine {

Application::Application() {
    reset();
}

SystemLanguage Application::language_from_locale(std::string_view locale) {
    // The prefix must end where the locale ends or at a separator: "ko_KR" matches "ko", but
    // "kok_IN" does not, as its third character is 'k'.
    auto starts = [&](std::string_view p) {
        return locale.size() >= p.size() && locale.substr(0, p.size()) == p &&
               (locale.size() == p.size() || locale[p.size()] == '_' || locale[p.size()] == '.' ||
                locale[p.size()] == '-' || locale[p.size()] == '@');
    };
    if (starts("ko"))
        return SystemLanguage::korean;
    if (starts("ja"))
        return SystemLanguage::japanese;
    if (starts("en"))
        return SystemLanguage::english;
    return SystemLanguage::other;
}

SystemLanguage Application::language_from_environment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset, but the first non-empty one decides, even when it
        // maps to other.
        if (value != nullptr && *value != '\0')
            return language_from_locale(value);
    }
    return SystemLanguage::other;
}

void Application::quit() {
    runtime().quit();
}

bool Application::quit_requested() const {
    return runtime().quit_requested();
}

void Application::open_url(std::string_view url) {
    journal().record(JournalKind::url_opened, url);
    log_info(fmt::format("open URL: {}", url));
}

void Application::set_resolution(int width, int height, bool full_screen, int refresh_rate) {
    // Checked before any write, so a refused call leaves the refresh rate and full-screen flag
    // alone too.
    if (width < 1 || height < 1) {
        log_error(fmt::format("set_resolution: refused {} x {}", width, height));
        return;
    }
    resolution_.width = width;
    resolution_.height = height;
    if (refresh_rate > 0)
        resolution_.refresh_rate = refresh_rate;
    full_screen_ = full_screen;
}

void Application::set_screen(int width, int height, float dpi, int refresh_rate) {
    // Each value stands alone: 0 x 720 keeps the width and still takes the height.
    if (width >= 1)
        resolution_.width = width;
    if (height >= 1)
        resolution_.height = height;
    dpi_ = std::isfinite(dpi) && dpi > 0.0f ? dpi : 0.0f;
    if (refresh_rate > 0)
        resolution_.refresh_rate = refresh_rate;
    native_ = resolution_;
}

void Application::reset() {
    language_ = language_from_environment();
    platform_ = Platform::linux_desktop;
    resolution_ = Resolution{1920, 1080, 60};
    native_ = resolution_;
    dpi_ = 320.0f;
    full_screen_ = true;
}

Application& app() {
    static Application instance;
    return instance;
}

}  // namespace engine
