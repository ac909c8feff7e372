// The player rig as the mission scene builds it from the player template:
// names, hierarchy, layers, cameras, references, sounds, clips, the overlay
// instances, the phone controls and the start on the test level.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/session.hpp"
#include "engine/animation/animation.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/console/console.hpp"
#include "engine/base/log.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/input/desktop_mapping.hpp"
#include "engine/input/touch_widgets.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/color_correction_effect.hpp"
#include "engine/render/overlay_image.hpp"
#include "engine/scene/template.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/Footsteps.hpp"
#include "game/player/HealthText.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/mission/LevelZombieInfo.hpp"
#include "support/console_session.hpp"

namespace {

using mf::SceneObject;

class PlayerSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        session_ = std::make_unique<mf::test::ConsoleSession>();
        run("mission 1; frames 2");
    }

    std::string run(std::string_view script) { return session_->run(script); }
    mf::World& world() { return session_->world(); }
    SceneObject& object(std::string_view path) {
        SceneObject* o = world().find_path(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? *o : *world().find_path("GP_Manager");
    }
    mf::Component* component(SceneObject& obj, std::string_view type) {
        const mf::TypeInfo* t = world().find_type(type);
        return t ? obj.get(*t) : nullptr;
    }
    // The rig's objects: the template root goes at the start and its three
    // children become scene roots.
    std::vector<SceneObject*> rig_objects() {
        std::vector<SceneObject*> out;
        for (const char* root : {"FPS Player", "FPS Camera", "WeaponSway"})
            for (SceneObject* o : object(root).descendants(true, true)) out.push_back(o);
        return out;
    }

    mf::LogCapture log_;  // from before the mission loads
    std::unique_ptr<mf::test::ConsoleSession> session_;
};

TEST_F(PlayerSceneTest, MissionSceneBuildsWithoutContentErrors) {
    // With the two frames from SetUp this makes 32, so problems logged by the first updates are
    // caught as well as those from loading.
    run("frames 30");
    for (const std::string& line : log_.lines()) {
        // Content problems name their file ("templates/player/player.json: ..."),
        // animation problems are tagged, unresolved paths say so.
        EXPECT_EQ(line.find(".json:"), std::string::npos) << line;
        EXPECT_EQ(line.find("[animation]"), std::string::npos) << line;
        EXPECT_EQ(line.find("dangling"), std::string::npos) << line;
    }
}

