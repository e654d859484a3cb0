/*
 * Answers rewarded-video requests locally instead of playing real ads. Initialize, load and show
 * don't call the listener directly: each picks its result at once, wraps it in a Pending entry and
 * queues it. Update, called with the elapsed time, counts the entries down and runs those that are
 * due. A successful initialize must have been delivered before load can succeed, and a delivered
 * load is needed before show can. The functions at the end hold the one installed service, which
 * starts as the local one and can be replaced.
 */
#include "engine/video_ad.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include <fmt/format.h>

#include "engine/input_frame.hpp"
#include "engine/log.hpp"
#include "engine/settings.hpp"

namespace engine {

// The unknown case breaks out to the shared return below, so a value outside the enumeration also
// gives UNKNOWN. The three overloads that follow work the same way.
std::string_view to_string(VideoAdInitializationError e) {
    switch (e) {
        case VideoAdInitializationError::internal_error:
            return "INTERNAL_ERROR";
        case VideoAdInitializationError::invalid_argument:
            return "INVALID_ARGUMENT";
        case VideoAdInitializationError::unknown:
            break;
    }
    return "UNKNOWN";
}

std::string_view to_string(VideoAdLoadError e) {
    switch (e) {
        case VideoAdLoadError::not_initialized:
            return "NOT_INITIALIZED";
        case VideoAdLoadError::internal_error:
            return "INTERNAL_ERROR";
        case VideoAdLoadError::invalid_argument:
            return "INVALID_ARGUMENT";
        case VideoAdLoadError::no_fill:
            return "NO_FILL";
        case VideoAdLoadError::unknown:
            break;
    }
    return "UNKNOWN";
}

std::string_view to_string(VideoAdShowError e) {
    switch (e) {
        case VideoAdShowError::not_initialized:
            return "NOT_INITIALIZED";
        case VideoAdShowError::not_ready:
            return "NOT_READY";
        case VideoAdShowError::internal_error:
            return "INTERNAL_ERROR";
        case VideoAdShowError::invalid_argument:
            return "INVALID_ARGUMENT";
        case VideoAdShowError::unknown:
            break;
    }
    return "UNKNOWN";
}

std::string_view to_string(VideoAdCompletion c) {
    switch (c) {
        case VideoAdCompletion::completed:
            return "COMPLETED";
        case VideoAdCompletion::skipped:
            return "SKIPPED";
        case VideoAdCompletion::unknown:
            break;
    }
    return "UNKNOWN";
}

// One queued answer: the seconds left and the call that delivers it. With remaining left at zero
// it goes out on the next update.
struct LocalVideoAdService::Pending {
    float remaining = 0.0f;
    std::function<void()> deliver;
};

// Defaulted here rather than in the class because destroying the queue's unique_ptr elements needs
// the complete Pending type.
LocalVideoAdService::LocalVideoAdService() = default;
LocalVideoAdService::~LocalVideoAdService() = default;

// Pairs the listener with a tracked reference, so an answer that comes due after the listener is
// gone is dropped instead of calling a dead object. An empty optional means the request is
// refused; a Held without a listener means it runs silently.
template <class L>
std::optional<LocalVideoAdService::Held<L>> LocalVideoAdService::hold(L* listener,
                                                                      std::string_view what) {
    if (listener == nullptr) {
        return Held<L>{};  // nobody to tell: the request still runs
    }
    // A cross-cast: the listener interface is not itself Tracked, so this works only when the
    // concrete object also derives from Tracked.
    auto* tracked = dynamic_cast<Tracked*>(listener);
    if (tracked == nullptr) {
        log_error(
            fmt::format("Video ad {}: the listener is not a scene object or component", what));
        return std::nullopt;
    }
    return Held<L>{Ref<Tracked>(tracked), listener};
}

// Negative, zero and non-finite delays become 0. Once set, these values take precedence over the
// settings, and unlike those they have no upper cap.
void LocalVideoAdService::set_delays(float initialize_s, float load_s, float show_s) {
    const auto fix = [](float s) { return std::isfinite(s) && s > 0.0f ? s : 0.0f; };
    initialize_delay_ = fix(initialize_s);
    load_delay_ = fix(load_s);
    show_delay_ = fix(show_s);
}

// An outcome set in code wins over the setting. Any setting text other than "failed" counts as
// complete.
LocalVideoAdService::InitializeOutcome LocalVideoAdService::initialize_outcome() const {
    if (initialize_outcome_) {
        return *initialize_outcome_;
    }
    return settings().get_string("video_ad.initialize", "complete") == "failed"
               ? InitializeOutcome::failed
               : InitializeOutcome::complete;
}

LocalVideoAdService::LoadOutcome LocalVideoAdService::load_outcome() const {
    if (load_outcome_) {
        return *load_outcome_;
    }
    return settings().get_string("video_ad.load", "loaded") == "failed" ? LoadOutcome::failed
                                                                        : LoadOutcome::loaded;
}

LocalVideoAdService::ShowOutcome LocalVideoAdService::show_outcome() const {
    if (show_outcome_) {
        return *show_outcome_;
    }
    const std::string s = settings().get_string("video_ad.show", "completed");
    if (s == "skipped") {
        return ShowOutcome::skipped;
    }
    if (s == "unknown") {
        return ShowOutcome::unknown;
    }
    if (s == "failed") {
        return ShowOutcome::failed;
    }
    return ShowOutcome::completed;
}

float LocalVideoAdService::delay(std::string_view key, const std::optional<float>& fixed) const {
    if (fixed) {
        return *fixed;
    }
    const double d = settings().get_float(key, 0.0);
    // For example, a setting of 7200 gives 3600, and -1 or NaN gives 0.
    return std::isfinite(d) && d > 0.0 ? static_cast<float>(std::min(d, 3600.0)) : 0.0f;
}

void LocalVideoAdService::post(std::unique_ptr<Pending> p) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(p));
}

