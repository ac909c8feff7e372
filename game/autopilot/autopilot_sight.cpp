// Autopilot: what it sees. Enemies come from the registry of living NPCs but
// count as seen only with a clear line from the eye to the head or the chest,
// inside the view cone or near enough to be heard; each is checked every few
// frames and remembered where it was last seen.
#include <algorithm>
#include <cmath>

#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/physics/physics_world.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/AI_For_Zombie.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/enemies/LocationDamage.hpp"
#include "game/enemies/NPCAttack.hpp"
#include "game/enemies/NPCRegistry.hpp"
#include "game/enemies/Suicide.hpp"
#include "game/enemies/sight.hpp"
#include "game/objectives/HeadShoot.hpp"
#include "game/player/SmoothMouseLook.hpp"

namespace game {

namespace {

// Sight checks per frame: a crowd is looked over in a few frames, not all at once.
constexpr int kChecksPerFrame = 4;
// A sighting older than this no longer counts as in view.
constexpr double kVisibleFor = 0.25;
// What blocks sight: everything solid except the player's own colliders and weapon.
const mf::LayerMask kSightMask{~((1u << mf::layer::no_cast) | (1u << mf::layer::player) |
                                 (1u << mf::layer::player_lean) | (1u << mf::layer::weapon) |
                                 (1u << mf::layer::weapon_scoped) | (1u << mf::layer::overlay))};

bool hostile(const AI& ai) { return NPCRegistry::targets_faction(1, ai.factionNum); }

bool alive(const AI& ai) {
    const CharacterDamage* d = ai.CharacterDamageComponent.get();
    return ai.object().active_in_hierarchy() && (!d || d->hitPoints > 0);
}

bool alive(const AI_For_Zombie& r) { return r.object().active_in_hierarchy() && !r.killed(); }

// An NPC by its registry entry, a runner by its own flag.
template <class Seen>
bool still_there(const Seen& s) {
    if (const AI* ai = s.ai.get()) return alive(*ai);
    if (const AI_For_Zombie* r = s.runner.get()) return alive(*r);
    return false;
}

// A runner's head carries the head-shot part.
mf::Handle<mf::SceneObject> head_of(AI_For_Zombie& r) {
    if (HeadShoot* h = r.object().in_children<HeadShoot>()) return h->object().handle();
    return {};
}

// The body part a head shot lands on; empty for NPCs without one.
mf::Handle<mf::SceneObject> head_of(AI& ai) {
    for (LocationDamage* part : ai.object().all_in_children<LocationDamage>())
        if (part->ShotArea == "HeadShot") return part->object().handle();
    return {};
}

mf::Vec3 head_centre(const mf::SceneObject& head) {
    if (const auto* c = head.get<mf::Collider>()) return head.transform().transform_point(c->center);
    return head.transform().position();
}

}  // namespace

mf::Vec3 Autopilot::eye() const {
    const mf::SceneObject* cam = cameraObj.get();
    return cam ? cam->transform().position() : object().transform().position();
}

mf::Vec3 Autopilot::feet() const { return object().transform().position(); }

mf::Vec3 Autopilot::camera_forward() const {
    const mf::SceneObject* cam = cameraObj.get();
    return cam ? cam->transform().forward() : object().transform().forward();
}

mf::Vec3 Autopilot::view_forward() const {
    const SmoothMouseLook* l = look.get();
    if (!l) return camera_forward();
    mf::Quat q = l->originalRotation * l->xQuaternion * l->yQuaternion;
    if (const mf::SceneObject* parent = l->object().parent()) q = parent->transform().rotation() * q;
    return mf::rotate(q, {0.f, 0.f, 1.f});
}

bool Autopilot::line_of_sight(mf::Vec3 from, mf::Vec3 to, const mf::SceneObject* owner) const {
    const mf::Vec3 d = to - from;
    const float len = mf::length(d);
    if (len < 1e-3f) return true;
    mf::RaycastHit hit;
    if (!mf::physics().ray_cast(from, d, len, hit, {.mask = kSightMask, .triggers = mf::TriggerMode::exclude}))
        return true;
    return (owner && in_hierarchy(hit.object.get(), owner)) || hit.distance > len - 0.3f;
}

void Autopilot::look_around() {
    const NPCRegistry* reg = registry.get();
    const double now = mf::now();
    if (reg) {
        for (const mf::Handle<AI>& h : reg->Npcs) {
            AI* ai = h.get();
            if (!ai || !hostile(*ai) || !alive(*ai)) continue;
            const bool known = std::any_of(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.ai == h; });
            if (known) continue;
            Seen s;
            s.ai = h;
            s.body = ai->object().handle();
            s.eyeHeight = ai->eyeHeight;
            s.head = head_of(*ai);
            const NPCAttack* attack = ai->NPCAttackComponent.get();
            s.melee = !attack || attack->isMeleeAttack;
            seen_.push_back(s);
        }
    }
    // Runners are enemies too, though no registry holds them; bombers never are.
    for (AI_For_Zombie* r : AI_For_Zombie::live()) {
        if (!alive(*r)) continue;
        const mf::Handle<AI_For_Zombie> h(r);
        if (std::any_of(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.runner == h; })) continue;
        Seen s;
        s.runner = h;
        s.body = r->object().handle();
        s.head = head_of(*r);
        s.melee = true;
        seen_.push_back(s);
    }
    std::erase_if(seen_, [](const Seen& s) { return !still_there(s); });
    if (seen_.empty()) return;

    const mf::Vec3 from = eye();
    const mf::Vec3 fwd = view_forward();
    const int n = static_cast<int>(seen_.size());
    for (int k = 0; k < std::min(n, kChecksPerFrame); ++k) {
        Seen& s = seen_[static_cast<std::size_t>(sight_cursor_++ % n)];
        const mf::SceneObject& body = *s.body.get();
        const mf::Vec3 base = body.transform().position();
        const mf::SceneObject* head = s.head.get();
        const mf::Vec3 top = head ? head_centre(*head) : base + mf::Vec3(0.f, s.eyeHeight, 0.f);
        const float dist = mf::distance(from, top);
        if (dist > sightRange) continue;
        const bool in_cone = mf::angle_deg(fwd, top - from) <= viewCone * 0.5f;
        if (!in_cone && dist > hearRange) continue;
        const mf::Vec3 chest = mf::lerp(base, top, 0.7f);
        mf::Vec3 aim = top;
        bool clear = line_of_sight(from, top, &body);
        if (!clear && line_of_sight(from, chest, &body)) {
            clear = true;
            aim = chest;
        }
        if (!clear) continue;
        s.aim = aim;
        s.feet = base;
        s.lastSeen = now;
    }
    for (Seen& s : seen_) s.visible = now - s.lastSeen <= kVisibleFor;
    // Between checks the aim follows the body part it was taken on.
    for (Seen& s : seen_) {
        if (!s.visible) continue;
        const mf::Vec3 base = s.body->transform().position();
        s.aim += base - s.feet;
        s.feet = base;
    }
}

