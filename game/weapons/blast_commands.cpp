// Console commands for the explosives: every barrel, mine, breakable and live
// grenade, the last explosions with what each did to every collider it
// reached, a hit on a named object as a weapon would deal it, and a pooled
// arrow or grenade launched from the camera.
#include "game/weapons/blast_commands.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/console/command_text.hpp"
#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/weapons/ArrowObject.hpp"
#include "game/weapons/BreakableObject.hpp"
#include "game/weapons/ExplosiveObject.hpp"
#include "game/weapons/GrenadeObject.hpp"
#include "game/weapons/ImpactPool.hpp"
#include "game/weapons/MineExplosion.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "game/weapons/blast_damage.hpp"

namespace game {

namespace {

using mf::CommandContext;
using nlohmann::json;

// The arrow's speed at a full draw, m/s.
constexpr float kArrowFullSpeed = 40;

json vec(mf::Vec3 v) { return json::array({v.x, v.y, v.z}); }

// All three listings build their rows here, so every kind prints the same keys. Hit points and
// fuse arrive as json rather than numbers so that a caller can pass null for what a kind does not
// have, as the mines do for both.
json row(const mf::SceneObject& o, const char* kind, json hit_points, const char* state, json fuse) {
    return {{"name", o.name()},
            {"kind", kind},
            {"hitPoints", std::move(hit_points)},
            {"state", state},
            {"position", vec(o.transform().position())},
            {"fuseLeft", std::move(fuse)}};
}

// Three passes fill one list: barrels and grenades, then mines, then breakables. An object that
// carries components from two passes gets a row from each.
bool cmd_explosives(CommandContext& c) {
    if (!c.args.empty()) return c.fail("usage: explosives");
    json list = json::array();
    for (ExplosiveObject* e : c.world.find_all<ExplosiveObject>()) {
        const mf::SceneObject& o = e->object();
        if (e->pooled() && !o.active_in_hierarchy()) continue;  // a grenade waiting in the pool
        json fuse = nullptr;
        // The fuse stays null for a barrel and for a grenade that has already gone off. A
        // remainder below zero prints as 0, so -0.02 does not show up as a negative time.
        if (const GrenadeObject* g = o.get<GrenadeObject>(); g && !e->detonated)
            fuse = std::max(0.f, g->fuse_left());
        list.push_back(row(o, e->pooled() ? "grenade" : "barrel", e->hitPoints, e->state(), fuse));
    }
    // Components flagged isRadiusCollider get no row. Mines have neither hit points nor a fuse to
    // report here.
    for (MineExplosion* m : c.world.find_all<MineExplosion>())
        if (!m->isRadiusCollider) list.push_back(row(m->object(), "mine", nullptr, m->state(), nullptr));
    for (BreakableObject* b : c.world.find_all<BreakableObject>())
        list.push_back(row(b->object(), "breakable", b->hitPoints, b->broken ? "broken" : "intact", nullptr));
    c.out << json{{"explosives", list}}.dump() << '\n';
    return true;
}

// Knows two reasons only: anything that is not sight comes out as "falloff", none included. The
// caller has to turn none into null before asking.
const char* skip_name(BlastSkip s) { return s == BlastSkip::sight ? "sight" : "falloff"; }

bool cmd_blasts(CommandContext& c) {
    int n = 5;
    if (c.args.size() > 1) return c.fail("usage: blasts [N]");
    if (c.args.size() == 1) {
        // Text that is no integer and counts below 1 are refused alike, so the loop below can rely
        // on n being at least 1.
        const auto v = mf::console_text::parse_int(c.args[0]);
        if (!v || *v < 1) return c.fail("blasts: N is a count of 1 or more");
        n = *v;
    }
    const BlastLog& log = blast_log();
    json list = json::array();
    // Oldest first, so the last line of the list is the last explosion.
    for (int i = std::min(n, log.size()) - 1; i >= 0; --i) {
        // Not checked for null because the loop start is capped by log.size(). With N = 5 and 3
        // records kept, i runs 2, 1, 0, and recent(2) is the oldest; an empty log starts at -1 and
        // prints an empty list.
        const BlastRecord* r = log.recent(i);
        json hits = json::array();
        // Stop at hit_count, not at the array's size: begin() reuses a slot without clearing its
        // hits, so entries past the count can belong to an earlier explosion.
        for (int k = 0; k < r->hit_count; ++k) {
            const BlastHit& h = r->hits[static_cast<std::size_t>(k)];
            // data() hands json a zero-terminated string. The std::array itself would be written
            // as 48 separate character codes.
            hits.push_back({{"object", h.object.data()},
                            {"layer", h.layer},
                            {"damage", h.damage},
                            {"skipped", h.skipped == BlastSkip::none ? json(nullptr) : json(skip_name(h.skipped))},
                            {"pushed", h.pushed}});
        }
        list.push_back({{"source", r->source.data()},
                        {"kind", r->kind},
                        {"time", r->time},
                        {"position", vec(r->position)},
                        {"hits", hits},
                        {"dropped", r->dropped}});
    }
    c.out << json{{"blasts", list}}.dump() << '\n';
    return true;
}

// A match by plain name wins over a match by path. Null when neither finds anything, so callers
// must check.
mf::SceneObject* named(CommandContext& c, const std::string& name) {
    mf::SceneObject* o = c.world.find(name);
    if (!o) o = c.world.find_path(name);
    return o;
}

// The weapon in hand if the inventory has one, otherwise the first weapon found in the scene, so
// the commands also work with nothing equipped. Null only when both searches come up empty.
WeaponBehavior* any_weapon(CommandContext& c) {
    PlayerWeapons* inv = c.world.find_first<PlayerWeapons>();
    WeaponBehavior* w = inv ? inv->CurrentWeaponBehaviorComponent.get() : nullptr;
    if (!w) w = c.world.find_first<WeaponBehavior>();
    return w;
}

// The first component found answers, in this order: an object that is both explosive and breakable
// reports the explosive's points. Null for an object with none of the three, such as a plain mine.
json hit_points_of(const mf::SceneObject& o) {
    if (const auto* e = o.get<ExplosiveObject>()) return e->hitPoints;
    if (const auto* b = o.get<BreakableObject>()) return b->hitPoints;
    if (const auto* d = o.get<CharacterDamage>()) return d->hitPoints;
    return nullptr;
}

bool cmd_hit(CommandContext& c) {
    // A wrong argument count and an unreadable number both leave amount empty, so one usage
    // message covers both cases.
    const auto amount = c.args.size() == 2 ? mf::console_text::parse_float(c.args[1]) : std::nullopt;
    if (!amount) return c.fail("usage: hit OBJECT N (N damage as a weapon hit)");
    mf::SceneObject* target = named(c, c.args[0]);
    if (!target) return c.fail("hit: no object '" + c.args[0] + "'");
    WeaponBehavior* w = any_weapon(c);
    if (!w) return c.fail("hit: the scene has no weapon to hit with");
    w->hit_as_shot(*target, *amount);
    // Read after the hit, so the number printed already includes whatever the hit took off.
    c.out << json{{"object", target->name()}, {"hitPoints", hit_points_of(*target)}}.dump() << '\n';
    return true;
}

// The index into objRegistry is the kind number that launch_pooled expects; -1 means no entry has
// that name.
int pool_kind_named(const ImpactPool& pool, std::string_view name) {
    for (int i = 0; i < pool.kind_count(); ++i)
        if (pool.objRegistry[static_cast<std::size_t>(i)].name == name) return i;
    return -1;
}

// Every refusal comes before launch_pooled, so a command that fails has launched nothing.
bool cmd_launch(CommandContext& c) {
    if (c.args.empty() || c.args.size() > 2 || (c.args[0] != "arrow" && c.args[0] != "grenade"))
        return c.fail("usage: launch arrow|grenade [HOLD] (HOLD 0..1, default 1)");
    float hold = 1;
    if (c.args.size() == 2) {
        const auto h = mf::console_text::parse_float(c.args[1]);
        if (!h || *h < 0 || *h > 1) return c.fail("launch: HOLD is a number from 0 to 1");
        hold = *h;
    }
    ImpactPool* pool = ImpactPool::instance.get();
    if (!pool) return c.fail("launch: the scene has no effect pool");
    const int kind = pool_kind_named(*pool, c.args[0]);
    if (kind < 0) return c.fail("launch: the effect pool has no kind '" + c.args[0] + "'");
    WeaponBehavior* w = any_weapon(c);
    if (!w) return c.fail("launch: the scene has no weapon to launch from");
    float force = 0;
    // Only a grenade gets a force here; an arrow goes out with 0 and is pushed further down.
    if (c.args[0] == "grenade") {
        // The grenade weapon's own throw, as if held for HOLD of its full time.
        const WeaponBehavior* g = nullptr;
        for (WeaponBehavior* b : c.world.find_all<WeaponBehavior>())
            if (b->IsGarnade) g = b;
        // With projectileForce 10, minimumProjForce 2 and HOLD 0.5 the force is 10 * 0.5 + 2 = 7,
        // and HOLD 0 still throws with 2. A thrower without pullProjectileForce uses its full
        // force whatever HOLD says. If no weapon is flagged IsGarnade, the launching weapon's own
        // numbers serve.
        const WeaponBehavior& thrower = g ? *g : *w;
        force = thrower.pullProjectileForce ? thrower.projectileForce * hold + thrower.minimumProjForce
                                            : thrower.projectileForce;
    }
    mf::SceneObject* obj = w->launch_pooled(kind, hold, force);
    if (!obj) {
        // Reported as a result with a null name, not as a failed command: the arguments were good,
        // but no copy came back.
        c.out << json{{"launched", nullptr}, {"reason", "the copy cannot fly (see the log)"}}.dump() << '\n';
        return true;
    }
    // An impulse divided by the mass is the change in speed, so multiplying by the mass makes the
    // speed the same for light and heavy arrows. At HOLD 0.5 a body of mass 0.5 gets 0.5 * 40 *
    // 0.5 = 10, which is 20 m/s along a direction of length 1.
    if (c.args[0] == "arrow")
        if (mf::Rigidbody* body = obj->get<mf::Rigidbody>())
            body->add_force(w->direction * (body->effective_mass() * kArrowFullSpeed * hold), mf::ForceMode::impulse);
    json fuse = nullptr;
    if (const GrenadeObject* g = obj->get<GrenadeObject>()) fuse = g->fuseTimeAmt;
    c.out << json{{"launched", obj->name()}, {"kind", kind}, {"position", vec(obj->transform().position())},
                  {"fuse", fuse}}
                 .dump()
          << '\n';
    return true;
}

}  // namespace

// The handlers sit in the unnamed namespace, so this function is how the rest of the program
// reaches them. A new command needs its add() call here.
void register_blast_commands(mf::Console& console) {
    console.add("explosives",
                "  every barrel, mine, breakable and live grenade (name, kind, hitPoints, state, position, fuseLeft)",
                cmd_explosives);
    console.add("blasts", "[N]  the last N explosions (default 5) and what each did to every collider it reached",
                cmd_blasts);
    console.add("hit", "OBJECT N  N damage to a named object as a weapon hit; prints its hitPoints", cmd_hit);
    console.add("launch", "arrow|grenade [HOLD]  launch a pooled arrow or grenade from the camera, held HOLD (0..1)",
                cmd_launch);
}

}  // namespace game