// Counts answers still waiting. A successful show adds two, start and completion; answers that
// update has already taken out are no longer counted.
std::size_t LocalVideoAdService::pending() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

void LocalVideoAdService::initialize(std::string_view game_id, bool test_mode,
                                     VideoAdInitializationListener* listener) {
    auto held = hold(listener, "initialisation");
    if (!held) {
        return;
    }
    // Stored even when the identifier is empty and the request is going to fail.
    game_id_ = std::string(game_id);
    test_mode_ = test_mode;
    auto p = std::make_unique<Pending>();
    p->remaining = delay("video_ad.initialize_delay", initialize_delay_);
    if (game_id.empty()) {
        p->deliver = [h = *held] {
            if (auto* l = h.get()) {
                l->on_initialization_failed(VideoAdInitializationError::invalid_argument,
                                            "The game identifier is empty");
            }
        };
    } else if (initialize_outcome() == InitializeOutcome::failed) {
        p->deliver = [h = *held] {
            if (auto* l = h.get()) {
                l->on_initialization_failed(VideoAdInitializationError::internal_error,
                                            "The local service was set to fail");
            }
        };
    } else {
        p->deliver = [this, h = *held] {
            // Set on delivery, not on request: a load issued before the update that runs this is
            // answered with not_initialized. A later failed initialize does not reset it.
            initialized_ = true;
            if (auto* l = h.get()) {
                l->on_initialization_complete();
            }
        };
    }
    post(std::move(p));
}

bool LocalVideoAdService::is_initialized() const {
    return initialized_;
}

void LocalVideoAdService::load(std::string_view placement, VideoAdLoadListener* listener) {
    auto held = hold(listener, "load");
    if (!held) {
        return;
    }
    // Counts requests that will fail too, but not those refused because of their listener.
    ++load_requests_;
    auto p = std::make_unique<Pending>();
    p->remaining = delay("video_ad.load_delay", load_delay_);
    const std::string name(placement);
    // Checked now, not at delivery, so a load queued just before initialization completes still
    // fails.
    if (!initialized_) {
        p->deliver = [name, h = *held] {
            if (auto* l = h.get()) {
                l->on_ad_failed_to_load(name, VideoAdLoadError::not_initialized,
                                        "The service is not initialised");
            }
        };
    } else if (name.empty()) {
        p->deliver = [name, h = *held] {
            if (auto* l = h.get()) {
                l->on_ad_failed_to_load(name, VideoAdLoadError::invalid_argument,
                                        "The placement is empty");
            }
        };
    } else if (load_outcome() == LoadOutcome::failed) {
        p->deliver = [name, h = *held] {
            if (auto* l = h.get()) {
                l->on_ad_failed_to_load(name, VideoAdLoadError::no_fill,
                                        "The local service was set to fail");
            }
        };
    } else {
        p->deliver = [this, name, h = *held] {
            // Loading the same placement twice before showing it keeps one entry, which is good
            // for one show.
            if (std::find(loaded_.begin(), loaded_.end(), name) == loaded_.end()) {
                loaded_.push_back(name);
            }
            if (auto* l = h.get()) {
                l->on_ad_loaded(name);
            }
        };
    }
    post(std::move(p));
}