// The nearest enemy in view; the one already fought keeps its place unless
// another is much closer.
Autopilot::Seen* Autopilot::pick_target() {
    const mf::Vec3 me = feet();
    Seen* best = nullptr;
    float best_d = 1e9f;
    for (Seen& s : seen_) {
        if (!s.visible) continue;
        float d = mf::distance(s.feet, me);
        if (s.body == target_) d *= 0.6f;
        if (d < best_d) {
            best_d = d;
            best = &s;
        }
    }
    return best;
}

bool Autopilot::bomber_in_line(float distance) const {
    mf::RaycastHit hit;
    if (!mf::physics().ray_cast(eye(), camera_forward(), distance + 2.f, hit,
                                {.mask = kSightMask, .triggers = mf::TriggerMode::exclude}))
        return false;
    const mf::SceneObject* o = hit.object.get();
    return o && o->layer() == mf::layer::bomber;
}

bool Autopilot::bomber_near(float within, mf::Vec3& at) const {
    const mf::Vec3 me = feet();
    bool found = false;
    for (const Suicide* b : Suicide::live()) {
        if (b->isDead || !b->object().active_in_hierarchy()) continue;
        const mf::Vec3 p = b->object().transform().position();
        const float d = mf::distance(p, me);
        if (d < within) {
            within = d;
            at = p;
            found = true;
        }
    }
    return found;
}

int Autopilot::group_near(mf::Vec3 centre, float radius) const {
    int n = 0;
    for (const Seen& s : seen_)
        if (s.visible && mf::distance(s.feet, centre) <= radius) ++n;
    return n;
}

}  // namespace game