TEST_F(PlayerSceneTest, RigKeepsItsNamesHierarchyAndLayers) {
    // The template root is gone; its children stand on their own.
    EXPECT_EQ(world().find("PlayerRoot"), nullptr);
    // The layer must match exactly, while the component list is a minimum: extra components on an
    // object do not fail the test.
    struct Case {
        const char* path;
        int layer;
        std::vector<const char*> components;
    } cases[] = {
        {"FPS Player", 11,
         {"Rigidbody", "CapsuleCollider", "SphereCollider", "AudioSource", "InputControl", "FPSRigidBodyWalker",
          "FPSPlayer", "Footsteps", "Ironsights", "VerticalBob", "HorizontalBob"}},
        {"FPS Player/LeanCollider", 20, {"CapsuleCollider", "LeanColliderDamage"}},
        {"FPS Camera", 0, {"SmoothMouseLook", "MainMenu"}},
        {"FPS Camera/Main Camera", 0, {"Camera", "CameraControl", "Animation", "ColorCorrectionEffect"}},
        {"FPS Camera/Main Camera/Weapon Camera", 0, {"Camera"}},
        {"WeaponSway", 0, {"GunSway"}},
        {"WeaponSway/WeaponPivot", 0, {"WeaponPivot", "Animation"}},
        {"WeaponSway/WeaponPivot/WeaponRoot", 8, {"PlayerWeapons", "WeaponEffects", "AmmoText", "AudioSource"}},
        {"NPC Manager", 0, {"NPCRegistry"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SceneObject& o = object(c.path);
        EXPECT_EQ(o.layer(), c.layer);
        for (const char* type : c.components) EXPECT_NE(component(o, type), nullptr) << type;
    }
    SceneObject& player = object("FPS Player");
    EXPECT_EQ(player.tag(), "Player");
    // The lookup by bare name must give the same object as the full path. A second object called
    // "Main Camera" elsewhere in the scene could be found first, and code that searches by name
    // would then get the wrong one.
    EXPECT_EQ(mf::find("FPS Player"), &player);
    EXPECT_EQ(mf::find("Main Camera"), &object("FPS Camera/Main Camera"));
    EXPECT_EQ(mf::find("Weapon Camera"), &object("FPS Camera/Main Camera/Weapon Camera"));

    // The weapon root is the pivot's first child, and everything under it is
    // drawn by the weapon camera.
    SceneObject& pivot = object("WeaponSway/WeaponPivot");
    SceneObject& weapon_root = object("WeaponSway/WeaponPivot/WeaponRoot");
    EXPECT_EQ(pivot.child(0), &weapon_root);
    // Without a child under the weapon root, the layer check below would have next to nothing to
    // test.
    EXPECT_GE(weapon_root.child_count(), 1u);
    // One stray object on layer 0 would be drawn by the main camera and not by the weapon camera,
    // as the culling table in the next test shows.
    for (SceneObject* o : weapon_root.descendants(true, true)) EXPECT_EQ(o->layer(), 8) << o->path();

    // Effects and hit marker sources on the player, two-dimensional; three
    // sources on the weapon root.
    const auto sources = player.get_all<mf::AudioSource>();
    // Stops here when sources are missing, as the loop below would pass on an empty list.
    ASSERT_GE(sources.size(), 2u);
    for (const mf::AudioSource* s : sources) EXPECT_EQ(s->spatial_blend, 0.f);
    EXPECT_GE(weapon_root.get_all<mf::AudioSource>().size(), 3u);

    const auto* capsule = player.get<mf::CapsuleCollider>();
    // 0.55 and 0.3 have no exact float form, so sizes get a small tolerance. Mass 1 and drag 0 are
    // exact and are compared directly.
    EXPECT_NEAR(capsule->radius, 0.55f, 1e-4f);
    EXPECT_NEAR(capsule->height, 2.f, 1e-4f);
    EXPECT_NEAR(player.get<mf::SphereCollider>()->radius, 0.3f, 1e-4f);
    const auto* body = player.get<mf::Rigidbody>();
    EXPECT_EQ(body->mass, 1.f);
    EXPECT_EQ(body->drag, 0.f);
}

TEST_F(PlayerSceneTest, CamerasSplitTheWorldAndTheWeapon) {
    auto* main = object("FPS Camera/Main Camera").get<mf::Camera>();
    auto* weapon = object("FPS Camera/Main Camera/Weapon Camera").get<mf::Camera>();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(mf::main_camera(world()), main);
    EXPECT_EQ(main->far_clip(), 1000.f);
    EXPECT_NEAR(main->near_clip(), 0.1f, 1e-6f);
    // The weapon camera is ordered after the main one and clears only depth. The picture of the
    // world stays in place, and walls close to the eye cannot hide the weapon.
    EXPECT_GT(weapon->depth, main->depth);
    EXPECT_TRUE(weapon->clear_depth_only);
    // No sampled layer is drawn by both cameras, or its objects would appear twice. Layer 8, the
    // weapon's, belongs to the weapon camera alone; layer 11, the player's, to the main camera;
    // layer 22 to neither.
    struct Case {
        int layer;
        bool main_draws, weapon_draws;
    } cases[] = {{0, true, false},  {1, true, false},   {8, false, true},   {11, true, false},
                 {13, true, false}, {14, true, false},  {22, false, false}, {31, true, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(main->culling_mask.contains(c.layer), c.main_draws) << "layer " << c.layer;
        EXPECT_EQ(weapon->culling_mask.contains(c.layer), c.weapon_draws) << "layer " << c.layer;
    }
    // The failure look is ready and off.
    auto* effect = object("FPS Camera/Main Camera").get<mf::ColorCorrectionEffect>();
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->enabled());
    // The mission manager's weapon camera is this one.
    EXPECT_EQ(mf::find("GP_Manager")->get<game::GP_manager>()->GPZoom.WeaponCamera.get(), weapon);
}

// Every object or component reference of the rig points at something that
// exists, except the few that are optional or go away by design.
TEST_F(PlayerSceneTest, EveryReferenceOfThePlayerResolves) {
    run("frames 5");
    const std::vector<std::string> may_be_empty = {
        "FPSRigidBodyWalker.mainObj",  // the template root, removed at the start
        "FPSRigidBodyWalker.VisibleBody",
        "CameraControl.VisibleBodyComponent",
        "CameraControl.gun",
        "FPSPlayer.AIComponent",  // the NPC last aimed at
        "FPSPlayer.objToPickup",
        "FPSPlayer.blockParticles",
        "FPSPlayer.blockParticleSys",
        // Hunger and thirst read-outs are never made.
        "FPSPlayer.hungerGuiObjInstance", "FPSPlayer.thirstGuiObjInstance", "FPSPlayer.HungerText",
        "FPSPlayer.HungerGUIText", "FPSPlayer.ThirstText", "FPSPlayer.ThirstGUIText",
        "Ironsights.aSource",  // added when the sights sounds first play
        // No water effects yet; the effect in use is set by the first hit.
        "WeaponEffects.waterSplash", "WeaponEffects.rippleEffect", "WeaponEffects.bubblesEffect",
        "WeaponEffects.splashTrail", "WeaponEffects.explosionObj", "WeaponEffects.impactObj",
        "WeaponEffects.partSys", "WeaponEffects.tracerParticles",
        // The empty hands have no model; muzzle parts and shot origins are optional.
        "WeaponBehavior.weaponMesh", "WeaponBehavior.muzzleFlash", "WeaponBehavior.shotOrigin",
        "WeaponBehavior.muzzleLightObj", "WeaponBehavior.muzzleSmokeParticles", "WeaponBehavior.barrelSmokeParticles",
        "WeaponBehavior.shellEjectPosition", "WeaponBehavior.shellEjectPositionZoom",
        // The last casing and projectile thrown.
        "WeaponBehavior.shell", "WeaponBehavior.shellEjectPos", "WeaponBehavior.projectile", "WeaponBehavior.projBody",
    };
    int checked = 0;
    for (SceneObject* o : rig_objects()) {
        for (const auto& c : o->components()) {
            for (const mf::FieldInfo& f : c->type().fields) {
                const std::string kind = f.codec->type_name();
                if (kind != "object" && kind.rfind("component ", 0) != 0) continue;
                const std::string name = c->type().name + "." + f.name;
                if (std::find(may_be_empty.begin(), may_be_empty.end(), name) != may_be_empty.end()) continue;
                ++checked;
                EXPECT_FALSE(f.codec->to_json(f.address(c.get())).is_null()) << o->path() << ": " << name;
            }
        }
    }
    EXPECT_GT(checked, 50);

    // The references set in the template point where the rig expects.
    auto* control = object("FPS Camera/Main Camera").get<game::CameraControl>();
    EXPECT_EQ(control->playerObj.get(), &object("FPS Player"));
    EXPECT_EQ(control->weaponObj.get(), &object("WeaponSway/WeaponPivot/WeaponRoot"));
    auto* player = object("FPS Player").get<game::FPSPlayer>();
    EXPECT_EQ(player->weaponObj.get(), control->weaponObj.get());
    EXPECT_EQ(player->NPCMgrObj.get(), &object("NPC Manager"));
}

TEST_F(PlayerSceneTest, OverlaysAreInstancedFromThePlayersTemplates) {
    auto* player = object("FPS Player").get<game::FPSPlayer>();
    // These are the templates the overlays are made from. Loading each one again by its path
    // reports a broken path with the loader's own message, apart from whether the instance exists.
    for (const mf::TemplateRef* t : {&player->painFadeObj, &player->levelLoadFadeObj, &player->healthGuiObj,
                                     &player->helpGuiObj, &player->CrosshairGuiObj, &player->hitmarkerGuiObj,
                                     &player->ammoGuiObj}) {
        SCOPED_TRACE(t->path);
        std::string error;
        EXPECT_NE(world().templates().load(t->path, &error), nullptr) << error;
    }
    // The reticle and the hit marker are screen images on the overlay layer.
    for (const auto* h : {&player->CrosshairGuiObjInstance, &player->hitmarkerGuiObjInstance}) {
        SceneObject* o = h->get();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->layer(), mf::OverlayImage::overlay_layer) << o->path();
        EXPECT_NE(o->get<mf::OverlayImage>(), nullptr) << o->path();
    }
    // The health read-out has a read-out on its root and below it, and shows
    // the hit points.
    SceneObject* health = player->healthGuiObjInstance.get();
    ASSERT_NE(health, nullptr);
    EXPECT_NE(health->get<game::HealthText>(), nullptr);
    EXPECT_GE(health->all_in_children<game::HealthText>(true).size(), 2u);
    EXPECT_NE(health->in_children<mf::Text>(true), nullptr);
    ASSERT_NE(player->helpGuiObjInstance.get(), nullptr);
    const mf::Text* help = player->helpGuiObjInstance.get()->in_children<mf::Text>(true);
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->text.empty());
}

