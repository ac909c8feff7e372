#pragma once
// SpecialActor: what each scripted special (the runner, the bomber, the set
// pieces) tells the `specials` listing, and the small lookups they share.
// None of them joins the NPC registry; each keeps its own state string.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"

namespace mf {
class AudioSource;
}

namespace game {

class GP_manager;

class SpecialActor {
public:
    virtual ~SpecialActor() = default;
    // runner, bomber, snowman, jumpscare, car, laugher, dog, survivor, extra
    virtual const char* special_kind() const = 0;
    virtual std::string special_behavior() const = 0;
    // Metres to what it measures against (its target), or nothing without one.
    virtual std::optional<float> special_distance() const = 0;
    // Only the runner has hit points of its own.
    virtual std::optional<float> special_hp() const { return std::nullopt; }
    virtual bool special_dead() const = 0;
};

namespace specials {

// The mission manager on "GP_Manager", when this run applies mission changes.
GP_manager* mission_manager();
// An editor reference left empty falls back to the well-known object of that
// name (level content cannot name the player); none found: logged once, and
// the steps that need it are skipped.
void take_or_find(mf::Handle<mf::SceneObject>& ref, std::string_view fallback, const mf::SceneObject& self,
                  std::string_view field);
// Distance from the object to the target, nothing when the target is gone.
std::optional<float> distance(const mf::SceneObject& self, const mf::SceneObject* target);
// Effect sounds follow the sound setting; an unset source is skipped.
void play(const mf::Handle<mf::AudioSource>& source);
void stop(const mf::Handle<mf::AudioSource>& source);
// A clip once on the object's own audio source (if it has one).
void play_clip(mf::SceneObject& obj, const mf::AssetRef& clip);

}  // namespace specials

}  // namespace game
