/*
 * Works out playback positions from clock readings instead of advancing them each frame. A source
 * stores the clock value at which its clip began and subtracts it from the current one on request;
 * pausing swaps that difference for a fixed position. Sources share one listener clock unless they
 * ignore its pause, and clips come from a name-keyed registry shared by the whole process.
 */
#include "engine/audio.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/log.hpp"
#include "engine/math.hpp"
#include "engine/time.hpp"

namespace engine {

namespace {

std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>>& clips() {
    static std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> map;
    return map;
}

// The listener's pause and volume, and its clock: unscaled time that stands still while the
// listener is paused, moved on whenever it is read or the pause changes.
struct ListenerState {
    bool paused = false;
    float volume = 1.0f;
    double clock = 0.0;
    double last_seen = 0.0;

    double now() {
        const double t = engine::time().unscaled_time_as_double();
        if (t < last_seen)
            last_seen = t;  // time started over (a new run of the engine)
        // With clock 4 and last_seen 10, a read at 12 gives 6, or still 4 when paused. last_seen
        // moves on either way, so a paused span is never added later.
        if (!paused)
            clock += t - last_seen;
        last_seen = t;
        return clock;
    }
};

ListenerState& listener() {
    static ListenerState state;
    return state;
}

float clip_length(const std::shared_ptr<const AudioClip>& clip) {
    return clip && std::isfinite(clip->length) && clip->length > 0.0f ? clip->length : 0.0f;
}

}  // namespace

std::shared_ptr<const AudioClip> register_audio_clip(std::string_view name, float length) {
    auto clip = std::make_shared<const AudioClip>(
        AudioClip{std::string(name), std::isfinite(length) && length > 0.0f ? length : 0.0f});
    // Registering a known name replaces the entry; sources holding the old clip keep it alive
    // through their own pointer.
    clips()[std::string(name)] = clip;
    return clip;
}

std::shared_ptr<const AudioClip> find_audio_clip(std::string_view name) {
    const auto it = clips().find(name);
    return it == clips().end() ? nullptr : it->second;
}

void clear_audio_clips() {
    clips().clear();
}

bool AudioSource::set_clip(std::string_view name) {
    auto c = find_audio_clip(name);
    if (!c) {
        return false;
    }
    clip_ = std::move(c);
    return true;
}

bool AudioSource::audible() const {
    return !mute && (ignore_listener_pause || !listener().paused);
}

double AudioSource::clock() const {
    return ignore_listener_pause ? engine::time().unscaled_time_as_double() : listener().now();
}

double AudioSource::elapsed() const {
    return paused_ ? held_ : std::max(clock() - started_, 0.0);
}

void AudioSource::play() {
    if (!clip_) {
        return;
    }
    playing_ = true;
    paused_ = false;
    started_ = clock();
    ++play_count_;
    if (audible()) {
        journal().record(JournalKind::sound, clip_->name);
    }
}

void AudioSource::play_one_shot(std::shared_ptr<const AudioClip> clip) {
    if (!clip) {
        return;
    }
    // The latest end wins: with one ending at 12, a 1-second one-shot started at 10 leaves 12 in
    // place.
    one_shot_until_ = std::max(one_shot_until_, clock() + clip_length(clip));
    ++play_count_;
    if (audible()) {
        journal().record(JournalKind::sound, clip->name);
    }
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    started_ = clock();
    held_ = 0.0;
    one_shot_until_ = 0.0;
}

void AudioSource::pause() {
    if (playing_ && !paused_) {
        // Read before paused_ is set, since elapsed() returns held_ itself from then on.
        held_ = elapsed();
        paused_ = true;
    }
}

void AudioSource::unpause() {
    if (paused_) {
        // Shifts the start so the pause drops out: held at 3 and resumed at clock 20, the start
        // becomes 17 and elapsed() gives 3 again.
        started_ = clock() - held_;
        paused_ = false;
    }
}

float AudioSource::time() const {
    if (!playing_)
        return paused_ ? static_cast<float>(held_) : 0.0f;
    const double len = clip_length(clip_);
    const double t = elapsed();
    if (len <= 0.0)
        return 0.0f;
    // At 10 seconds into a 4-second clip, a looping source reports 2 and any other 4.
    return static_cast<float>(loop ? std::fmod(t, len) : std::min(t, len));
}

bool AudioSource::is_playing() const {
    // One-shots are tested first, so they count even while the main clip is paused or stopped.
    if (one_shot_until_ > clock()) {
        return true;
    }
    if (!playing_ || paused_) {
        return false;
    }
    // playing_ stays true after a clip runs out, so its end shows only in this comparison. A
    // zero-length clip never counts as playing, looped or not.
    const double len = clip_length(clip_);
    return loop ? len > 0.0 : elapsed() < len;
}

void AudioSource::on_enable() {
    if (play_on_awake && clip_) {
        play();
    }
}

void AudioSource::on_disable() {
    stop();
}

bool AudioListener::paused() {
    return listener().paused;
}

void AudioListener::set_paused(bool paused) {
    listener().now();  // the time up to now counts as it was
    listener().paused = paused;
}

float AudioListener::volume() {
    return listener().volume;
}

void AudioListener::set_volume(float volume) {
    if (std::isfinite(volume)) {
        listener().volume = clamp01(volume);
    }
}

}  // namespace engine
