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

struct ListenerState {
    bool paused = false;
    float volume = 1.0f;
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

void AudioSource::play() {
    if (!clip_) {
        return;
    }
    playing_ = true;
    paused_ = false;
    position_ = 0.0f;
    ++play_count_;
    if (audible()) {
        journal().record(JournalKind::sound, clip_->name);
    }
}

void AudioSource::play_one_shot(std::shared_ptr<const AudioClip> clip) {
    if (!clip) {
        return;
    }
    one_shot_left_ = std::max(one_shot_left_, clip_length(clip));
    ++play_count_;
    if (audible()) {
        journal().record(JournalKind::sound, clip->name);
    }
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    position_ = 0.0f;
    one_shot_left_ = 0.0f;
}

void AudioSource::pause() {
    if (playing_) {
        paused_ = true;
    }
}

void AudioSource::unpause() {
    paused_ = false;
}

bool AudioSource::is_playing() const {
    if (one_shot_left_ > 0.0f) {
        return true;
    }
    if (!playing_ || paused_) {
        return false;
    }
    const float len = clip_length(clip_);
    return loop ? len > 0.0f : position_ < len;
}

void AudioSource::on_enable() {
    if (play_on_awake && clip_) {
        play();
    }
}

void AudioSource::on_disable() {
    stop();
}

void AudioSource::update() {
    if (listener().paused && !ignore_listener_pause) {
        return;  // the listener's pause holds every source where it is
    }
    const float dt = engine::time().unscaled_delta_time();
    if (one_shot_left_ > 0.0f) {
        one_shot_left_ = std::max(0.0f, one_shot_left_ - dt);
    }
    if (!playing_ || paused_) {
        return;
    }
    const float len = clip_length(clip_);
    position_ += dt;
    if (position_ >= len) {
        if (loop && len > 0.0f) {
            position_ = std::fmod(position_, len);
        } else {
            playing_ = false;
            position_ = len;
        }
    }
}

bool AudioListener::paused() {
    return listener().paused;
}

void AudioListener::set_paused(bool paused) {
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
