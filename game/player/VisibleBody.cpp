// VisibleBody: places the third-person body on the player's capsule and shows
// it, with the held weapon's model, only while the camera is in third person.
#include "game/player/VisibleBody.hpp"

#include <algorithm>

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/shapes.hpp"
#include "engine/render/camera.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/weapons/WeaponBehavior.hpp"

namespace game {

namespace {

// Each frame the body takes its place, heading and height from the walker, then its child parts
// and the weapon models in its hand are switched on or off. on_first_frame looks up the camera
// control, the walker and the player's vitals once, and without a walker on_frame does nothing.
// show() and hold() remember what they last applied, so they touch the children only when the
// answer changes.
mf::SceneObject* find_below(const mf::SceneObject& o, std::string_view name) {
    for (mf::SceneObject* c : o.children()) {
        if (c->name() == name) return c;
        if (mf::SceneObject* found = find_below(*c, name)) return found;
    }
    return nullptr;
}

}  // namespace

void VisibleBody::reflect(mf::TypeBuilder<VisibleBody>& t) {
    t.field("camModeSwitchedTime", &VisibleBody::camModeSwitchedTime)
        .field("weaponMesh", &VisibleBody::weaponMesh)
        .field("playerObj", &VisibleBody::playerObj);
}

void VisibleBody::on_first_frame() {
    if (mf::Camera* cam = mf::main_camera(mf::world())) camera_ = cam->object().get<CameraControl>();
    if (mf::SceneObject* player = playerObj.get()) {
        walker_ = player->get<FPSRigidBodyWalker>();
        vitals_ = player->get<FPSPlayer>();
    }
    if (!weaponMesh)
        if (mf::SceneObject* hand = find_below(object(), "Hand")) weaponMesh = hand->handle();
}

void VisibleBody::on_frame() {
    const FPSRigidBodyWalker* walker = walker_.get();
    if (!walker) return;
    follow_player(*walker);
    const CameraControl* cam = camera_.get();
    // Without a camera control the body is hidden.
    show(walker->displayVisibleBody && cam && cam->thirdPersonActive);
    const FPSPlayer* vitals = vitals_.get();
    const WeaponBehavior* weapon = vitals ? vitals->WeaponBehaviorComponent.get() : nullptr;
    hold(weapon ? weapon->object().name() : std::string());
}

void VisibleBody::follow_player(const FPSRigidBodyWalker& walker) {
    const mf::SceneObject& player = walker.object();
    const mf::CapsuleCollider* cap = walker.capsule.get();
    mf::Vec3 feet = player.transform().position();
    // A capsule of 1.2 against a standing height of 2 gives 0.6; without a capsule the body keeps
    // its full height at the player's own position.
    float squat = 1;
    if (cap) {
        feet.y = cap->bounds().min.y;
        // Crouched and prone the capsule is shorter; so is the body.
        if (walker.standingCapsuleheight > 0) squat = std::clamp(cap->height / walker.standingCapsuleheight, 0.1f, 1.f);
    }
    mf::Transform& tr = object().transform();
    tr.set_position(feet);
    // Only the yaw is copied, so the body stays upright however the player object is tilted.
    tr.set_rotation(mf::quat_from_euler({0.f, player.transform().euler().y, 0.f}));
    tr.set_local_scale({1.f, squat, 1.f});
}

void VisibleBody::show(bool on) {
    // applied_ forces the first call through, even when it agrees with the initial shown_.
    if (applied_ && on == shown_) return;
    shown_ = on;
    applied_ = true;
    // Only the children are switched; the object carrying this component keeps its own active
    // state.
    for (mf::SceneObject* part : object().children()) part->set_active(on);
}

void VisibleBody::hold(const std::string& weapon) {
    // A model added under the hand later keeps its state until the weapon name next changes.
    if (weapon == held_) return;
    held_ = weapon;
    if (mf::SceneObject* hand = weaponMesh.get())
        for (mf::SceneObject* model : hand->children()) model->set_active(model->name() == weapon);
}

}  // namespace game
