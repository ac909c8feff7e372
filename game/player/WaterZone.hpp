#pragma once
// WaterZone: a water volume. Sets the walker's wading, swimming and breath
// flags from the player's depth, splashes what falls in, leaves ripples at
// the surface, and while the camera is under the surface switches on the
// under-water look and sound. The look starts and stops on edges guarded by
// `effectsState`, and restores exactly what it saved when it started, so two
// pools never undo each other.
#include <string>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"
#include "engine/render/render_settings.hpp"
#include "game/player/zone_volume.hpp"

namespace mf {
class AudioSource;
class BoxCollider;
class Light;
class TextureProjector;
}  // namespace mf

namespace game {

class FPSRigidBodyWalker;
class Footsteps;
class PlayerWeapons;
class WeaponEffects;

class WaterZone : public ZoneVolume {
public:
    static constexpr const char* type_name = "WaterZone";
    static void reflect(mf::TypeBuilder<WaterZone>& t);

    mf::Handle<FPSRigidBodyWalker> FPSWalkerComponent;
    mf::Handle<Footsteps> FootstepsComponent;
    mf::Handle<PlayerWeapons> PlayerWeaponsComponent;
    mf::Handle<WeaponEffects> WeaponEffectsComponent;
    mf::Handle<mf::SceneObject> playerObj;
    mf::Handle<mf::SceneObject> weaponObj;
    bool swimTimeState = false;
    mf::AssetRef underwaterSound;
    std::vector<mf::Handle<mf::AudioSource>> aboveWaterAudioSources;
    mf::Handle<mf::SceneObject> waterPlane;     // seen from below
    mf::Handle<mf::SceneObject> waterPlaneTop;  // seen from above
    float underwaterYpos = 0;
    mf::Vec3 waterPlaneRot{0.f};
    float rippleEmitTime = 0;
    float rippleEmitDelay = 0.35f;
    float particlesYPos = 0;
    float particleForwardPos = 0.4f;
    mf::Vec3 splashPos{0.f};
    float lastSplashTime = -10;
    mf::Vec3 trailPos{0.f};
    float splashTrailTime = 0;
    // Sunlight.
    bool changeSunlightColor = true;
    mf::Handle<mf::SceneObject> SunlightObj;
    mf::Color underwaterSunightColor{0.3f, 0.5f, 0.55f, 1.f};
    mf::Color origSunightColor{1.f, 1.f, 1.f, 1.f};
    // Ambient light.
    bool underwaterLightEnabled = true;
    mf::Color underwaterLightColor{0.2f, 0.35f, 0.4f, 1.f};
    // Caustics: a projector whose texture steps through `frames`.
    bool useCausticsLight = true;
    mf::Handle<mf::TextureProjector> causticsLight;
    int index = 0;
    float fps = 15;
    std::vector<std::string> frames;
    // Fog.
    bool underwaterFogEnabled = true;
    mf::FogMode underwaterFogMode = mf::FogMode::exponential_squared;
    mf::Color underwaterFogColor{0.06f, 0.24f, 0.28f, 1.f};
    float underwaterFogDensity = 0.12f;
    float underwaterLinearFogStart = 0;
    float underwaterLinearFogEnd = 15;
    // What the scene had before the camera went under.
    bool fogEnabled = false;
    mf::FogMode origFogMode = mf::FogMode::linear;
    mf::Color origFogColor{0.f, 0.f, 0.f, 1.f};
    mf::Color origLightColor{0.f, 0.f, 0.f, 1.f};
    float origFogDensity = 0;
    float origLinearFogStart = 0;
    float origLinearFogEnd = 0;
    bool effectsState = false;
    mf::Handle<mf::SceneObject> myTransform;
    mf::Handle<mf::SceneObject> mainCamTransform;

    // Splashes since the scene began (tests and the console).
    int splashes = 0;

    const char* zone_kind() const override { return "water"; }

    // The top of the water: the top of this volume's box.
    float water_top() const;

    void on_first_frame() override;
    void on_frame() override;
    void on_disable() override;
    void on_trigger_enter(mf::Collider& other) override;
    void on_trigger_stay(mf::Collider& other) override;
    void on_trigger_exit(mf::Collider& other) override;

    // Shows the next caustics picture (a repeating timed call).
    void NextFrame();

private:
    void find_player();
    void in_water(FPSRigidBodyWalker& w);
    void reset_walker(FPSRigidBodyWalker& w) const;
    void surface_effects(const FPSRigidBodyWalker& w, float top);
    void splash(mf::Vec3 at);
    void save_look();
    void start_effects();
    void stop_effects();
    void show_bubbles(bool on);
    mf::Color* sun_color();

    mf::Handle<mf::BoxCollider> volume_;
    mf::Handle<mf::AudioSource> loop_;
    mf::Handle<mf::Light> sun_;
    std::vector<mf::Handle<mf::AudioSource>> paused_;  // the above-water sources this zone paused
    bool found_ = false;
};

}  // namespace game
