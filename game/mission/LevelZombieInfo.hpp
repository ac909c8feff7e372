#pragma once
// The level list of the mission scene: one template per mission. Building the
// chosen level belongs to the level set-up; the list already decides how many
// missions exist.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/types.hpp"

namespace game {

class LevelZombieInfo : public mf::Component {
public:
    static constexpr const char* type_name = "LevelZombieInfo";
    static void reflect(mf::TypeBuilder<LevelZombieInfo>& t) {
        t.field("Environments", &LevelZombieInfo::Environments)
            .field("GOLevel", &LevelZombieInfo::GOLevel)
            .field("menu", &LevelZombieInfo::menu);
    }

    mf::Handle<mf::SceneObject> Environments;
    std::vector<mf::TemplateRef> GOLevel;
    mf::Handle<mf::SceneObject> menu;

    // Until the mission's own level is built from GOLevel, the scene's
    // authored level "Level" is where the player starts.
    void on_first_frame() override;
};

}  // namespace game
