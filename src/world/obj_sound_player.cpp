#include "world/obj_sound_player.hpp"

#include "world/network_obj.hpp"

namespace world {

void ObjSoundPlayer::start() {
    anim = get_component_in_parent<engine::Animator>(true);
}

void ObjSoundPlayer::update() {
    // The running flag first: it lies with this unit, the footstep source on a child that
    // a standing unit need not read at all.
    const engine::Animator* a = anim.get();
    if (a == nullptr || !a->get_bool(unit_anim_parameters().Run))
        return;
    if (engine::AudioSource* foot = Footaudio.get(); foot != nullptr && !foot->is_playing())
        foot->play();
}

void ObjSoundPlayer::Dead() {
    if (engine::AudioSource* s = Swingaudio.get())
        s->play();
}

void ObjSoundPlayer::Hit() {
    if (engine::AudioSource* s = Hitaudio.get())
        s->play();
}

void play_object_audio(engine::Object& object) {
    if (engine::AudioSource* s = object.get_component<engine::AudioSource>())
        s->play();
}

}  // namespace world
