#pragma once
// Application services: the device's language and platform, quitting, opening links and
// the screen. All of it is plain state that tests and the front end set and read; a link
// is recorded and logged, never launched.

#include <string>
#include <string_view>

namespace engine {

enum class SystemLanguage { korean, japanese, english, other };
enum class Platform { android, ios, macos, windows, linux_desktop, other };

struct Resolution {
    int width = 0;
    int height = 0;
    int refresh_rate = 0;
};

class Application {
  public:
    Application();

    // The device language; by default taken from LC_ALL, LC_MESSAGES or LANG (the first one
    // set): "ko…" Korean, "ja…" Japanese, "en…" English, anything else other.
    SystemLanguage system_language() const noexcept { return language_; }
    void set_system_language(SystemLanguage language) noexcept { language_ = language; }
    static SystemLanguage language_from_environment();
    static SystemLanguage language_from_locale(std::string_view locale);

    Platform platform() const noexcept { return platform_; }
    void set_platform(Platform platform) noexcept { platform_ = platform; }

    // Asks the application to end: the runtime's quit (on_application_quit, the store saved,
    // the request journalled). The front end stops stepping once quit_requested() is true.
    void quit();
    bool quit_requested() const;

    // Recorded in the journal and the log; nothing is launched.
    void open_url(std::string_view url);

    // The screen as the device reports it.
    int screen_width() const noexcept { return resolution_.width; }
    int screen_height() const noexcept { return resolution_.height; }
    // Dots per inch; 0 when the device does not know.
    float screen_dpi() const noexcept { return dpi_; }
    Resolution current_resolution() const noexcept { return resolution_; }
    // The resolution the device reports (set_screen), whatever set_resolution asked for
    // since.
    Resolution native_resolution() const noexcept { return native_; }
    bool full_screen() const noexcept { return full_screen_; }
    // Changes the resolution (a refresh rate of 0 keeps the current one). Sizes below 1 are
    // refused.
    void set_resolution(int width, int height, bool full_screen, int refresh_rate = 0);
    // What the device reports (for the front end and tests).
    void set_screen(int width, int height, float dpi, int refresh_rate);

    // Back to the defaults (language from the environment, 1920 × 1080 at 60 Hz, 320 dpi).
    void reset();

  private:
    SystemLanguage language_ = SystemLanguage::other;
    Platform platform_ = Platform::linux_desktop;
    Resolution resolution_;
    Resolution native_;
    float dpi_ = 0.0f;
    bool full_screen_ = true;
};

Application& app();

}  // namespace engine