TEST_F(PlayerSceneTest, PlayerSoundsAreSynthesisedClips) {
    const mf::AudioClips& clips = world().subsystem<mf::AudioSystem>()->clips();
    auto* player = object("FPS Player").get<game::FPSPlayer>();
    auto* steps = object("FPS Player").get<game::Footsteps>();
    const mf::AssetRef* refs[] = {
        &player->painLittle, &player->painBig,  &player->painDrown,         &player->gasp,
        &player->catchBreath, &player->die,     &player->dieDrown,          &player->jumpfx,
        &player->enterBulletTimeFx, &player->exitBulletTimeFx, &player->hitMarker,
        &steps->dirtLand,    &steps->woodLand, &steps->metalLand,          &steps->stoneLand,
        &steps->waterLand,
    };
    // Short, audible and never clipped.
    for (const mf::AssetRef* r : refs) {
        SCOPED_TRACE(r->name);
        ASSERT_FALSE(r->name.empty());
        const auto data = clips.data(r->name);
        ASSERT_NE(data, nullptr);
        EXPECT_LE(data->length(), 2.f);
        int peak = 0;
        double square_sum = 0;
        for (const std::int16_t s : data->samples) {
            // The absolute value is taken as int because -32768 has no positive counterpart in 16
            // bits.
            peak = std::max(peak, std::abs(static_cast<int>(s)));
            square_sum += static_cast<double>(s) * s;
        }
        // Root mean square as a share of full scale. A steady level of 164 gives 164 / 32768 =
        // 0.00500 and just passes, while 163 gives 0.00497 and fails as too quiet. A clip without
        // samples gives 0 / 0, which is not a number, and so fails the comparison below too.
        const double rms = std::sqrt(square_sum / static_cast<double>(data->samples.size())) / 32768.0;
        EXPECT_LT(peak, 32000);
        EXPECT_GT(rms, 0.005);
    }
    for (const auto* list : {&steps->dirtSteps, &steps->stoneSteps, &steps->woodSteps, &steps->metalSteps,
                             &steps->waterSounds, &steps->defaultSteps}) {
        // An empty list would leave the inner loop with nothing to check. The step sounds are
        // checked only for existing, not for length or loudness.
        ASSERT_FALSE(list->empty());
        for (const mf::AssetRef& r : *list) EXPECT_NE(clips.data(r.name), nullptr) << r.name;
    }
}

