// EnemyDeath: the death model's fall.
#include "game/enemies/EnemyDeath.hpp"

#include "engine/animation/animator.hpp"
#include "engine/core/object.hpp"
#include "engine/core/reflect.hpp"
#include "engine/math/rng.hpp"

namespace game {

// Starts one of two fall clips on the Animator found in the model's children, and switches that
// Animator off on message so the body keeps its pose.
void EnemyDeath::reflect(mf::TypeBuilder<EnemyDeath>& t) {
    t.field("anim", &EnemyDeath::anim);
    t.method("stopanimation", &EnemyDeath::stopanimation, mf::expose_message | mf::expose_widget);
}

void EnemyDeath::on_first_frame() {
    anim = object().in_children<mf::Animator>(true);
    // An odd roll such as 7 falls forward, an even one such as 0 backwards.
    if (mf::Animator* a = anim.get()) a->play(mf::game_rng().range(0, 1000) % 2 == 1 ? "Die forward" : "Die backwards");
}

void EnemyDeath::stopanimation() {
    if (mf::Animator* a = anim.get()) a->set_enabled(false);
}

}  // namespace game
