// WaterZone: wading, swimming, diving and the under-water look of a pool.
#include "game/player/WaterZone.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "engine/audio/audio_source.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/core/world.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/shapes.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_state.hpp"
#include "engine/render/texture_projector.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/Footsteps.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/ImpactPool.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponEffects.hpp"

namespace game {

namespace {
// Depths below the top of the player's capsule that decide swimming and being under.
constexpr float kSwimDepth = 0.95f;
// Smaller than kSwimDepth, so the water must stand 0.05 higher to reach it: belowWater is never
// set without swimming.
constexpr float kBelowDepth = 0.9f;
// The camera counts as under water a little below its own position.
constexpr float kCameraProbe = 0.2f;
// Props splash only when they come in from above, one splash per this long.
constexpr float kSplashFromAbove = 0.4f;
// Counted from the zone's last splash of either kind, the player's included, because splash()
// stamps lastSplashTime for both.
constexpr float kSplashGap = 0.6f;
constexpr float kUnderwaterLoopVolume = 0.8f;

// An object qualifies by the name Chest or by one of the five tags; anything else enters the water
// silently.
bool splashes_on_entry(const mf::SceneObject& o) {
    static constexpr std::array<std::string_view, 5> tags{"Usable", "Metal", "Wood", "Glass", "Flesh"};
    return o.name() == "Chest" || std::any_of(tags.begin(), tags.end(), [&](std::string_view t) { return o.compare_tag(t); });
}

// Moves the existing effect object to the point and emits from there, so one object serves every
// splash or ripple. An effect with a burst count of 0 still emits one particle.
void emit_at(mf::SceneObject* effect, mf::Vec3 at) {
    if (!effect) return;
    effect->transform().set_position(at);
    if (mf::ParticleSystem* ps = effect->get<mf::ParticleSystem>()) ps->emit(std::max(1, ps->burst_count()));
}
}  // namespace

void WaterZone::reflect(mf::TypeBuilder<WaterZone>& t) {
    using Z = WaterZone;
    t.field("FPSWalkerComponent", &Z::FPSWalkerComponent)
        .field("FootstepsComponent", &Z::FootstepsComponent)
        .field("PlayerWeaponsComponent", &Z::PlayerWeaponsComponent)
        .field("WeaponEffectsComponent", &Z::WeaponEffectsComponent)
        .field("playerObj", &Z::playerObj)
        .field("weaponObj", &Z::weaponObj)
        .field("swimTimeState", &Z::swimTimeState)
        .field("underwaterSound", &Z::underwaterSound)
        .field("aboveWaterAudioSources", &Z::aboveWaterAudioSources)
        .field("waterPlane", &Z::waterPlane)
        .field("waterPlaneTop", &Z::waterPlaneTop)
        .field("underwaterYpos", &Z::underwaterYpos)
        .field("waterPlaneRot", &Z::waterPlaneRot)
        .field("rippleEmitTime", &Z::rippleEmitTime)
        .field("rippleEmitDelay", &Z::rippleEmitDelay)
        .field("particlesYPos", &Z::particlesYPos)
        .field("particleForwardPos", &Z::particleForwardPos)
        .field("splashPos", &Z::splashPos)
        .field("lastSplashTime", &Z::lastSplashTime)
        .field("trailPos", &Z::trailPos)
        .field("splashTrailTime", &Z::splashTrailTime)
        .field("changeSunlightColor", &Z::changeSunlightColor)
        .field("SunlightObj", &Z::SunlightObj)
        .field("underwaterSunightColor", &Z::underwaterSunightColor)
        .field("origSunightColor", &Z::origSunightColor)
        .field("underwaterLightEnabled", &Z::underwaterLightEnabled)
        .field("underwaterLightColor", &Z::underwaterLightColor)
        .field("useCausticsLight", &Z::useCausticsLight)
        .field("causticsLight", &Z::causticsLight)
        .field("index", &Z::index)
        .field("fps", &Z::fps)
        .field("frames", &Z::frames)
        .field("underwaterFogEnabled", &Z::underwaterFogEnabled)
        .field("underwaterFogMode", &Z::underwaterFogMode)
        .field("underwaterFogColor", &Z::underwaterFogColor)
        .field("underwaterFogDensity", &Z::underwaterFogDensity)
        .field("underwaterLinearFogStart", &Z::underwaterLinearFogStart)
        .field("underwaterLinearFogEnd", &Z::underwaterLinearFogEnd)
        .field("fogEnabled", &Z::fogEnabled)
        .field("origFogMode", &Z::origFogMode)
        .field("origFogColor", &Z::origFogColor)
        .field("origLightColor", &Z::origLightColor)
        .field("origFogDensity", &Z::origFogDensity)
        .field("origLinearFogStart", &Z::origLinearFogStart)
        .field("origLinearFogEnd", &Z::origLinearFogEnd)
        .field("effectsState", &Z::effectsState)
        .field("myTransform", &Z::myTransform)
        .field("mainCamTransform", &Z::mainCamTransform)
        .field("splashes", &Z::splashes);
    // Registered under the same name that on_first_frame passes to the repeating call; the two
    // strings must stay equal.
    t.method("NextFrame", &Z::NextFrame);
}

// Computed anew on each call, so the depth tests follow a volume that moves. Without a box the
// object's own height stands in for the surface.
float WaterZone::water_top() const {
    if (const mf::BoxCollider* box = volume_.get()) return box->bounds().max.y;
    return object().transform().position().y;
}

// Fills in only the handles that are still empty, so references set in the scene win. found_ is
// set before the lookups, so this runs once and whatever is missing then is not searched for
// again. playerObj and weaponObj must be settled before the components are read from them.
void WaterZone::find_player() {
    if (found_) return;
    found_ = true;
    mf::World& w = object().world();
    const mf::Camera* cam = mf::main_camera(w);
    const CameraControl* control = cam ? cam->object().get<CameraControl>() : nullptr;
    if (!mainCamTransform && cam) mainCamTransform = cam->object().handle();
    if (!playerObj && control) playerObj = control->playerObj;
    // The search by name is the last resort, after the handle set in the scene and the one held by
    // the camera control.
    if (!playerObj)
        if (mf::SceneObject* p = w.find("FPS Player")) playerObj = p->handle();
    if (!weaponObj && control) weaponObj = control->weaponObj;
    if (mf::SceneObject* p = playerObj.get()) {
        if (!FPSWalkerComponent) FPSWalkerComponent = p->get<FPSRigidBodyWalker>();
        if (!FootstepsComponent) FootstepsComponent = p->get<Footsteps>();
    }
    if (mf::SceneObject* weapons = weaponObj.get(); weapons && !PlayerWeaponsComponent)
        PlayerWeaponsComponent = weapons->get<PlayerWeapons>();
    if (!WeaponEffectsComponent) WeaponEffectsComponent = w.find_first<WeaponEffects>();
}

// Handles are resolved first because the later steps use them. The zone is then put in its dry
// state: upper surface shown, lower surface and caustics off, walker flags cleared.
void WaterZone::on_first_frame() {
    myTransform = object().handle();
    volume_ = object().get<mf::BoxCollider>();
    find_player();
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    // The walker's lean collider is ignored against this volume, so it does not raise trigger
    // calls of its own here.
    if (walker && volume_)
        if (const mf::CapsuleCollider* lean = walker->leanCol.get()) mf::physics().set_pair_ignored(volume_.ref(), *lean, true);

    // The sun: the one set, else the first active directional light, else the render settings' own.
    if (mf::SceneObject* s = SunlightObj.get()) sun_ = s->get<mf::Light>();
    if (!sun_)
        for (mf::Light* l : object().world().find_all<mf::Light>())
            if (l->live() && l->type == mf::LightType::directional) {
                sun_ = l;
                break;
            }
    // sun_ must be settled by now, since save_look reads the sunlight colour through it.
    save_look();

    if (mf::SceneObject* under = waterPlane.get()) {
        underwaterYpos = under->transform().position().y;
        under->set_active(false);
    }
    if (mf::SceneObject* top = waterPlaneTop.get()) top->set_active(true);
    if (mf::TextureProjector* caustics = causticsLight.get()) caustics->set_enabled(false);
    if (walker) reset_walker(*walker);

    // The under-water loop gets a source of its own on this object. With play_on_awake off it
    // stays silent until start_effects plays it, and a spatial_blend of 0 keeps it from depending
    // on the listener's position.
    mf::AudioSource* loop = object().add_component<mf::AudioSource>();
    loop->spatial_blend = 0;
    loop->loop = true;
    loop->volume = kUnderwaterLoopVolume;
    loop->play_on_awake = false;
    loop->set_clip(underwaterSound);
    loop_ = loop;

    // 1/fps with fps at or below 0 would be an endless or negative repeat, and
    // with no pictures there is nothing to step through.
    if (fps > 0 && std::isfinite(fps) && !frames.empty()) {
        // The default of 15 gives about 0.067 s between pictures.
        const double interval = 1.0 / static_cast<double>(fps);
        object().world().scheduler().call_repeating(*this, "NextFrame", interval, interval);
    }
}

// Shows the picture at index and then advances it, so between calls index names the next picture,
// not the one on display.
void WaterZone::NextFrame() {
    // The list is public and may have been emptied since the repeat was set up; a remainder by n =
    // 0 would be undefined.
    if (frames.empty()) return;
    const int n = static_cast<int>(frames.size());
    // Brings any index into 0..n-1. C++ keeps the sign of a remainder, hence the added n: with n =
    // 4, -1 stays -1, becomes 3 and ends as 3, while 9 becomes 1, then 5, and ends as 1.
    index = ((index % n) + n) % n;
    if (mf::TextureProjector* caustics = causticsLight.get()) caustics->texture = frames[static_cast<std::size_t>(index)];
    index = (index + 1) % n;
}

// Puts the walker back to its dry-land state. The zone's own swimTimeState is not touched here;
// on_trigger_exit clears that itself.
void WaterZone::reset_walker(FPSRigidBodyWalker& w) const {
    w.inWater = false;
    w.swimming = false;
    w.belowWater = false;
    w.holdingBreath = false;
    w.canWaterJump = true;
}

void WaterZone::on_trigger_enter(mf::Collider& other) {
    const float top = water_top();
    if (FPSRigidBodyWalker* w = player_walker(other)) {
        note_enter(w);
        // Walking in from the shore makes no splash; jumping or falling in does. The flags are set
        // straight after, without waiting for the first stay call.
        if (w->jumping || !w->grounded) splash(w->object().transform().position());
        in_water(*w);
        return;
    }
    mf::SceneObject& o = other.object();
    const float now = static_cast<float>(mf::now());
    // With the surface at height 10, a prop at 9.7 splashes, while one at 9.5 counts as coming in
    // from the side or below and stays silent. The gap is shared by the whole zone, so two crates
    // dropped in together make one splash.
    if (!splashes_on_entry(o) || o.transform().position().y <= top - kSplashFromAbove ||
        now - lastSplashTime <= kSplashGap)
        return;
    splash(o.transform().position());
}

// Shared by the player and props. The count and the time are updated even when sound is off or no
// effect is available, so the gap between prop splashes holds either way.
void WaterZone::splash(mf::Vec3 at) {
    ++splashes;
    lastSplashTime = static_cast<float>(mf::now());
    // The particles go just above the water line, whatever the height of the thing that fell in;
    // the sound plays at the object's own position.
    splashPos = {at.x, water_top() + 0.01f, at.z};
    const Footsteps* steps = FootstepsComponent.get();
    if (steps && PlayerPref::IsSoundOn && !steps->waterLand.empty())
        PlayAudioAtPos::PlayClipAt(steps->waterLand, at, 1.f, 1.f, 1.f, 1.f, 500.f);
    if (const WeaponEffects* fx = WeaponEffectsComponent.get()) emit_at(fx->waterSplash.get(), splashPos);
}

// Repeats the depth test while the player is inside, so the flags follow them as they wade deeper
// or come up.
void WaterZone::on_trigger_stay(mf::Collider& other) {
    if (FPSRigidBodyWalker* w = player_walker(other)) {
        note_enter(w);
        in_water(*w);
    }
}

// Works from two heights: the top of the capsule decides swimming and belowWater, the eyes decide
// breath. Without a capsule the flags keep their last values.
void WaterZone::in_water(FPSRigidBodyWalker& w) {
    const mf::CapsuleCollider* cap = w.capsule.get();
    if (!cap) return;
    const float top = water_top();
    const float player_top = cap->bounds().max.y;
    const float now = static_cast<float>(mf::now());
    w.inWater = true;
    // With the capsule's top 2.0 above the pool floor, swimming begins once the water is 1.05 deep
    // and belowWater once it is 1.1 deep. A shorter capsule, as when crouched, gets there in
    // shallower water.
    w.swimming = player_top - kSwimDepth <= top;
    // swimTimeState marks that the start has been stamped, so swimStartTime keeps the moment
    // swimming began instead of moving on with each stay call.
    if (w.swimming && !swimTimeState) {
        w.swimStartTime = now;
        swimTimeState = true;
    }
    if (!w.swimming) swimTimeState = false;
    w.belowWater = player_top - kBelowDepth <= top;
    // diveStartTime is stamped once, when the eyes go under. Bringing them above the surface
    // clears holdingBreath, so the next dive counts from its own start.
    if (w.eyePos.y <= top) {
        if (!w.holdingBreath) {
            w.diveStartTime = now;
            w.holdingBreath = true;
        }
    } else {
        w.holdingBreath = false;
        surface_effects(w, top);
    }
}

// Rings round a player standing in the water, a trail behind one wading or swimming.
void WaterZone::surface_effects(const FPSRigidBodyWalker& w, float top) {
    const float now = static_cast<float>(mf::now());
    // One timer paces both rings and trail, so at most one of them is emitted per rippleEmitDelay,
    // 0.35 s by default.
    if (now - rippleEmitTime < rippleEmitDelay) return;
    rippleEmitTime = now;
    const WeaponEffects* fx = WeaponEffectsComponent.get();
    if (!fx) return;
    const mf::Vec3 p = w.object().transform().position();
    if (!w.moving) {
        emit_at(fx->rippleEffect.get(), {p.x, top + 0.0005f, p.z});
    } else {
        trailPos = {p.x, top + 0.01f, p.z};
        splashTrailTime = now;
        emit_at(fx->splashTrail.get(), trailPos);
    }
}

void WaterZone::on_trigger_exit(mf::Collider& other) {
    if (FPSRigidBodyWalker* w = player_walker(other)) {
        note_exit(w);
        reset_walker(*w);
        // Cleared together with the flags, so swimming on the next visit stamps a new start time.
        swimTimeState = false;
    }
}

// The walker's flags come from the trigger calls, but the under-water look depends on the camera
// alone. In third person the two can differ: the camera may be dry while the player swims.
void WaterZone::on_frame() {
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    const mf::SceneObject* player = playerObj.get();
    // Clearing the flags here means an inactive player does not depend on an exit call to lose
    // them.
    if (walker && player && !player->active_in_hierarchy()) reset_walker(*walker);

    const mf::SceneObject* cam = mainCamTransform.get();
    const mf::BoxCollider* box = volume_.get();
    bool under = false;
    // Without a camera or a live box, under stays false, so a look in progress ends on this frame.
    if (cam && box && box->live()) {
        const mf::Transform& t = cam->transform();
        // The probe lies 0.2 below the camera along the camera's own down axis, so a level camera
        // 0.1 above the surface already counts as under.
        under = box->bounds().contains(t.position() - t.up() * kCameraProbe);
    }
    // Acting only on a change matters for the saved look: a second start without a stop between
    // would store the under-water colours as the originals.
    if (under && !effectsState) start_effects();
    else if (!under && effectsState) stop_effects();
    if (effectsState && cam) {
        // Bubbles stay just in front of the eyes.
        if (const WeaponEffects* fx = WeaponEffectsComponent.get())
            if (mf::SceneObject* bubbles = fx->bubblesEffect.get()) {
                const mf::Transform& t = cam->transform();
                bubbles->transform().set_position(t.position() + t.forward() * particleForwardPos +
                                                  t.up() * particlesYPos);
            }
    }
}

// A zone disabled while the camera is under restores the look here, since on_frame no longer runs
// to notice the change.
void WaterZone::on_disable() {
    ZoneVolume::on_disable();
    if (effectsState) stop_effects();
}

// Returns a pointer to the live colour, so callers read and write the same place. The light found
// at the start comes first, then the render settings; null means there is neither, and callers
// must check.
mf::Color* WaterZone::sun_color() {
    if (mf::Light* l = sun_.get()) return &l->color;
    if (object().world().subsystem<mf::RenderState>()) return &mf::render_state(object().world()).settings().sun_color;
    return nullptr;
}

// Copies the current look into the orig fields, overwriting what they held, so it has to run
// before any under-water value is written.
void WaterZone::save_look() {
    if (const mf::Color* sun = sun_color()) origSunightColor = *sun;
    const mf::RenderSettings& rs = mf::render_state(object().world()).settings();
    fogEnabled = rs.fog;
    origFogMode = rs.fog_mode;
    origFogColor = rs.fog_color;
    origFogDensity = rs.fog_density;
    origLinearFogStart = rs.fog_start;
    origLinearFogEnd = rs.fog_end;
    origLightColor = rs.ambient_color;
}

// The fog, ambient and sunlight switches must keep their values until stop_effects, which tests
// them again to decide what to put back.
void WaterZone::start_effects() {
    effectsState = true;
    // Saved again at the edge: whatever the scene looks like when the camera goes under comes back.
    save_look();
    mf::RenderSettings& rs = mf::render_state(object().world()).settings();
    if (underwaterFogEnabled) {
        rs.fog = true;
        rs.fog_mode = underwaterFogMode;
        rs.fog_color = underwaterFogColor;
        rs.fog_density = underwaterFogDensity;
        rs.fog_start = underwaterLinearFogStart;
        rs.fog_end = underwaterLinearFogEnd;
    }
    if (underwaterLightEnabled) rs.ambient_color = underwaterLightColor;
    if (mf::Color* sun = sun_color(); sun && changeSunlightColor) *sun = underwaterSunightColor;
    mf::AudioSource* loop = loop_.get();
    // The sound setting is read at this moment only; turning sound on while under water starts the
    // loop at the next dive.
    if (loop && PlayerPref::IsSoundOn && !underwaterSound.empty()) loop->play();
    // Only sources that are playing get paused and remembered, so surfacing does not start one
    // that was already silent.
    paused_.clear();
    for (const auto& h : aboveWaterAudioSources)
        if (mf::AudioSource* s = h.get(); s && s->is_playing()) {
            s->pause();
            paused_.push_back(h);
        }
    show_bubbles(true);
    if (mf::SceneObject* under = waterPlane.get()) under->set_active(true);
    if (mf::SceneObject* top = waterPlaneTop.get()) top->set_active(false);
    if (mf::TextureProjector* caustics = causticsLight.get(); caustics && useCausticsLight) caustics->set_enabled(true);
}

void WaterZone::stop_effects() {
    effectsState = false;
    mf::RenderSettings& rs = mf::render_state(object().world()).settings();
    if (underwaterFogEnabled) {
        rs.fog = fogEnabled;
        rs.fog_mode = origFogMode;
        rs.fog_color = origFogColor;
        rs.fog_density = origFogDensity;
        rs.fog_start = origLinearFogStart;
        rs.fog_end = origLinearFogEnd;
    }
    if (underwaterLightEnabled) rs.ambient_color = origLightColor;
    if (mf::Color* sun = sun_color(); sun && changeSunlightColor) *sun = origSunightColor;
    // The loop, and the caustics below, are turned off without testing the settings that gated
    // their start.
    if (mf::AudioSource* loop = loop_.get()) loop->stop();
    // A source that has gone since the dive yields null and is skipped.
    for (const auto& h : paused_)
        if (mf::AudioSource* s = h.get()) s->unpause();
    paused_.clear();
    show_bubbles(false);
    if (mf::SceneObject* under = waterPlane.get()) under->set_active(false);
    if (mf::SceneObject* top = waterPlaneTop.get()) top->set_active(true);
    if (mf::TextureProjector* caustics = causticsLight.get()) caustics->set_enabled(false);
}

// Starts or stops the particles only; on_frame moves the object. Nothing happens when the effects
// component, the bubble object or its particle system is absent.
void WaterZone::show_bubbles(bool on) {
    const WeaponEffects* fx = WeaponEffectsComponent.get();
    mf::SceneObject* bubbles = fx ? fx->bubblesEffect.get() : nullptr;
    mf::ParticleSystem* ps = bubbles ? bubbles->get<mf::ParticleSystem>() : nullptr;
    if (!ps) return;
    if (on) ps->play();
    else ps->stop();
}

}  // namespace game
