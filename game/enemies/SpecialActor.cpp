// Lookups shared by the special enemies.
#include "game/enemies/SpecialActor.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game::specials {

GP_manager* mission_manager() {
    // Null here is an ordinary answer, as it is when the object or its component is absent, so
    // callers must check before use.
    if (!PlayerPref::is_apply_chang) return nullptr;
    mf::SceneObject* o = mf::find("GP_Manager");
    return o ? o->get<GP_manager>() : nullptr;
}

void take_or_find(mf::Handle<mf::SceneObject>& ref, std::string_view fallback, const mf::SceneObject& self,
                  std::string_view field) {
    // A reference that is already set wins; the name lookup is only a fallback.
    if (ref) return;
    if (mf::SceneObject* o = mf::find(fallback)) {
        ref = o->handle();
        return;
    }
    // The key joins object path and field name, so two empty fields on one object are each
    // reported.
    mf::log_game_once(self.path() + "." + std::string(field),
                      self.path() + ": " + std::string(field) + " is unset and there is no \"" + std::string(fallback) +
                          "\"; the steps that need it are skipped");
}

std::optional<float> distance(const mf::SceneObject& self, const mf::SceneObject* target) {
    if (!target) return std::nullopt;
    return mf::distance(self.transform().position(), target->transform().position());
}

void play(const mf::Handle<mf::AudioSource>& source) {
    // The sound setting is read only when playback starts. stop() ignores it, so a sound begun
    // before the setting was turned off can still be ended.
    if (mf::AudioSource* s = source.get(); s && PlayerPref::IsSoundOn) s->play();
}

void stop(const mf::Handle<mf::AudioSource>& source) {
    if (mf::AudioSource* s = source.get()) s->stop();
}

void play_clip(mf::SceneObject& obj, const mf::AssetRef& clip) {
    if (clip.empty() || !PlayerPref::IsSoundOn) return;
    if (mf::AudioSource* s = obj.get<mf::AudioSource>()) s->play_one_shot(clip);
}

}  // namespace game::specials
