#pragma once
// The level set-up of the mission scene: builds the chosen mission's level
// from its template, switches on its environment, puts the player on its
// start point, and brings in the boss when one kill is left. It also keeps
// whether the intro is running, so the skip button works only then.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/types.hpp"

namespace game {

class leveleditor;
class SmoothMouseLook;

class LevelZombieInfo : public mf::Component {
public:
    static constexpr const char* type_name = "LevelZombieInfo";
    static void reflect(mf::TypeBuilder<LevelZombieInfo>& t);

    mf::Handle<mf::SceneObject> End_Zombie;
    bool is_last_zombie_instantiate = false;
    mf::Handle<mf::SceneObject> Environments;
    std::vector<mf::TemplateRef> GOLevel;
    mf::Handle<mf::SceneObject> FlyCamera;
    mf::Handle<mf::SceneObject> Otherobject;
    mf::Handle<mf::SceneObject> playerPosition;
    mf::Handle<SmoothMouseLook> playerRotation;
    mf::Handle<mf::SceneObject> ObLevel;
    int levelno = 0;
    mf::Handle<mf::SceneObject> menu;

    // Builds the level before the mission manager starts (it reads the kill target).
    void on_first_frame() override;
    void on_frame() override;

    void SetEnvironment();
    void skipFlyCamera();

    // The built level's data, or null.
    const leveleditor* editor() const;
    bool intro_active() const { return intro_active_; }
    void begin_intro(const mf::Handle<mf::SceneObject>& skip_button);
    // Once per mission: clears the flag and hides the skip button.
    void end_intro();

private:
    bool build();
    void missing(const std::string& what) const;

    bool intro_active_ = false;
    mf::Handle<mf::SceneObject> skip_button_;
};

}  // namespace game
