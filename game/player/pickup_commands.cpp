// Console commands for the use action: what the player is looking at and the
// pickups in the level (`pickups`), and one tap of the pick-up button (`use`).
#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/console/command_text.hpp"
#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/enemies/AI.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/InputControl.hpp"
#include "game/player/Pickups.hpp"
#include "game/player/register.hpp"
#include "game/weapons/ImpactPool.hpp"
#include "game/weapons/WeaponBehavior.hpp"

namespace game {

namespace {

using mf::CommandContext;
using nlohmann::json;

// A tap is tested two frames after the button's 0.07 s pulse; a second is plenty.
constexpr int kMaxUseFrames = 60;

json vec3(mf::Vec3 v) { return json::array({v.x, v.y, v.z}); }

// Gives JSON null for a missing object, so the key stays in the output.
json object_name(const mf::SceneObject* o) { return o ? json(o->name()) : json(nullptr); }

// An arrow is stuck while it hangs under what it hit, loose once it falls free.
const char* arrow_state(const mf::SceneObject& o) {
    // The pool's own object does not count as something hit: an arrow parented to it, or to
    // nothing, is loose, while one parented to an enemy or a wall is stuck. Without a pool, having
    // any parent means stuck.
    const ImpactPool* pool = ImpactPool::instance.get();
    const mf::SceneObject* parent = o.parent();
    return parent && !(pool && parent == &pool->object()) ? "stuck" : "loose";
}

// Collects the rows for all five pickup kinds in one shape. Set `from` before the first add, since
// each distance is worked out as its row is added; left alone, it measures from the world origin.
struct Listing {
    json list = json::array();
    mf::Vec3 from{0.f};

    // weaponNumber and amount come in as json so that kinds without a value can pass nullptr and
    // print null.
    void add(const mf::Component& c, const char* kind, const char* state, bool removeOnUse, json weaponNumber,
             json amount) {
        const mf::Vec3 at = c.object().transform().position();
        list.push_back({{"name", c.object().name()},
                        {"kind", kind},
                        {"state", state},
                        {"removeOnUse", removeOnUse},
                        {"weaponNumber", std::move(weaponNumber)},
                        {"amount", std::move(amount)},
                        {"position", vec3(at)},
                        {"distance", mf::distance(at, from)}});
    }
};

bool cmd_pickups(CommandContext& c) {
    if (!c.args.empty()) return c.fail("usage: pickups");
    mf::SceneObject* player = c.world.find("FPS Player");
    // Without a player or its FPSPlayer the pickups are still listed; only looking and reticle
    // turn null.
    const FPSPlayer* vitals = player ? player->get<FPSPlayer>() : nullptr;
    Listing l;
    if (player) l.from = player->transform().position();
    for (const HealthPickup* p : c.world.find_all<HealthPickup>())
        l.add(*p, "health", "ready", p->removeOnUse, nullptr, p->healthToAdd);
    for (const AmmoPickup* p : c.world.find_all<AmmoPickup>()) {
        // A nonzero objectPoolIndex is what marks an ammo pickup as an arrow, and only arrows get
        // the stuck or loose state.
        const bool arrow = p->objectPoolIndex != 0;
        l.add(*p, arrow ? "arrow" : "ammo", arrow ? arrow_state(p->object()) : "ready", p->removeOnUse,
              p->weaponNumber, p->ammoToAdd);
    }
    for (const WeaponPickup* p : c.world.find_all<WeaponPickup>()) {
        // For a weapon the amount is the clip size of the gun it stands for, or null when no such
        // gun is found.
        const WeaponBehavior* g = p->weapon();
        l.add(*p, "weapon", p->timed() ? "timed" : "ready", p->removeOnUse, p->weaponNumber,
              g ? json(g->bulletsPerClip) : json(nullptr));
    }
    for (const FoodPickup* p : c.world.find_all<FoodPickup>())
        l.add(*p, "food", "ready", p->removeOnUse, nullptr, p->hungerToRemove);
    for (const DrinkPickup* p : c.world.find_all<DrinkPickup>())
        l.add(*p, "drink", "ready", p->removeOnUse, nullptr, p->thirstToRemove);
    json j;
    // A pickup is named by its root, whichever of its parts the ray is on.
    mf::SceneObject* looking = vitals ? vitals->looking_at() : nullptr;
    // Climbs from the object hit to the nearest one holding a pickup component. If no ancestor has
    // one, the object hit keeps its own name, so a door or an NPC is reported too.
    if (looking)
        for (mf::SceneObject* o = looking; o; o = o->parent())
            if (o->get<HealthPickup>() || o->get<AmmoPickup>() || o->get<WeaponPickup>() || o->get<FoodPickup>() ||
                o->get<DrinkPickup>()) {
                looking = o;
                break;
            }
    j["looking"] = object_name(looking);
    j["reticle"] = vitals ? json(vitals->reticle_name()) : json(nullptr);
    j["pickups"] = std::move(l.list);
    c.out << mf::console_text::tidy_floats(j).dump() << '\n';
    return true;
}

bool cmd_use(CommandContext& c) {
    if (!c.args.empty()) return c.fail("usage: use");
    mf::SceneObject* player = c.world.find("FPS Player");
    FPSPlayer* vitals = player ? player->get<FPSPlayer>() : nullptr;
    InputControl* in = player ? player->get<InputControl>() : nullptr;
    // Both parts are needed: InputControl takes the press, and FPSPlayer counts the uses that tell
    // when it was tested.
    if (!vitals || !in) return c.fail("no player: the scene has no \"FPS Player\" with FPSPlayer and InputControl");
    // The count rises when a tap reaches a usable object, commands an NPC or sends the allies to a
    // floor point, so a change in it is the sign that the tap did something.
    const int before = vitals->use_report().uses;
    // As the on-screen button does; its lockout may still refuse a second press.
    in->pickup();
    // Stops on the frame the count changes: if it was 4 and becomes 5 on the third frame, three
    // frames are run. A tap that is refused or hits nothing of use runs all 60.
    for (int i = 0; i < kMaxUseFrames && vitals->use_report().uses == before; ++i) c.console.step_frame();
    const FPSPlayer::UseReport& r = vitals->use_report();
    // The report keeps the last use until the next one, so without this check a tap that did
    // nothing would print the result of an earlier one.
    const bool used = r.uses != before;
    json j;
    // The name is text stored before the messages went out, so it can be printed even if the
    // pickup was destroyed by being taken. It is empty for a move order, which prints null.
    j["target"] = used && !r.targetName.empty() ? json(r.targetName) : json(nullptr);
    j["sent"] = used && r.sent;
    j["receivers"] = used ? json(r.receivers) : json::array();
    // The report holds a plain Component handle; the cast gives null both for an empty handle and
    // for anything that is not an AI.
    const AI* ai = used ? dynamic_cast<const AI*>(r.npc.get()) : nullptr;
    j["npc"] = ai ? json{{"name", ai->object().name()}, {"followPlayer", ai->followPlayer}} : json(nullptr);
    j["moveTo"] = used && r.moved ? vec3(r.moveTo) : json(nullptr);
    c.out << mf::console_text::tidy_floats(j).dump() << '\n';
    // A tap that did nothing still succeeds as a command; scripts must read the nulls and the
    // empty receivers list to notice it.
    return true;
}

}  // namespace

void register_pickup_commands(mf::Console& console) {
    console.add("pickups", "  what the use ray is on, the reticle, and every pickup as one line of JSON", cmd_pickups);
    console.add("use", "  tap the pick-up button and run frames until the tap is tested; prints what it did",
                cmd_use);
}

}  // namespace game