void LocalVideoAdService::show(std::string_view placement, VideoAdShowListener* listener) {
    auto held = hold(listener, "show");
    if (!held) {
        return;
    }
    ++show_requests_;
    const std::string name(placement);
    // Leaves remaining at zero, so failures ignore the show delay. The outer lambda's references
    // are used only during this call; the queued one holds copies.
    const auto fail = [&](VideoAdShowError error, std::string message) {
        auto p = std::make_unique<Pending>();
        p->deliver = [name, error, message = std::move(message), h = *held] {
            if (auto* l = h.get()) {
                l->on_show_failure(name, error, message);
            }
        };
        post(std::move(p));
    };
    if (!initialized_) {
        fail(VideoAdShowError::not_initialized, "The service is not initialised");
        return;
    }
    const auto it = std::find(loaded_.begin(), loaded_.end(), name);
    if (it == loaded_.end()) {
        fail(VideoAdShowError::not_ready, "The placement is not loaded");
        return;
    }
    // Removed before the outcome is looked at, so a show set to fail also uses up the load.
    loaded_.erase(it);  // a loaded video plays once
    const ShowOutcome outcome = show_outcome();
    if (outcome == ShowOutcome::failed) {
        fail(VideoAdShowError::internal_error, "The local service was set to fail");
        return;
    }
    auto start = std::make_unique<Pending>();
    start->deliver = [name, h = *held] {
        if (auto* l = h.get()) {
            l->on_show_start(name);
        }
    };
    // Queued ahead of the completion, so with a zero show delay both fall due in the same update
    // and the start still arrives first.
    post(std::move(start));
    const VideoAdCompletion completion =
        outcome == ShowOutcome::completed ? VideoAdCompletion::completed
        : outcome == ShowOutcome::skipped ? VideoAdCompletion::skipped
                                          : VideoAdCompletion::unknown;
    auto end = std::make_unique<Pending>();
    end->remaining = delay("video_ad.show_delay", show_delay_);
    end->deliver = [name, completion, h = *held] {
        if (auto* l = h.get()) {
            l->on_show_complete(name, completion);
        }
    };
    post(std::move(end));
}

void LocalVideoAdService::update(float unscaled_dt) {
    // A bad or negative step counts as 0, which still delivers entries that have no time left.
    const float dt = std::isfinite(unscaled_dt) && unscaled_dt > 0.0f ? unscaled_dt : 0.0f;
    std::vector<std::unique_ptr<Pending>> due;
    {
        std::lock_guard lock(mutex_);
        for (auto& p : pending_) {
            p->remaining -= dt;
        }
        // Due answers leave in the order they were asked; later ones keep waiting.
        auto keep = std::stable_partition(pending_.begin(), pending_.end(),
                                          [](const auto& p) { return p->remaining > 0.0f; });
        due.assign(std::make_move_iterator(keep), std::make_move_iterator(pending_.end()));
        pending_.erase(keep, pending_.end());
    }
    // Runs after the lock is released, because a listener may call load or show, and post takes
    // the same mutex. What it queues waits for the next update, even with no delay.
    for (auto& p : due) {
        p->deliver();
    }
}

namespace {

// Created on first use and never null, since set_rewarded_video replaces a null argument.
std::unique_ptr<RewardedVideoService>& installed() {
    static std::unique_ptr<RewardedVideoService> service = std::make_unique<LocalVideoAdService>();
    return service;
}

}  // namespace

RewardedVideoService& rewarded_video() {
    install_frame_passes();
    return *installed();
}

// Destroys the previous service, so references from rewarded_video must not be kept across this
// call. Null installs a fresh local service: not initialized, nothing loaded.
void set_rewarded_video(std::unique_ptr<RewardedVideoService> service) {
    installed() = service ? std::move(service) : std::make_unique<LocalVideoAdService>();
}

// Null when the installed service is of another kind.
LocalVideoAdService* local_rewarded_video() {
    return dynamic_cast<LocalVideoAdService*>(installed().get());
}

}  // namespace engine
