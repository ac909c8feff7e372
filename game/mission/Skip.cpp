// Skip: what skipping the intro removes and silences.
#include "game/mission/Skip.hpp"

#include "engine/core/world.hpp"

namespace game {

void Skip::SkipF() {
    for (const auto& h : objects)
        if (mf::SceneObject* o = h.get()) mf::destroy(o);
    for (const auto& h : SkipSound)
        if (mf::AudioSource* s = h.get()) s->volume = 0;
}

}  // namespace game
