// The runner's head collider.
#include "game/objectives/HeadShoot.hpp"

#include "engine/core/world.hpp"
#include "game/mission/GP_manager.hpp"

namespace game {

void HeadShoot::reflect(mf::TypeBuilder<HeadShoot>& t) {
    t.method("HeadShotf", &HeadShoot::HeadShotf, mf::expose_message);
}

HeadShotVictim* HeadShoot::victim() const {
    for (const auto& c : object().root()->components())
        if (auto* v = dynamic_cast<HeadShotVictim*>(c.get())) return v;
    return nullptr;
}

bool HeadShoot::ApplyDamage(const ShotHit& hit) {
    // A blast is no head shot: it reaches the runner through its blast relays.
    if (hit.isExplosion) return false;
    HeadShotVictim* v = victim();
    if (!v || v->killed()) return false;
    HeadShotf(hit.damage);
    return true;
}

void HeadShoot::HeadShotf(float demange) {
    // A head without a runner, or a runner's corpse, takes no shot and pays no headshot.
    HeadShotVictim* v = victim();
    if (!v || v->killed()) return;
    if (mf::SceneObject* gm_obj = mf::find("GP_Manager"))
        if (GP_manager* gm = gm_obj->get<GP_manager>()) gm->SaveTotalHeadShoot("HeadShot");
    v->ApplyDemange(demange);
}

}  // namespace game
