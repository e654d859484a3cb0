#pragma once
// Audio as plain state: clips with a length, sources that play them, and the listener's
// global pause and volume. Nothing is heard; what was played is journalled.
//
// A source plays its clip from the start on play(): it is playing while the clip's length
// has not run out (looping sources until stopped), in unscaled frame time. While the
// listener is paused, time stands still for every source (unless it ignores the pause),
// and plays made then are silent. Each audible play (and one-shot) is journalled as
// JournalKind::sound with the clip's name.
//
// A source takes no part in the frame: where it stands in its clip is read from a clock
// (unscaled time, less the time the listener was paused) when it is asked, so the many
// sources that stay silent cost nothing per frame.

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
    float time() const;
    int play_count() const { return play_count_; }

    void on_enable() override;
    void on_disable() override;

  private:
    bool audible() const;
    // The clock this source runs on: the listener's, or unscaled time with its pause
    // ignored.
    double clock() const;
    // Seconds since the play, in this source's clock.
    double elapsed() const;
    std::shared_ptr<const AudioClip> clip_;
    bool playing_ = false;
    bool paused_ = false;
    double started_ = 0.0;         // clock at the play (moved on by a pause)
    double held_ = 0.0;            // seconds into the clip where a pause holds it
    double one_shot_until_ = 0.0;  // clock at which the one-shots end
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
