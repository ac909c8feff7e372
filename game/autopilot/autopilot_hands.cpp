// Autopilot: the hands on the controls. The look turns at a bounded rate
// through "Mouse X" and "Mouse Y"; the trigger is held for bursts and pressed
// shot by shot on semi-automatic guns; buttons are held or tapped by name for
// the next frame, as the touch layout or the keyboard would.
#include <algorithm>
#include <cmath>

#include "engine/core/world.hpp"
#include "engine/input/touch_controls.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/player/SmoothMouseLook.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"

namespace game {

namespace {

constexpr float kDeg = 57.29578f;
constexpr float kMaxPitch = 80;

float yaw_of(mf::Vec3 v) { return std::atan2(v.x, v.z) * kDeg; }
float pitch_of(mf::Vec3 v) { return std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)) * kDeg; }

}  // namespace

void Autopilot::hold(const char* control) { mf::touch_controls().script_hold(control, 1); }

void Autopilot::tap(const char* control) {
    mf::TouchControls& kit = mf::touch_controls();
    // Held this frame already: the press needs a frame up first, which the next call gives.
    if (kit.held(control)) return;
    kit.script_hold(control, 1);
}

// A fresh error for the next burst: where on and around the head it lands.
void Autopilot::aim_error() {
    aim_offset_ = {rng_.range(-aimError, aimError), rng_.range(-aimError, aimError)};
}

void Autopilot::turn_towards(mf::Vec3 point) {
    const SmoothMouseLook* l = look.get();
    if (!l) return;
    const mf::Vec3 want = point - eye();
    if (mf::length(want) < 1e-3f) return;
    const mf::Vec3 now_dir = view_forward();
    const float max_step = turnRate * mf::unscaled_dt();
    const float yaw = std::clamp(mf::delta_angle(yaw_of(now_dir), yaw_of(want) + aim_offset_.x), -max_step, max_step);
    const float target_pitch = std::clamp(pitch_of(want) + aim_offset_.y, -kMaxPitch, kMaxPitch);
    const float pitch = std::clamp(target_pitch - pitch_of(now_dir), -max_step, max_step);
    const float gain = l->sensitivityAmt * mf::time_scale();
    if (gain <= 0) return;
    mf::TouchControls& kit = mf::touch_controls();
    if (std::abs(yaw) > 1e-4f) kit.script_axis("Mouse X", yaw / gain, 1);
    if (std::abs(pitch) > 1e-4f) kit.script_axis("Mouse Y", (l->invertVerticalLook ? -pitch : pitch) / gain, 1);
}

bool Autopilot::on_target(mf::Vec3 point, float tolerance_deg) const {
    const mf::Vec3 to = point - eye();
    const mf::Vec3 fwd = camera_forward();
    return mf::angle_deg(fwd, to) <= tolerance_deg;
}

// Bursts: the trigger is held for a few shots, then let go for a moment and
// the aim error drawn again. A semi-automatic gun gets one press per shot.
void Autopilot::trigger(bool want, float distance) {
    const double now = mf::now();
    const PlayerWeapons* pw = weapons.get();
    const WeaponBehavior* w = pw ? pw->CurrentWeaponBehaviorComponent.get() : nullptr;
    // A grenade on its way out of the hand: the trigger would hold it back.
    const bool throwing = pw && (pw->pullGrenadeState || pw->offhandThrowActive);
    if (want && hostage_in_line()) want = false;
    if (!want || !w || now < burst_pause_until_ || throwing) {
        fire_down_ = false;
        return;
    }
    if (burst_left_ <= 0) {
        // Longer bursts up close, short ones at range where the kick spoils them.
        const int longest = distance < 10.f ? 7 : distance < 25.f ? 5 : 3;
        burst_left_ = rng_.range(2, longest + 1);
    }
    const bool semi = w->semiAuto || w->projectilePoolIndex != 0 || w->meleeSwingDelay > 0;
    const double shot_every = std::max(0.02, static_cast<double>(w->fireRate));
    if (semi) {
        if (fire_down_ || now < next_semi_press_) {
            fire_down_ = false;  // let go for a frame
            return;
        }
        hold("Fire");
        fire_down_ = true;
        last_fire_at_ = now;
        next_semi_press_ = now + shot_every;
        --burst_left_;
    } else {
        hold("Fire");
        fire_down_ = true;
        last_fire_at_ = now;
        // Count the burst down by time: one shot per fire interval.
        if (now >= next_semi_press_) {
            --burst_left_;
            next_semi_press_ = now + shot_every;
        }
    }
    if (burst_left_ <= 0) {
        burst_pause_until_ = now + rng_.range(0.15f, 0.35f);
        aim_error();
    }
}

}  // namespace game
