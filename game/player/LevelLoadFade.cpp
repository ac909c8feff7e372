#include "game/player/LevelLoadFade.hpp"

#include "engine/core/world.hpp"

namespace game {

void LevelLoadFade::reflect(mf::TypeBuilder<LevelLoadFade>& t) {
    t.field("LevelLoadFadeobj", &LevelLoadFade::LevelLoadFadeobj)
        .routine("DoFadeIn", &LevelLoadFade::DoFadeIn)
        .routine("DoFadeOut", &LevelLoadFade::DoFadeOut);
}

void LevelLoadFade::on_create() { LevelLoadFadeobj = object().handle(); }

void LevelLoadFade::FadeAndLoadLevel(mf::Color, float, bool) {}

mf::Routine LevelLoadFade::DoFadeIn(float) { co_return; }
mf::Routine LevelLoadFade::DoFadeOut(float) { co_return; }

}  // namespace game
