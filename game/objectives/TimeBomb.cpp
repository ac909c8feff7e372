// The timed bomb: countdown and defusing by look.
#include "game/objectives/TimeBomb.hpp"

#include <algorithm>
#include <string>

#include "engine/core/world.hpp"
#include "engine/math/format.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/ui/tween.hpp"
#include "game/objectives/objective_common.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game {

using PP = PlayerPref;

void TimeBomb::reflect(mf::TypeBuilder<TimeBomb>& t) {
    t.field("TxtTimeBump", &TimeBomb::TxtTimeBump)
        .field("RemainingTime", &TimeBomb::RemainingTime)
        .field("minutes", &TimeBomb::minutes)
        .field("seconds", &TimeBomb::seconds)
        .field("timer", &TimeBomb::timer)
        .field("temp", &TimeBomb::temp)
        .field("AsBombDifuse", &TimeBomb::AsBombDifuse)
        .field("IsDifuseBump", &TimeBomb::IsDifuseBump)
        .field("mainCamera", &TimeBomb::mainCamera)
        .field("SparkEffect", &TimeBomb::SparkEffect)
        .field("TxtDiffuse", &TimeBomb::TxtDiffuse)
        .field("Bar", &TimeBomb::Bar)
        .field("aSource", &TimeBomb::aSource)
        .field("defusetime", &TimeBomb::defusetime)
        .field("playerDistance", &TimeBomb::playerDistance)
        .field("Target", &TimeBomb::Target)
        .field("vl", &TimeBomb::vl)
        .field("MMIcon", &TimeBomb::MMIcon)
        .field("IsStartDufusingBomp", &TimeBomb::IsStartDufusingBomp);
    t.method("SetRemainingTime", &TimeBomb::SetRemainingTime, mf::expose_timed)
        .method("UpdateDefusingBomb", &TimeBomb::UpdateDefusingBomb, mf::expose_tween | mf::expose_message)
        .method("EndDefusingBomb", &TimeBomb::EndDefusingBomb, mf::expose_tween | mf::expose_message)
        .method("EndBomb", &TimeBomb::EndBomb, mf::expose_timed);
}

void TimeBomb::on_first_frame() {
    timer = 0;
    if (mf::SceneObject* cam = mf::find("Weapon Camera")) {
        // The camera component gives the view ray its start and direction, while Target, the same
        // object, is the eye that playerDistance is measured from.
        mainCamera = mf::Handle<mf::Camera>(cam->get<mf::Camera>());
        Target = cam->handle();
    }
    // The call goes by name, so the string must match the one given in reflect. Until it runs, the
    // countdown works from the RemainingTime the field already holds.
    mf::call_later(*this, "SetRemainingTime", 0.05);
}

// The profile value is in minutes: 2 gives 120 seconds. The timer is not restarted, so the short
// delay before this call counts as time used.
void TimeBomb::SetRemainingTime() { RemainingTime = static_cast<float>(PP::DefuseBombTime) * 60.f; }

bool TimeBomb::looked_at() const {
    const mf::Camera* cam = mainCamera.get();
    if (!cam) return false;
    const mf::Transform& view = cam->object().transform();
    mf::RaycastHit hit;
    // The ray is 5 long while on_frame admits an eye up to 6 from the bomb's origin, so the
    // collider itself must also be within 5 of the camera.
    if (!mf::physics().ray_cast(view.position(), view.forward(), view_ray, hit, {objective_view_mask()})) return false;
    const mf::SceneObject* o = hit.object.get();
    // Only this bomb's own collider: another bomb in reach is not this one.
    return o && o->compare_tag("timeBomb") && o->is_child_of(&object());
}

void TimeBomb::on_frame() {
    // A defused bomb is done: no clock, no second defuse.
    if (IsDifuseBump) return;
    timer += mf::dt();
    temp = RemainingTime - timer;
    // temp may go below zero, but the shown time stops at 00:00. A temp of 65.4 rounds to 65,
    // which splits into 1 minute and 5 seconds.
    const int w = mf::round_half_up_i(std::max(temp, 0.f));
    minutes = static_cast<float>(w / 60);
    seconds = static_cast<float>(w % 60);
    if (mf::TextMesh* txt = TxtTimeBump.get()) txt->set_text(mf::pad2(w / 60) + ":" + mf::pad2(w % 60));

    const mf::SceneObject* eye = Target.get();
    // Without a camera object the huge distance fails the reach test, so no defuse starts.
    playerDistance = eye ? mf::distance(eye->transform().position(), object().transform().position()) : 1e9f;
    if (playerDistance < defuse_reach && looked_at()) {
        // The flag lets the tween start once per look; without it each frame would begin a new
        // one.
        if (!IsStartDufusingBomp) {
            IsStartDufusingBomp = true;
            // Runs from the current defusetime down to 1, in half as many seconds: a fresh bomb
            // takes 3 s from 6. UpdateDefusingBomb stores each step, so a look broken off at 4
            // later resumes from 4 and takes 2 s.
            mf::tweens().value(object(), defusetime, 1, defusetime * 0.5f, mf::Ease::expo_out, "UpdateDefusingBomb",
                               "EndDefusingBomb", "defuse");
        }
    } else if (IsStartDufusingBomp) {
        mf::tweens().stop(object(), "defuse");
        IsStartDufusingBomp = false;
    }
}

void TimeBomb::UpdateDefusingBomb(float t) {
    defusetime = t;
    const int n = static_cast<int>(t);
    // The bar shows one dash per whole unit left, so 4.7 gives four. A negative count must not
    // reach the cast, where it would become an enormous length.
    if (n < 0 || n > 6) return;
    if (mf::TextMesh* bar = Bar.get()) bar->set_text(std::string(static_cast<std::size_t>(n), '-'));
}

void TimeBomb::EndDefusingBomb() {
    if (IsDifuseBump) return;
    // Set before the steps below, so a second call adds no further extra task and on_frame no
    // longer overwrites the STOP text.
    IsDifuseBump = true;
    IsStartDufusingBomp = false;
    count_extra_task("Diffuse Bomb  ");
    if (PP::IsSoundOn)
        if (mf::AudioSource* s = AsBombDifuse.get()) s->play();
    if (mf::AudioSource* tick = aSource.get()) {
        tick->stop();
        tick->set_enabled(false);
    }
    if (mf::TextMesh* txt = TxtTimeBump.get()) txt->set_text("STOP");
    if (mf::TextMesh* bar = Bar.get()) bar->set_text("");
    if (mf::SceneObject* spark = SparkEffect.get()) spark->set_active(true);
    remove_marker(MMIcon);
    // Leaves the spark and the STOP text up for two seconds before EndBomb swaps them for the
    // defused sign.
    mf::call_later(*this, "EndBomb", 2.0);
}

void TimeBomb::EndBomb() {
    if (mf::SceneObject* done = TxtDiffuse.get()) done->set_active(true);
    if (mf::SceneObject* spark = SparkEffect.get()) spark->set_active(false);
    if (mf::TextMesh* txt = TxtTimeBump.get()) txt->set_text("");
}

}  // namespace game