// The camera clips drive CameraControl's rate fields and leave them at rest.
TEST_F(PlayerSceneTest, CameraClipsDriveTheCameraRatesAndSettle) {
    SceneObject& cam = object("FPS Camera/Main Camera");
    auto* anim = cam.get<mf::Animation>();
    auto* control = cam.get<game::CameraControl>();
    const char* names[] = {"CameraJump",         "CameraLand",       "CameraSwitch",
                           "CameraMeleeSwingRight", "CameraMeleeSwingLeft", "CameraReloadAK47",
                           "CameraReloadMP5",    "CameraReloadPistol", "CameraReloadSingle"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(anim->has(name));
        ASSERT_TRUE(anim->play(name));
        float peak = 0;
        // The limit of 150 frames keeps a clip that loops or never ends from hanging the test; it
        // then fails the is_playing check after the loop.
        for (int i = 0; i < 150 && anim->is_playing(name); ++i) {
            run("frames 1");
            // Sampled after every frame as the largest size on any of the three axes, so a clip
            // may turn the view either way and need not use all axes.
            peak = std::max({peak, std::abs(control->CameraPitchAmt), std::abs(control->CameraYawAmt),
                             std::abs(control->CameraRollAmt)});
        }
        EXPECT_FALSE(anim->is_playing(name));
        EXPECT_GT(peak, 0.02f);
        EXPECT_LT(peak, 1.f);  // gentle: a rate of 1 turns the view 75 degrees a second
        // These fields are rates, so a remainder would keep turning the view after the clip ends:
        // 0.02 left over would be 1.5 degrees a second.
        EXPECT_NEAR(control->CameraPitchAmt, 0.f, 1e-4f);
        EXPECT_NEAR(control->CameraYawAmt, 0.f, 1e-4f);
        EXPECT_NEAR(control->CameraRollAmt, 0.f, 1e-4f);
    }
    // Landing dips the view (pitch down is positive), a jump lifts it.
    ASSERT_TRUE(anim->play("CameraLand"));
    // Four frames land in the opening move of the clip. Later the rate swings back towards rest,
    // and its sign would no longer tell a dip from a lift.
    run("frames 4");
    EXPECT_GT(control->CameraPitchAmt, 0.f);
    ASSERT_TRUE(anim->play("CameraJump"));
    run("frames 4");
    EXPECT_LT(control->CameraPitchAmt, 0.f);

    auto* pivot_anim = object("WeaponSway/WeaponPivot").get<mf::Animation>();
    // The pivot's clips are only checked for being there; they are not played.
    for (const char* name : {"WeaponPivotVert", "WeaponPivotJump", "WeaponPivotLand"}) EXPECT_TRUE(pivot_anim->has(name)) << name;
}

