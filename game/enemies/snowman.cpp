// The snowman: seen and near, it rises; unseen and far, it sinks; a sled bursts it.
#include "game/enemies/snowman.hpp"

#include <algorithm>

#include "engine/animation/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace game {

// Runs an actor with two states, hidden and idle, from two facts measured each frame: whether one
// of its meshes is visible and how far away the target is. on_first_frame finds the target,
// animator and renderers that later frames rely on. While it is up, touching a collider object
// named colSuspension replaces it with exploderObj and destroys it; exploded_ lets that happen
// only once.
void snowman::reflect(mf::TypeBuilder<snowman>& t) {
    t.field("targetObj", &snowman::targetObj)
        .field("seeDistance", &snowman::seeDistance)
        .field("exploderObj", &snowman::exploderObj)
        .field("behaviour", &snowman::behaviour)
        .field("n", &snowman::n)
        .field("isVisible", &snowman::isVisible);
    t.method("faceTarget", &snowman::faceTarget, mf::expose_message)
        .method("explode", &snowman::explode, mf::expose_message);
}

void snowman::on_first_frame() {
    specials::take_or_find(targetObj, "FPS Player", object(), "targetObj");
    // May stay empty; each use checks it, so the state still changes without an animation.
    anim = mf::Handle<mf::Animator>(object().in_children<mf::Animator>());
    // Passing true collects inactive children as well, so a mesh switched on later still counts in
    // seen().
    for (mf::MeshRenderer* r : object().all_in_children<mf::MeshRenderer>(true)) renderers_.emplace_back(r);
}

// One visible mesh is enough, and renderers that no longer exist are skipped.
bool snowman::seen() const {
    for (const auto& h : renderers_)
        if (const mf::MeshRenderer* r = h.get(); r && r->is_visible()) return true;
    return false;
}

void snowman::on_frame() {
    isVisible = seen();
    const mf::SceneObject* target = targetObj.get();
    // Without a target, n and behaviour keep their last values; only isVisible is refreshed.
    if (!target) return;
    n = mf::distance(object().transform().position(), target->transform().position());
    faceTarget();
    if (behaviour == "hidden") {
        // Mixed cases keep the current state. With seeDistance 10, being seen at 8 makes it rise;
        // at 12 it stays up while seen and sinks only once it is also out of view.
        if (isVisible && n <= seeDistance) {
            behaviour = "idle";
            if (mf::Animator* a = anim.get()) a->set_bool("hidden", false);
        }
    } else if (behaviour == "idle") {
        if (!isVisible && n > seeDistance) {
            behaviour = "hidden";
            if (mf::Animator* a = anim.get()) a->set_bool("hidden", true);
        }
    }
}

// Eased toward the target, yaw only, so it never tips over.
void snowman::faceTarget() {
    const mf::SceneObject* target = targetObj.get();
    if (!target) return;
    mf::Transform& me = object().transform();
    mf::Vec3 to = target->transform().position() - me.position();
    to.y = 0;
    // A target straight above or below leaves no horizontal direction to normalize.
    if (mf::length(to) < 1e-4f) return;
    const mf::Quat look = mf::quat_look_rotation(mf::normalized(to));
    // A frame of 0.02 s covers a tenth of the remaining turn. The cap at 1 keeps a frame longer
    // than 0.2 s from overshooting.
    const mf::Quat eased = mf::quat_slerp(me.rotation(), look, std::min(1.f, 5.f * mf::dt()));
    me.set_rotation(mf::quat_from_euler({0.f, mf::euler_from_quat(eased).y, 0.f}));
}

void snowman::on_trigger_enter(mf::Collider& other) {
    if (exploded_ || behaviour == "hidden" || other.object().name() != "colSuspension") return;
    explode(other.object().transform().position());
}

void snowman::explode(mf::Vec3 /*colPos*/) {
    if (exploded_) return;
    // Set before the object is switched off, so a further trigger or message returns at the check
    // above.
    exploded_ = true;
    mf::Transform& me = object().transform();
    // Position and rotation are copied first so the replacement stands exactly where the snowman
    // stood.
    const mf::Vec3 at = me.position();
    const mf::Quat rot = me.rotation();
    object().set_active(false);
    // With no exploderObj set, the snowman simply disappears.
    if (exploderObj) mf::world().instantiate(exploderObj, at, rot);
    mf::destroy(&object());
}

std::optional<float> snowman::special_distance() const { return specials::distance(object(), targetObj.get()); }

}  // namespace game
