// LocationDamage: a body part's multiplier, its kill sound and hit area.
#include "game/enemies/LocationDamage.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game {

// Passes a hit on one body part to the NPC's CharacterDamage, which it reaches through
// AIComponent. Only the player's damage is scaled by the part. Hit points are compared before and
// after that call to find the killing hit, which alone leads on to the sound, the slow motion and
// the report of ShotArea.
void LocationDamage::reflect(mf::TypeBuilder<LocationDamage>& t) {
    t.field("AIComponent", &LocationDamage::AIComponent)
        .field("damageMultiplier", &LocationDamage::damageMultiplier)
        .field("damageForce", &LocationDamage::damageForce)
        .field("headShot", &LocationDamage::headShot)
        .field("sloMoKillChance", &LocationDamage::sloMoKillChance)
        .field("sloMoTime", &LocationDamage::sloMoTime)
        .field("ShotArea", &LocationDamage::ShotArea);
}

void LocationDamage::on_enable() {
    Ob_GPmanaer = nullptr;
    if (PlayerPref::is_apply_chang) {
        if (mf::SceneObject* o = mf::find("GP_Manager")) Ob_GPmanaer = o->get<GP_manager>();
    }
    thisRigidBody = object().get<mf::Rigidbody>();
    // Lets the kill sound play again after the part is switched off and on.
    headShotState = false;
}

// A part with no AI set refuses hits as well.
bool LocationDamage::accepts_hits() const {
    const AI* ai = AIComponent.get();
    return ai && ai->enabled();
}

bool LocationDamage::ApplyDamage(const ShotHit& hit) {
    ApplyDamage(hit.damage, hit.attackDir, hit.attackerPos, hit.attacker, hit.isPlayer, hit.isExplosion);
    return true;
}

void LocationDamage::ApplyDamage(float damage, mf::Vec3 attackDir, mf::Vec3 attackerPos,
                                 mf::Handle<mf::SceneObject> attacker, bool isPlayer, bool isExplosion) {
    AI* ai = AIComponent.get();
    CharacterDamage* body = ai ? ai->CharacterDamageComponent.get() : nullptr;
    if (!body) {
        mf::log("<color=red>LocationDamage:</color> NPC body part hit without reference to its main AI script "
                "component, please set reference in inspector.");
        return;
    }
    // Damage from others goes through unscaled, and a kill by them plays no sound here and reports
    // no area.
    if (!isPlayer) {
        body->ApplyDamage(damage, attackDir, attackerPos, attacker, false, isExplosion, thisRigidBody, damageForce);
        return;
    }
    // Must be read before the call below, which can change hitPoints. A shot of 15 on a part with
    // multiplier 2 is passed on as 30.
    const bool was_alive = body->hitPoints > 0;
    body->ApplyDamage(damage * damageMultiplier, attackDir, attackerPos, attacker, true, isExplosion, thisRigidBody,
                      damageForce);
    // Stops for a body that was already dead and for one that survived, so one death is reported
    // by one hit.
    if (!was_alive || body->hitPoints > 0) return;
    // An explosion or an empty headShot skips both the sound and the slow motion, yet the area is
    // still reported below.
    if (!headShot.empty() && !headShotState && !isExplosion) {
        // Until the impact pool's sound objects exist the NPC's own voice plays it.
        if (PlayerPref::IsSoundOn) {
            if (mf::AudioSource* v = ai->vocalFx.get()) v->play_one_shot(headShot, 0.6f);
        }
        // The second test matters when the chance is 0, since a roll of exactly 0 would pass the
        // first. At a chance of 0.25, a roll of 0.2 starts slow motion.
        if (mf::game_rng().value01() <= sloMoKillChance && sloMoKillChance > 0) {
            mf::SceneObject* player = ai->playerObj.get();
            // The routine is started on the player's component, not on this part.
            if (FPSPlayer* p = player ? player->get<FPSPlayer>() : nullptr)
                mf::start(*p, "ActivateBulletTime", p->ActivateBulletTime(sloMoTime));
        }
        headShotState = true;
    }
    if (GP_manager* gm = Ob_GPmanaer.get()) gm->SaveTotalHeadShoot(ShotArea);
}

}  // namespace game
