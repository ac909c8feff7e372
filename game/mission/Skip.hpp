#pragma once
// Skip: on the level's intro-only objects. Skipping the intro destroys the
// listed objects and silences the listed sources.
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/types.hpp"

namespace game {

class Skip : public mf::Component {
public:
    static constexpr const char* type_name = "Skip";
    static void reflect(mf::TypeBuilder<Skip>& t) {
        t.field("objects", &Skip::objects)
            .field("SkipSound", &Skip::SkipSound)
            .method("SkipF", &Skip::SkipF, mf::expose_message);
    }

    std::vector<mf::Handle<mf::SceneObject>> objects;
    std::vector<mf::Handle<mf::AudioSource>> SkipSound;

    void SkipF();
};

}  // namespace game
