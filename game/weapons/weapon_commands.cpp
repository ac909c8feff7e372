// Console commands for testers and tests: the weapon in hand as JSON, a
// switch as its number key makes it, and turning the view onto a point.
#include "game/weapons/weapon_commands.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/console/command_text.hpp"
#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/SmoothMouseLook.hpp"
#include "game/weapons/ImpactPool.hpp"
#include "game/weapons/Ironsights.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "game/weapons/blast_commands.hpp"

namespace game {

namespace {

using mf::CommandContext;
using nlohmann::json;

// Lets a console caller read the weapon state and drive the player's hands and view. The handlers
// for weapon and pool change nothing and print one line of JSON, while those for select and aim
// alter the game and then step one frame, so the change has been run through before the command
// returns. Wrong arguments or a scene that lacks a needed object end in fail, whereas a refused
// switch is an ordinary printed answer. register_weapon_commands ties the handlers to their names.
constexpr float kDegPerRad = 57.29577951f;

// Reports the failure itself before returning null, so a caller has only to return false and must
// not print a second message.
PlayerWeapons* inventory(const CommandContext& c) {
    PlayerWeapons* inv = c.world.find_first<PlayerWeapons>();
    if (!inv) c.fail("no weapons: the scene has no PlayerWeapons");
    return inv;
}

// Burst is tested first because a burst weapon may also count as single or automatic. "semi"
// covers an automatic weapon too while the player's AutoFire setting is off, since fires_singly
// reads that setting.
const char* fire_mode(const WeaponBehavior& w) {
    if (w.burstFire) return "burst";
    return w.fires_singly() ? "semi" : "auto";
}

bool cmd_weapon(CommandContext& c) {
    if (!c.args.empty()) return c.fail("usage: weapon");
    PlayerWeapons* inv = inventory(c);
    if (!inv) return false;
    // Null when no weapon is in hand. The fields below then fall back to null or 0, so the JSON
    // keeps the same keys either way.
    const WeaponBehavior* w = inv->CurrentWeaponBehaviorComponent.get();
    json j;
    j["index"] = inv->currentWeapon;
    j["name"] = w ? json(w->object().name()) : json(nullptr);
    j["bulletsLeft"] = w ? w->bulletsLeft : 0;
    j["ammo"] = w ? w->ammo : 0;
    j["reloading"] = inv->IronsightsComponent && inv->IronsightsComponent->reloading;
    j["fireMode"] = w ? json(fire_mode(*w)) : json(nullptr);
    j["zoomed"] = inv->FPSPlayerComponent && inv->FPSPlayerComponent->zoomed;
    json owned = json::array();
    // The loop has no count of its own: it ends at the first index that in_range refuses. Slots
    // without a weapon or not yet owned are passed over, so the list can have gaps, such as 0, 2,
    // 5.
    for (int i = 0; inv->in_range(i); ++i)
        if (const WeaponBehavior* o = inv->weapon_at(i); o && o->haveWeapon) owned.push_back(i);
    j["owned"] = owned;
    j["switching"] = inv->switching;
    j["shots"] = w ? w->shots_fired() : 0;
    c.out << j.dump() << '\n';
    return true;
}

// Why the number key for `index` would do nothing this frame, checked in the
// order the inventory checks them.
std::string key_refusal(const PlayerWeapons& inv, int index) {
    if (!inv.in_range(index)) return "no weapon " + std::to_string(index);
    if (mf::time_since_load() <= 2.0) return "too early in the mission";
    if (mf::time_scale() <= 0) return "paused";
    const FPSRigidBodyWalker* wk = inv.FPSWalkerComponent.get();
    if (wk && !wk->grounded && wk->sprintActive) return "sprinting in the air";
    if (inv.switching) return "switching";
    const WeaponBehavior* cur = inv.CurrentWeaponBehaviorComponent.get();
    const FPSPlayer* vitals = inv.FPSPlayerComponent.get();
    // A player below 1 hit point is not held back by a weapon still marked as shooting. With no
    // FPSPlayer the shooting flag alone refuses.
    if (cur && cur->shooting && (!vitals || vitals->hitPoints >= 1)) return "firing";
    if (wk && wk->holdingObject) return "holding an object";
    if (inv.sprintSwitching) return "lowering for a sprint";
    if (index == inv.currentWeapon) return "already in hand";
    return inv.refusal(index, false);
}

bool cmd_select(CommandContext& c) {
    const auto n = c.args.size() == 1 ? mf::console_text::parse_int(c.args[0]) : std::nullopt;
    if (!n) return c.fail("usage: select N (a weapon number)");
    PlayerWeapons* inv = inventory(c);
    if (!inv) return false;
    // An empty string means the key would work. A refusal is printed but returns true, because the
    // command itself ran properly.
    if (const std::string why = key_refusal(*inv, *n); !why.empty()) {
        c.out << "refused: " << why << '\n';
        return true;
    }
    inv->start_select(*n);
    c.console.step_frame();
    c.out << "selecting " << *n << ' ' << inv->weapon_at(*n)->object().name() << '\n';
    return true;
}

// Yaw about +Y from +Z, pitch positive up, as the mouse look keeps them.
// A named object is aimed at through the middle of its collider, or its origin without one.
std::optional<mf::Vec3> object_point(const CommandContext& c, const std::string& name) {
    // The plain name is tried first and the path second, so an object whose name equals the given
    // text wins over one at that path.
    mf::SceneObject* o = c.world.find(name);
    if (!o) o = c.world.find_path(name);
    if (!o) return std::nullopt;
    if (const mf::Collider* col = o->get<mf::Collider>()) return col->bounds().center();
    return o->transform().position();
}

bool cmd_aim(CommandContext& c) {
    // Both forms fill the same three slots. A coordinate that does not parse leaves its slot
    // empty, and so does a wrong argument count, so one test below catches both.
    std::optional<float> xyz[3];
    if (c.args.size() == 3)
        for (int i = 0; i < 3; ++i) xyz[i] = mf::console_text::parse_coordinate(c.args[static_cast<std::size_t>(i)]);
    if (c.args.size() == 1) {
        const std::optional<mf::Vec3> p = object_point(c, c.args[0]);
        if (!p) return c.fail("aim: no object '" + c.args[0] + "'");
        xyz[0] = p->x;
        xyz[1] = p->y;
        xyz[2] = p->z;
    }
    if (!xyz[0] || !xyz[1] || !xyz[2]) return c.fail("usage: aim X Y Z (a world point) or aim OBJECT");
    auto* look = c.world.find_first<SmoothMouseLook>();
    const mf::Camera* cam = mf::main_camera(c.world);
    if (!look || !cam) return c.fail("no player view: the scene has no SmoothMouseLook or main camera");
    const mf::Vec3 d = mf::Vec3{*xyz[0], *xyz[1], *xyz[2]} - cam->object().transform().position();
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    // Only a point on top of the camera has no direction. One straight overhead passes: flat is 0,
    // the yaw comes out as 0 and the pitch as 90 before the clamp.
    if (flat < 1e-4f && std::abs(d.y) < 1e-4f) return c.fail("aim: the point is where the camera is");
    // For an offset of (1, 1, 0) the yaw is atan2(1, 0), or 90 degrees, and with flat at 1 the
    // pitch is 45, kept within the view's own limits.
    look->rotationX = std::atan2(d.x, d.z) * kDegPerRad;
    look->rotationY = std::clamp(std::atan2(d.y, flat) * kDegPerRad, look->minimumY, look->maximumY);
    // Drops the climb that earlier shots added through WeaponKick, which would otherwise remain on
    // top of the new angles.
    look->recoilX = look->recoilY = 0;
    // The next frame turns there at once instead of easing.
    look->playerMovedTime = static_cast<float>(c.world.clock().now);
    c.console.step_frame();
    return true;
}

// Every kind of the effect pool: its copies and how many are out in the world.
bool cmd_pool(CommandContext& c) {
    if (!c.args.empty()) return c.fail("usage: pool");
    const ImpactPool* pool = ImpactPool::instance.get();
    if (!pool) return c.fail("no effect pool: the scene has no ImpactPool");
    json kinds = json::array();
    for (int i = 0; i < pool->kind_count(); ++i) {
        // kind_count bounds the index, and the same index serves active_count, so size and active
        // describe the same kind.
        const MultiDimensionalPool& entry = pool->objRegistry[static_cast<std::size_t>(i)];
        kinds.push_back({{"index", i},
                         {"name", entry.name},
                         {"size", static_cast<int>(entry.pooledObjs.size())},
                         {"active", pool->active_count(i)}});
    }
    c.out << json{{"kinds", kinds}}.dump() << '\n';
    return true;
}

}  // namespace

// Call once the console exists. The explosives' commands are added from here as well, so a caller
// needs no second registration for them.
void register_weapon_commands(mf::Console& console) {
    console.add("weapon", "  the weapon in hand as one line of JSON", cmd_weapon);
    console.add("select", "N  switch to weapon N as its number key does (prints the refusal)", cmd_select);
    console.add("aim", "X Y Z | OBJECT  turn the view at once to look at a world point or a named object", cmd_aim);
    register_blast_commands(console);
    console.add("pool", "  the effect pool's kinds (index, name, size, active) as one line of JSON", cmd_pool);
}

}  // namespace game
