// The bomber: a warning at 30 m, the blast at 3 m or at the first hit.
#include "game/enemies/Suicide.hpp"

#include "engine/animation/animator.hpp"
#include "engine/core/world.hpp"
#include "game/mission/GP_manager.hpp"

namespace game {

void Suicide::reflect(mf::TypeBuilder<Suicide>& t) {
    t.field("Target", &Suicide::Target)
        .field("behavior", &Suicide::behavior)
        .field("is_suiciderNearbyShow", &Suicide::is_suiciderNearbyShow)
        .field("isDead", &Suicide::isDead)
        .field("playerDistance", &Suicide::playerDistance);
    t.method("Attack", &Suicide::Attack, mf::expose_message);
}

void Suicide::on_enable() { live_.push_back(this); }

void Suicide::on_disable() { std::erase(live_, this); }

void Suicide::on_first_frame() {
    specials::take_or_find(Target, "FPS Player", object(), "Target");
    anim = mf::Handle<mf::Animator>(object().in_children<mf::Animator>());
}

void Suicide::on_frame() {
    if (isDead) return;
    const mf::SceneObject* target = Target.get();
    if (!target) return;
    playerDistance = mf::distance(object().transform().position(), target->transform().position());
    if (playerDistance <= 30) {
        if (mf::Animator* a = anim.get()) a->set_layer_weight(1, 0.3f);
        if (!is_suiciderNearbyShow) {
            is_suiciderNearbyShow = true;
            // The consumables' notice panel; a scene without it shows nothing.
            if (mf::SceneObject* gm = mf::find("GP_Manager")) mf::send(*gm, "ExtraTextShow_in");
        }
    }
    if (playerDistance <= 3) {
        Attack();
        object().set_active(false);
    }
}

void Suicide::Attack() {
    // Gone off already: a shotgun's eight pellets, or a hit after the blast, change nothing.
    if (isDead) return;
    GP_manager* gm = specials::mission_manager();
    if (!gm) return;
    gm->Timeover(object().transform().position());
    isDead = true;
    ++detonations_;
}

bool Suicide::ApplyDamage(const ShotHit&) {
    if (isDead) return false;
    Attack();
    return true;
}

std::optional<float> Suicide::special_distance() const { return specials::distance(object(), Target.get()); }

}  // namespace game
