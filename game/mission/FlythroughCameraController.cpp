// The fly-through intro camera and its hand-over to the player.
#include "game/mission/FlythroughCameraController.hpp"

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/tween.hpp"
#include "game/mission/LevelZombieInfo.hpp"

namespace game {

namespace {

// Flies the intro camera along one curve while aiming it at a point on another, then hands the
// view to the player. Enabling hides the HUD and touch controls and books moveCAmera, whose tween
// writes percentage; each GUI pass turns that number into a position and an aim. The tween's end
// books delay, which starts the mission. Tweens and timed calls find their methods by name, so
// those strings must match the names registered in reflect.
std::vector<mf::Vec3> positions(const std::vector<mf::Handle<mf::SceneObject>>& points) {
    std::vector<mf::Vec3> out;
    for (const auto& h : points)
        if (const mf::SceneObject* o = h.get()) out.push_back(o->transform().position());
    return out;
}

}  // namespace

void FlythroughCameraController::reflect(mf::TypeBuilder<FlythroughCameraController>& t) {
    t.field("movePath", &FlythroughCameraController::movePath)
        .field("lookPath", &FlythroughCameraController::lookPath)
        .field("lookTarget", &FlythroughCameraController::lookTarget)
        .field("percentage", &FlythroughCameraController::percentage)
        .field("redPosition", &FlythroughCameraController::redPosition)
        .field("bluePosition", &FlythroughCameraController::bluePosition)
        .field("greenPosition", &FlythroughCameraController::greenPosition)
        .field("WaveManger", &FlythroughCameraController::WaveManger)
        .field("FlayingCamera", &FlythroughCameraController::FlayingCamera)
        .field("playerCamera", &FlythroughCameraController::playerCamera)
        .field("staytimeflycamera", &FlythroughCameraController::staytimeflycamera)
        .field("cameraFarplan", &FlythroughCameraController::cameraFarplan)
        .method("moveCAmera", &FlythroughCameraController::moveCAmera, mf::expose_timed | mf::expose_message)
        .method("SlideTo", &FlythroughCameraController::SlideTo, mf::expose_message)
        .method("SlidePercentage", &FlythroughCameraController::SlidePercentage, mf::expose_tween | mf::expose_message)
        .method("CompleteAniamtion", &FlythroughCameraController::CompleteAniamtion, mf::expose_tween | mf::expose_message)
        .method("delay", &FlythroughCameraController::delay, mf::expose_calls);
}

void FlythroughCameraController::on_enable() {
    // A second run would find the touch controls already off, record that as their state, and the
    // hand-over would then leave them hidden.
    if (began_) return;
    began_ = true;
    if (mf::SceneObject* hud = mf::find("Menu_main")) hud->set_active(false);
    if (mf::SceneObject* touch = mf::find("TouchControls")) {
        touch_was_on_ = touch->active_self();
        touch->set_active(false);
    }
    playerCamera = mf::Handle<mf::Camera>(mf::main_camera(mf::world()));
    if (mf::Camera* cam = playerCamera.get()) cam->set_far_clip(hidden_far_clip);
    // Puts the camera on its path for the hold before the flight, rather than leaving it where the
    // scene had it.
    place();
    mf::call_later(*this, "moveCAmera", staytimeflycamera);
}

void FlythroughCameraController::moveCAmera() { SlideTo(1); }

void FlythroughCameraController::SlideTo(float value) {
    // Two tweens writing percentage would pull the camera between them. The new one starts from
    // the current percentage, so a call in mid-flight goes on from there.
    mf::tweens().stop(object());
    mf::tweens().value(object(), percentage, value, fly_seconds, mf::Ease::expo_out, "SlidePercentage",
                       "CompleteAniamtion", "fly");
}

void FlythroughCameraController::SlidePercentage(float value) { percentage = value; }

// With the default hold of 1 s, the hand-over comes 1 + 10 + 1.5 = 12.5 s after enabling.
void FlythroughCameraController::CompleteAniamtion() { mf::call_later(*this, "delay", 1.5); }

void FlythroughCameraController::on_gui_pass() { place(); }

void FlythroughCameraController::place() {
    // Points whose object is gone are skipped, so the curve runs through those that remain.
    const std::vector<mf::Vec3> move = positions(movePath);
    const std::vector<mf::Vec3> look = positions(lookPath);
    if (move.empty()) return;
    mf::Transform& self = object().transform();
    self.set_position(mf::path_point(move, percentage));
    // Without look points the camera still moves but keeps its rotation.
    if (look.empty()) return;
    const mf::Vec3 at = mf::path_point(look, percentage);
    if (mf::SceneObject* marker = lookTarget.get()) marker->transform().set_position(at);
    // Aiming comes after the move because the direction depends on the new position.
    self.look_at(at);
}

void FlythroughCameraController::delay() {
    if (handed_over_) return;
    // Set before the work, so a skip followed by the timed call does not end the intro twice.
    handed_over_ = true;
    if (mf::SceneObject* bg = mf::find("FlyingCameraBackground")) bg->set_active(true);
    if (mf::Camera* cam = playerCamera.get()) {
        // An unset far plane would leave the player's view empty.
        const float far = static_cast<float>(cameraFarplan);
        // A cameraFarplan of 0 is not beyond a positive near plane, so 1000 is used instead.
        cam->set_far_clip(far > cam->near_clip() ? far : default_far_clip);
    }
    if (mf::SceneObject* spawner = WaveManger.get()) spawner->set_active(true);
    if (mf::SceneObject* rig = FlayingCamera.get()) mf::destroy(rig);
    if (mf::SceneObject* gm = mf::find("GP_Manager")) {
        if (LevelZombieInfo* info = gm->get<LevelZombieInfo>()) {
            info->end_intro();
            info->SetEnvironment();
        }
    }
    mf::log("show canva");
    // Controls that were already off before the intro stay off.
    if (mf::SceneObject* touch = mf::find("TouchControls"); touch && touch_was_on_) touch->set_active(true);
}

}  // namespace game
