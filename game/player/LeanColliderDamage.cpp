#include "game/player/LeanColliderDamage.hpp"

#include "game/player/FPSPlayer.hpp"

namespace game {

void LeanColliderDamage::reflect(mf::TypeBuilder<LeanColliderDamage>& t) {
    t.field("FPSPlayerComponent", &LeanColliderDamage::FPSPlayerComponent)
        .method("ApplyDamage", &LeanColliderDamage::ApplyDamage, mf::expose_message);
}

void LeanColliderDamage::on_first_frame() {}

void LeanColliderDamage::ApplyDamage(float damage) {
    if (FPSPlayer* p = FPSPlayerComponent.get()) p->ApplyDamage(damage, {}, false);
}

}  // namespace game
