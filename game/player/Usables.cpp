// The usable door and the switch.
#include "game/player/Usables.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/log.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/ImpactPool.hpp"

namespace game {

namespace {

// A use arrives as ActivateObject: the switch passes it to its targets unless it follows the last
// one too soon, and the door flips isOpen and enables itself. The door's on_frame then steps
// openness_ toward 0 or 1, and place() turns that fraction into a local position, until the door
// arrives and disables itself. on_first_frame has to come before any movement, since it records
// the closed position that place() offsets from.
void play_here(const mf::AssetRef& clip, const mf::SceneObject& at) {
    if (clip.empty() || !PlayerPref::IsSoundOn) return;
    PlayAudioAtPos::PlayClipAt(clip, at.transform().position(), 0.75f, 1, 1, 1, 500);
}

}  // namespace

void UsableDoor::reflect(mf::TypeBuilder<UsableDoor>& t) {
    using D = UsableDoor;
    t.field("openOffset", &D::openOffset)
        .field("openTime", &D::openTime)
        .field("isOpen", &D::isOpen)
        .field("openSound", &D::openSound)
        .method("ActivateObject", &D::ActivateObject, mf::expose_message | mf::expose_widget);
}

void UsableDoor::on_create() {
    // NaN, infinity and negative times become 0, which on_frame treats as a whole slide in one
    // step.
    if (!(std::isfinite(openTime) && openTime >= 0)) {
        mf::log_game("UsableDoor {}: openTime {} is not a duration; the door opens at once", object().name(), openTime);
        openTime = 0;
    }
}

void UsableDoor::on_first_frame() {
    closed_at_ = object().transform().local_position();
    openness_ = isOpen ? 1.f : 0.f;
    place();
    // At rest the door does nothing each frame.
    set_enabled(false);
}

void UsableDoor::ActivateObject() {
    isOpen = !isOpen;
    play_here(openSound, object());
    set_enabled(true);
}

void UsableDoor::on_frame() {
    const float target = isOpen ? 1.f : 0.f;
    // With openTime 2 and a frame of 0.5 s the step is 0.25, so a full slide takes four such
    // frames.
    const float step = openTime > 0 ? mf::dt() / openTime : 1.f;
    // min and max land exactly on the target, which the exact float comparison in moving() relies
    // on.
    openness_ = openness_ < target ? std::min(target, openness_ + step) : std::max(target, openness_ - step);
    place();
    if (!moving()) set_enabled(false);
}

void UsableDoor::place() { object().transform().set_local_position(closed_at_ + openOffset * openness_); }

void UseSwitch::reflect(mf::TypeBuilder<UseSwitch>& t) {
    using S = UseSwitch;
    t.field("targets", &S::targets)
        .field("switchSound", &S::switchSound)
        .field("repeatDelay", &S::repeatDelay)
        .method("ActivateObject", &S::ActivateObject, mf::expose_message | mf::expose_widget);
}

void UseSwitch::ActivateObject() {
    const double now = mf::now();
    // A refused use leaves last_use_ alone, so it does not lengthen the wait.
    if (now - last_use_ < repeatDelay) return;
    last_use_ = now;
    ++uses_;
    play_here(switchSound, object());
    for (const auto& h : targets)
        if (mf::SceneObject* o = h.get()) mf::send(*o, "ActivateObject");
}

}  // namespace game
