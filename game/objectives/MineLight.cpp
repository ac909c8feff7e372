// The mine's pulse and warning.
#include "game/objectives/MineLight.hpp"

#include "engine/core/world.hpp"
#include "engine/ui/tween.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game {

using PP = PlayerPref;

void MineLight::reflect(mf::TypeBuilder<MineLight>& t) {
    t.field("rend", &MineLight::rend)
        .field("Target", &MineLight::Target)
        .field("Ob_GPmanaer", &MineLight::Ob_GPmanaer)
        .field("playerDistance", &MineLight::playerDistance)
        .method("increasingPower", &MineLight::increasingPower, mf::expose_tween | mf::expose_message)
        .method("decreasingPower", &MineLight::decreasingPower, mf::expose_tween | mf::expose_message)
        .method("colorUpdate", &MineLight::colorUpdate, mf::expose_tween | mf::expose_message);
}

void MineLight::on_first_frame() {
    // A renderer assigned in the level data wins; otherwise the mine's own is used.
    if (!rend) rend = mf::Handle<mf::MeshRenderer>(object().get<mf::MeshRenderer>());
    increasingPower();
    // The player is looked up once, here; on_frame then works from the handle and does nothing
    // while it is empty.
    if (mf::SceneObject* player = mf::find("FPS Player")) Target = player->handle();
    if (PP::is_apply_chang)
        if (mf::SceneObject* gm = mf::find("GP_Manager")) Ob_GPmanaer = gm->handle();
}

void MineLight::increasingPower() {
    // The pulse has no loop: each half names the other as its completion call, by the string
    // registered in reflect. Two halves of 0.35 make a full pulse of 0.7.
    mf::tweens().value(object(), 0.25f, 1, 0.35f, mf::Ease::expo_out, "colorUpdate", "decreasingPower", "pulse");
}

void MineLight::decreasingPower() {
    mf::tweens().value(object(), 1, 0.25f, 0.35f, mf::Ease::expo_out, "colorUpdate", "increasingPower", "pulse");
}

void MineLight::colorUpdate(float v) {
    // Only the first material pulses, and an empty list is skipped.
    if (mf::MeshRenderer* r = rend.get())
        if (!r->materials().empty()) r->materials()[0].set_float("_InnerColorPower", v);
}

void MineLight::on_frame() {
    const mf::SceneObject* player = Target.get();
    if (!player) return;
    playerDistance = mf::distance(player->transform().position(), object().transform().position());
    // The flag lives in PlayerPref and not in the mine, so once one mine has warned, the others
    // stay quiet while it is set. A player exactly at warn_distance is still warned. The distance
    // is stored before this test and so stays current after the warning.
    if (PP::isMinesTextShow || playerDistance > warn_distance) return;
    if (mf::SceneObject* notices = Ob_GPmanaer.get()) mf::send(*notices, "MinesNearby_in");
    PP::isMinesTextShow = true;
}

}  // namespace game
