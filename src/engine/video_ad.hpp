#pragma once
// The rewarded video advertising service: initialise with a game identifier, load a
// placement, show it, and hear back through three listener roles.
//
// Callbacks are delivered on the main thread, from the service's update (run once per frame
// in the input phase), never inside the call that asked. A listener is held weakly: it must
// be a scene object or component (something a Ref can point at); once it is destroyed no
// callback reaches it. A listener that is not a scene object or component is refused.
//
// The local service stands in for the outside one. Its outcomes and delays come from the
// settings, read when a request is made, unless a test set them:
//   video_ad.initialize        "complete" (default) or "failed"
//   video_ad.load              "loaded" (default) or "failed"
//   video_ad.show              "completed" (default), "skipped", "unknown" or "failed"
//   video_ad.initialize_delay  seconds before the initialisation answer (default 0)
//   video_ad.load_delay        seconds before the load answer (default 0)
//   video_ad.show_delay        seconds from the show start to its end (default 0)
// Delays count unscaled frame time.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ref.hpp"

namespace engine {

enum class VideoAdInitializationError { unknown, internal_error, invalid_argument };
enum class VideoAdLoadError { unknown, not_initialized, internal_error, invalid_argument, no_fill };
enum class VideoAdShowError {
    unknown,
    not_initialized,
    not_ready,
    internal_error,
    invalid_argument
};
enum class VideoAdCompletion { completed, skipped, unknown };

std::string_view to_string(VideoAdInitializationError e);
std::string_view to_string(VideoAdLoadError e);
std::string_view to_string(VideoAdShowError e);
std::string_view to_string(VideoAdCompletion c);

class VideoAdInitializationListener {
  public:
    virtual ~VideoAdInitializationListener() = default;
    virtual void on_initialization_complete() = 0;
    virtual void on_initialization_failed(VideoAdInitializationError error,
                                          std::string_view message) = 0;
};

class VideoAdLoadListener {
  public:
    virtual ~VideoAdLoadListener() = default;
    virtual void on_ad_loaded(std::string_view placement) = 0;
    virtual void on_ad_failed_to_load(std::string_view placement, VideoAdLoadError error,
                                      std::string_view message) = 0;
};

class VideoAdShowListener {
  public:
    virtual ~VideoAdShowListener() = default;
    virtual void on_show_failure(std::string_view placement, VideoAdShowError error,
                                 std::string_view message) = 0;
    virtual void on_show_start(std::string_view placement) = 0;
    virtual void on_show_click(std::string_view placement) = 0;
    virtual void on_show_complete(std::string_view placement, VideoAdCompletion completion) = 0;
};

class RewardedVideoService {
  public:
    virtual ~RewardedVideoService() = default;
    virtual void initialize(std::string_view game_id, bool test_mode,
                            VideoAdInitializationListener* listener) = 0;
    virtual bool is_initialized() const = 0;
    virtual void load(std::string_view placement, VideoAdLoadListener* listener) = 0;
    virtual void show(std::string_view placement, VideoAdShowListener* listener) = 0;
    // Delivers the callbacks that are due. Main thread.
    virtual void update(float unscaled_dt) = 0;
};

// The local stand-in (see the top of this header).
class LocalVideoAdService final : public RewardedVideoService {
  public:
    enum class InitializeOutcome { complete, failed };
    enum class LoadOutcome { loaded, failed };
    enum class ShowOutcome { completed, skipped, unknown, failed };

    LocalVideoAdService();
    ~LocalVideoAdService() override;

    void initialize(std::string_view game_id, bool test_mode,
                    VideoAdInitializationListener* listener) override;
    bool is_initialized() const override;
    void load(std::string_view placement, VideoAdLoadListener* listener) override;
    void show(std::string_view placement, VideoAdShowListener* listener) override;
    void update(float unscaled_dt) override;

    // Test control: fixed outcomes and delays in place of the settings.
    void set_initialize_outcome(InitializeOutcome o) { initialize_outcome_ = o; }
    void set_load_outcome(LoadOutcome o) { load_outcome_ = o; }
    void set_show_outcome(ShowOutcome o) { show_outcome_ = o; }
    void set_delays(float initialize_s, float load_s, float show_s);

    // What was asked, for tests.
    const std::string& game_id() const { return game_id_; }
    bool test_mode() const { return test_mode_; }
    int load_requests() const { return load_requests_; }
    int show_requests() const { return show_requests_; }
    std::size_t pending() const;

  private:
    struct Pending;
    template <class L>
    struct Held {
        Ref<Tracked> life;
        L* listener = nullptr;
        L* get() const { return life ? listener : nullptr; }
    };
    template <class L>
    static std::optional<Held<L>> hold(L* listener, std::string_view what);

    InitializeOutcome initialize_outcome() const;
    LoadOutcome load_outcome() const;
    ShowOutcome show_outcome() const;
    float delay(std::string_view key, const std::optional<float>& fixed) const;
    void post(std::unique_ptr<Pending> p);

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Pending>> pending_;

    std::string game_id_;
    bool test_mode_ = false;
    bool initialized_ = false;
    std::vector<std::string> loaded_;
    int load_requests_ = 0;
    int show_requests_ = 0;
    std::optional<InitializeOutcome> initialize_outcome_;
    std::optional<LoadOutcome> load_outcome_;
    std::optional<ShowOutcome> show_outcome_;
    std::optional<float> initialize_delay_, load_delay_, show_delay_;
};

// The process-wide service; a local one until another is installed.
RewardedVideoService& rewarded_video();
// Installs `service` (nullptr: a fresh local one).
void set_rewarded_video(std::unique_ptr<RewardedVideoService> service);
// The installed service when it is the local one, for tests; else nullptr.
LocalVideoAdService* local_rewarded_video();

}  // namespace engine
