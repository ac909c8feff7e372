// The runner spawner: points in turn, a random template, a fixed period.
#include "game/enemies/ZombieInstantiate.hpp"

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "game/enemies/AI_For_Zombie.hpp"
#include "game/enemies/SpecialActor.hpp"

namespace game {

// Makes runners on a repeating timer. on_first_frame settles the target and the period, then
// schedules inszombie by name, so the name given to the scheduler has to match the one exposed
// here. Each call moves temp on to the next point, draws a template at random and passes Target to
// the new runner.
void ZombieInstantiate::reflect(mf::TypeBuilder<ZombieInstantiate>& t) {
    t.field("Point", &ZombieInstantiate::Point)
        .field("Zombie", &ZombieInstantiate::Zombie)
        .field("Target", &ZombieInstantiate::Target)
        .field("timeinstantiate", &ZombieInstantiate::timeinstantiate)
        .field("temp", &ZombieInstantiate::temp);
    t.method("inszombie", &ZombieInstantiate::inszombie, mf::expose_timed | mf::expose_message);
}

void ZombieInstantiate::on_first_frame() {
    temp = 0;
    specials::take_or_find(Target, "FPS Player", object(), "Target");
    // A period of zero or less would spawn every frame: keep the default.
    if (!(timeinstantiate > 0)) {
        // The negated test above also catches NaN, which a plain "<= 0" would let through.
        mf::log_game_once(object().path() + ".timeinstantiate",
                          object().path() + ": ZombieInstantiate.timeinstantiate must be above 0; 3 s is used");
        timeinstantiate = 3.0f;
    }
    mf::world().scheduler().call_repeating(*this, "inszombie", 0.1, timeinstantiate);
}

void ZombieInstantiate::inszombie() {
    // Nothing to pick from: say so once and make nothing, every time.
    if (Point.empty() || Zombie.empty()) {
        mf::log_game_once(object().path() + ".empty", object().path() + ": ZombieInstantiate has no " +
                                                          (Point.empty() ? "Point" : "Zombie") + "; no runner is made");
        return;
    }
    // Advanced before use: with three points the turns go 1, 2, 0, and a single point wraps to 0
    // at once. The turn is spent even when nothing gets made.
    temp += 1;
    if (temp >= static_cast<int>(Point.size())) temp = 0;
    const mf::SceneObject* at = Point[static_cast<std::size_t>(temp)].get();
    const mf::TemplateRef& tpl = Zombie[static_cast<std::size_t>(mf::game_rng().range(0, static_cast<int>(Zombie.size())))];
    if (!at || !tpl) {
        // The key carries the point's index, so a message about one point does not silence the
        // message about another.
        mf::log_game_once(object().path() + ".missing." + std::to_string(temp),
                          object().path() + ": ZombieInstantiate point " + std::to_string(temp) +
                              " or its template is missing; that turn makes nothing");
        return;
    }
    mf::SceneObject* runner = mf::world().instantiate(tpl, at->transform().position(), at->transform().rotation());
    if (!runner) return;
    runner->set_name("Enemy");
    // A template without an AI_For_Zombie is still made and counted; it just receives no target.
    if (AI_For_Zombie* ai = runner->get<AI_For_Zombie>()) ai->Target = Target;
    ++made_;
}

}  // namespace game
