#pragma once
// A unit's sounds: footsteps while its animator says "Run", the swing of its death and the
// strike of a hit landing.

#include "engine/animator.hpp"
#include "engine/audio.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"

namespace world {

class ObjSoundPlayer : public engine::Component {
  public:
    // The animator of this object or of the nearest parent that has one, found at start.
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::AudioSource> Footaudio;
    engine::Ref<engine::AudioSource> Swingaudio;
    engine::Ref<engine::AudioSource> Hitaudio;

    void start() override;
    void update() override;
    void Dead();
    void Hit();
};

// Plays the audio source on `object` itself, when it has one.
void play_object_audio(engine::Object& object);

}  // namespace world
