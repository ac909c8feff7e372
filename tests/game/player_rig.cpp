/*
 * Builds a headless world holding one level fixture and one player, then advances it in fixed
 * frames while input is scripted. Construction goes from preferences to world, level and player,
 * because the player's start position is read from the level. The player is either assembled and
 * wired here or instantiated from its template, and both routes store handles to the player and
 * the camera pivot, through which the accessors reach components. Input calls only queue a script
 * in the touch controls, which takes effect as frames are stepped.
 */
#include "player_rig.hpp"

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/animation/animation.hpp"
#include "engine/animation/animation_system.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/input/touch_controls.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/color_correction_effect.hpp"
#include "engine/scene/template.hpp"
#include "engine/ui/pointer_router.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/Footsteps.hpp"
#include "game/player/HorizontalBob.hpp"
#include "game/player/InputControl.hpp"
#include "game/player/LeanColliderDamage.hpp"
#include "game/player/SmoothMouseLook.hpp"
#include "game/player/VerticalBob.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/module.hpp"
#include "game/weapons/GunSway.hpp"
#include "game/weapons/Ironsights.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponPivot.hpp"
#include "support/test_world.hpp"

namespace test {

namespace {

template <class T>
T& add(mf::SceneObject& o) {
    return *o.add_component<T>();
}

mf::SceneObject& child(mf::World& w, const char* name, mf::SceneObject& parent, int layer = 0) {
    mf::SceneObject& o = w.create_object(name, &parent);
    o.set_layer(layer);
    return o;
}

// Rounds to the nearest frame and gives at least one: 0.6 s is 36 frames, while 0.005 s, which
// rounds to 0, still runs 1.
int frames_for(double seconds) { return std::max(1, static_cast<int>(std::lround(seconds / PlayerRig::kFrameDt))); }

}  // namespace

// Preferences are static, so they are put back first; otherwise an earlier test's settings would
// reach this player. Types are registered before anything is loaded from a template. A fixture
// that fails to load records a test failure but does not throw, so construction goes on with the
// default start.
PlayerRig::PlayerRig(Options options) {
    game::PlayerPref::reset_for_tests();
    const std::filesystem::path content_dir = MF_CONTENT_DIR;
    world_ = std::make_unique<mf::test::TestWorld>(content_dir);
    game::module().register_all_types();
    mf::AudioSystem& audio = world_->require_subsystem<mf::AudioSystem>();
    // Landing and jump sounds are optional: a missing sound folder only silences them.
    (void)audio.clips().load_folder(content_dir / "sounds", nullptr);

    std::string error;
    const auto tpl = world_->templates().load("templates/test/" + options.fixture + ".json", &error);
    mf::SceneObject* level = tpl ? world_->instantiate(*tpl) : nullptr;
    if (!level) ADD_FAILURE() << "fixture " << options.fixture << " did not load: " << error;
    level_ = level;
    mf::Vec3 start{0.f, 1.f, 0.f};
    if (level) {
        if (mf::SceneObject* spot = level->find_path("PlayerPosition")) start = spot->transform().position();
    }
    if (options.from_template) instantiate_player(start);
    else build_player(start);
    if (options.settle) settle();
}

// Needs the player's components in place. The two frames let them start before the view is set,
// and the 0.6 s adds 36 more, 38 in all.
void PlayerRig::settle() {
    frames(2);
    look().setrotation(0);  // the view goes live
    step(0.6);              // past the half second before posture heights apply
}

PlayerRig::~PlayerRig() { world_.reset(); }

// Works in two passes: objects and components first, then the references between them, since the
// walker, sights and camera control point at objects created after them. Object names matter too:
// Ironsights, for one, can find the WeaponPivot object by its name.
void PlayerRig::build_player(mf::Vec3 at) {
    mf::World& w = *world_;
    mf::SceneObject& root = w.create_object("PlayerRoot");
    root.transform().set_position(at);

    mf::SceneObject& fps = child(w, "FPS Player", root, mf::layer::player);
    fps.set_tag("Player");
    auto& rb = add<mf::Rigidbody>(fps);
    rb.mass = 1;
    rb.drag = 0;
    auto& cap = add<mf::CapsuleCollider>(fps);
    cap.radius = 0.55f;
    cap.height = 2.f;
    auto& head = add<mf::SphereCollider>(fps);
    head.radius = 0.3f;
    // Both sources go on before Footsteps, which appends a source of its own, so they keep the
    // first two places in the object's list of sources.
    add<mf::AudioSource>(fps);  // otherfx
    add<mf::AudioSource>(fps);  // hitmarkfx
    auto& input = add<game::InputControl>(fps);
    auto& walker = add<game::FPSRigidBodyWalker>(fps);
    auto& vitals = add<game::FPSPlayer>(fps);
    add<game::Footsteps>(fps);
    auto& sights = add<game::Ironsights>(fps);
    add<game::VerticalBob>(fps);
    add<game::HorizontalBob>(fps);
    (void)input;
    (void)vitals;

    mf::SceneObject& lean = child(w, "LeanCollider", fps, mf::layer::player_lean);
    auto& lean_cap = add<mf::CapsuleCollider>(lean);
    lean_cap.radius = 0.5f;
    lean_cap.height = 1.5f;
    add<game::LeanColliderDamage>(lean);

    // A sibling of the player, not a child, so the view does not inherit the body's transform;
    // playerObj is the link between them.
    mf::SceneObject& pivot = child(w, "FPS Camera", root);
    auto& look = add<game::SmoothMouseLook>(pivot);
    look.playerObj = fps.handle();
    mf::SceneObject& main_cam = child(w, "Main Camera", pivot);
    main_cam.set_tag("MainCamera");
    auto& cam = add<mf::Camera>(main_cam);
    cam.set_far_clip(1000);
    cam.set_near_clip(0.1f);
    auto& cam_control = add<game::CameraControl>(main_cam);
    auto& anim = add<mf::Animation>(main_cam);
    anim.clips = {{"CameraJump", "animations/camera_jump.json"},
                  {"CameraLand", "animations/camera_land.json"},
                  {"CameraSwitch", "animations/camera_switch.json"}};
    auto& tint = add<mf::ColorCorrectionEffect>(main_cam);
    tint.set_enabled(false);
    mf::SceneObject& weapon_cam = child(w, "Weapon Camera", main_cam);
    auto& wcam = add<mf::Camera>(weapon_cam);
    // This camera draws the weapon layer alone, and clearing only depth keeps the main camera's
    // picture beneath it, so the gun is not cut off by nearby walls.
    wcam.culling_mask = mf::LayerMask::of(mf::layer::weapon);
    wcam.clear_depth_only = true;
    wcam.depth = 1;

    mf::SceneObject& sway = child(w, "WeaponSway", root);
    auto& gun_sway = add<game::GunSway>(sway);
    gun_sway.cameraObj = main_cam.handle();
    gun_sway.playerObj = fps.handle();
    mf::SceneObject& weapon_pivot = child(w, "WeaponPivot", sway);
    auto& pivot_anim = add<mf::Animation>(weapon_pivot);
    pivot_anim.clips = {{"WeaponPivotVert", "animations/weapon_pivot_vert.json"},
                        {"WeaponPivotJump", "animations/weapon_pivot_jump.json"},
                        {"WeaponPivotLand", "animations/weapon_pivot_land.json"}};
    auto& pivot_comp = add<game::WeaponPivot>(weapon_pivot);
    mf::SceneObject& weapon_root = child(w, "WeaponRoot", weapon_pivot, mf::layer::weapon);
    auto& weapons = add<game::PlayerWeapons>(weapon_root);
    weapons.playerObj = fps.handle();
    weapons.cameraObj = main_cam.handle();
    for (int i = 0; i < 3; ++i) add<mf::AudioSource>(weapon_root);

    // All objects exist by now, so the cross references can be filled in. This happens before the
    // first frame is stepped, so components start with their references set.
    sights.WeaponPivotComponent = &pivot_comp;
    sights.playerObj = fps.handle();
    sights.weaponObj = weapon_root.handle();
    sights.CameraObj = main_cam.handle();
    sights.WeapCameraObj = weapon_cam.handle();

    walker.mainObj = root.handle();
    walker.weaponObj = weapon_root.handle();
    walker.CameraObj = pivot.handle();
    walker.leanObj = lean.handle();
    cam_control.playerObj = fps.handle();
    cam_control.weaponObj = weapon_root.handle();

    player_ = fps.handle();
    camera_pivot_ = pivot.handle();
}

// The template carries its own wiring, so only the two handles are looked up by path. If loading
// fails, the failure is recorded and the handles stay empty.
void PlayerRig::instantiate_player(mf::Vec3 at) {
    std::string error;
    const auto tpl = world_->templates().load("templates/player/player.json", &error);
    mf::SceneObject* root = tpl ? world_->instantiate(*tpl, at, mf::quat_identity()) : nullptr;
    if (!root) {
        ADD_FAILURE() << "the player template did not load: " << error;
        return;
    }
    if (mf::SceneObject* fps = root->find_path("FPS Player")) player_ = fps->handle();
    if (mf::SceneObject* pivot = root->find_path("FPS Camera")) camera_pivot_ = pivot->handle();
}

mf::SceneObject& PlayerRig::player() const { return player_.ref(); }
mf::SceneObject& PlayerRig::level() const { return level_.ref(); }
game::FPSRigidBodyWalker& PlayerRig::walker() const { return *player().get<game::FPSRigidBodyWalker>(); }
game::InputControl& PlayerRig::input() const { return *player().get<game::InputControl>(); }
game::FPSPlayer& PlayerRig::vitals() const { return *player().get<game::FPSPlayer>(); }
game::SmoothMouseLook& PlayerRig::look() const { return *camera_pivot_.ref().get<game::SmoothMouseLook>(); }
mf::Rigidbody& PlayerRig::body() const { return *player().get<mf::Rigidbody>(); }
mf::CapsuleCollider& PlayerRig::capsule() const { return *player().get<mf::CapsuleCollider>(); }

mf::Vec3 PlayerRig::position() const { return player().transform().position(); }
// Taken from the lowest point of the collider's bounds, so it stays at the feet when the capsule's
// height changes with posture.
float PlayerRig::feet() const { return capsule().bounds().min.y; }

// A path that is not found gives the origin and records no test failure, so a misspelled name
// shows up as a wrong position.
mf::Vec3 PlayerRig::point(std::string_view path) const {
    const mf::SceneObject* o = level().find_path(path);
    return o ? o->transform().position() : mf::Vec3(0.f);
}

void PlayerRig::frames(int n) {
    for (int i = 0; i < n; ++i) world_->step_frame(kFrameDt);
}

void PlayerRig::step(double seconds) { frames(frames_for(seconds)); }

// Uses the same rounding as step, so a press of 0.5 s lasts exactly the 30 frames of step(0.5).
// Several inputs can be queued to overlap before one step.
void PlayerRig::press(std::string name, double seconds) {
    mf::touch_controls().script_hold(std::move(name), frames_for(seconds));
}

void PlayerRig::push(std::string axis_name, float value, double seconds) {
    mf::touch_controls().script_axis(std::move(axis_name), value, frames_for(seconds));
}

void PlayerRig::hold(std::string name, double seconds) {
    press(std::move(name), seconds);
    step(seconds);
}

void PlayerRig::axis(std::string axis_name, float value, double seconds) {
    push(std::move(axis_name), value, seconds);
    step(seconds);
}

void PlayerRig::tap(std::string name) {
    mf::touch_controls().script_tap(std::move(name));
    frames(1);
}

// Clearing the velocity keeps a fall or run from before the move from carrying on at the new
// place.
void PlayerRig::teleport(mf::Vec3 pos) {
    player().transform().set_position(pos);
    body().set_velocity(mf::Vec3(0.f));
}

// rotationX is cleared before the new yaw is set, so turning left over from earlier input is not
// added to it.
void PlayerRig::face(float yaw_deg) {
    game::SmoothMouseLook& l = look();
    l.rotationX = 0;
    l.setrotation(yaw_deg);
}

}  // namespace test
