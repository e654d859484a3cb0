#pragma once
// Audio as plain state: clips with a length, sources that play them, and the listener's
// global pause and volume. Nothing is heard; what was played is journalled.
//
// A source plays its clip from the start on play(): it is playing while the clip's length
// has not run out (looping sources until stopped), in unscaled frame time. While the
// listener is paused, time stands still for every source (unless it ignores the pause),
// and plays made then are silent. Each audible play (and one-shot) is journalled as
// JournalKind::sound with the clip's name.

#include <memory>
#include <string>
#include <string_view>

#include "engine/object.hpp"

namespace engine {

struct AudioClip {
    std::string name;
    // Seconds.
    float length = 0.0f;
};

// Named clips for scene data. A negative or non-finite length counts as 0.
std::shared_ptr<const AudioClip> register_audio_clip(std::string_view name, float length);
std::shared_ptr<const AudioClip> find_audio_clip(std::string_view name);
void clear_audio_clips();

class AudioSource : public Component {
  public:
    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    void set_clip(std::shared_ptr<const AudioClip> clip) { clip_ = std::move(clip); }
    // A registered clip by name; false (nothing changed) when unknown.
    bool set_clip(std::string_view name);

    bool loop = false;
    bool mute = false;
    bool play_on_awake = true;
    bool ignore_listener_pause = false;
    float volume = 1.0f;

    // Plays the clip from its start (nothing without a clip).
    void play();
    // Plays `clip` once over whatever plays (the source counts as playing meanwhile).
    void play_one_shot(std::shared_ptr<const AudioClip> clip);
    void stop();
    void pause();
    void unpause();
    bool is_playing() const;
    // Seconds into the clip.
    float time() const { return position_; }
    int play_count() const { return play_count_; }

    void on_enable() override;
    void on_disable() override;
    void update() override;

  private:
    bool audible() const;
    std::shared_ptr<const AudioClip> clip_;
    bool playing_ = false;
    bool paused_ = false;
    float position_ = 0.0f;
    float one_shot_left_ = 0.0f;
    int play_count_ = 0;
};

// The listener: its pause and volume are global.
class AudioListener : public Component {
  public:
    static bool paused();
    static void set_paused(bool paused);
    // [0, 1]; non-finite values are ignored.
    static float volume();
    static void set_volume(float volume);
};

}  // namespace engine