TEST_F(PlayerSceneTest, PhoneLayoutHasEveryControl) {
    SceneObject& touch = object("TouchControls");
    std::vector<std::string> buttons;
    for (const auto* b : touch.all_in_children<mf::TouchButton>(true)) buttons.push_back(b->control);
    for (const char* control : {"Fire", "Zoom", "Reload", "Jump", "Crouch", "Prone", "Lean Left", "Lean Right",
                                "Toggle Camera", "Bullet Time", "Throw Grenade", "Select Next Weapon",
                                "Select Previous Weapon"})
        EXPECT_NE(std::find(buttons.begin(), buttons.end(), control), buttons.end()) << control;
    // Each button presses a name the player reads: the keyboard or the gamepad
    // maps the same name (fire and zoom are the mouse buttons there).
    const auto keys = mf::desktop_key_bindings();
    const auto pad = mf::desktop_pad_bindings();
    for (const std::string& control : buttons) {
        if (control == "Fire" || control == "Zoom") continue;
        auto named = [&](const auto& binding) { return binding.control == control; };
        EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), named) || std::any_of(pad.begin(), pad.end(), named))
            << control;
    }
    const auto sticks = touch.all_in_children<mf::TouchStick>(true);
    ASSERT_EQ(sticks.size(), 1u);
    EXPECT_EQ(sticks[0]->axis_x, "Joystick Move X");
    EXPECT_EQ(sticks[0]->axis_y, "Joystick Move Y");
    EXPECT_NE(touch.in_children<mf::TouchLookArea>(true), nullptr);

    // The controls the scope view hides, and the pause button among the menu group.
    const game::Zoom& zoom = mf::find("GP_Manager")->get<game::GP_manager>()->GPZoom;
    for (const auto* h : {&zoom.MainMenu, &zoom.Jump, &zoom.garnade, &zoom.Gun, &zoom.MoveInput})
        EXPECT_NE(h->get(), nullptr);
    bool pauses = false;
    for (const auto* b : zoom.MainMenu.get()->all_in_children<mf::Button>(true))
        for (const auto& e : b->on_click) pauses |= e.method == "Pause";
    EXPECT_TRUE(pauses);
}

TEST_F(PlayerSceneTest, PlayerStartsAtTheLevelsStartPoint) {
    const auto* levels = object("GP_Manager").get<game::LevelZombieInfo>();
    ASSERT_NE(levels, nullptr);
    ASSERT_NE(levels->ObLevel.get(), nullptr);
    SceneObject& level = *levels->ObLevel.get();
    EXPECT_TRUE(level.is_root());
    SceneObject* start = level.find_path("PlayerPosition");
    ASSERT_NE(start, nullptr);
    run("wait 1");
    const mf::Vec3 p = object("FPS Player").transform().position();
    const mf::Vec3 s = start->transform().position();
    EXPECT_NEAR(p.x, s.x, 0.02f);
    EXPECT_NEAR(p.z, s.z, 0.02f);
    EXPECT_NEAR(p.y, s.y, 0.05f);  // standing on the ground, not falling
    // The eye is above the body and the weapon follows the camera.
    const mf::Vec3 eye = object("FPS Camera/Main Camera").transform().position();
    EXPECT_GT(eye.y, p.y + 0.5f);
    EXPECT_NEAR(mf::distance(object("WeaponSway/WeaponPivot/WeaponRoot").transform().position(), eye), 0.f, 0.01f);
}

}  // namespace
