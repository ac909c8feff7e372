#pragma once
// The two starters of a mission: StartLevel_info starts it before its first
// frame, Typewriter when asked to (`doStart`). A level without a boss starts
// at once; a boss level plays the fly-through intro first.
#include "engine/core/component.hpp"
#include "engine/core/types.hpp"

namespace game {

// The start both starters share; `typewriter` adds that starter's extra steps.
void start_level(const mf::Handle<mf::SceneObject>& skip_button, bool typewriter,
                 const mf::Handle<mf::SceneObject>& info);

class StartLevel_info : public mf::Component {
public:
    static constexpr const char* type_name = "StartLevel_info";
    static void reflect(mf::TypeBuilder<StartLevel_info>& t) {
        t.field("skipFlayCameraButton", &StartLevel_info::skipFlayCameraButton);
    }

    mf::Handle<mf::SceneObject> skipFlayCameraButton;

    void on_first_frame() override;
};

class Typewriter : public mf::Component {
public:
    static constexpr const char* type_name = "Typewriter";
    static void reflect(mf::TypeBuilder<Typewriter>& t) {
        t.field("skipFlayCameraButton", &Typewriter::skipFlayCameraButton)
            .field("doStart", &Typewriter::doStart)
            .field("info", &Typewriter::info)
            .method("StartLevel", &Typewriter::StartLevel, mf::expose_calls);
    }

    mf::Handle<mf::SceneObject> skipFlayCameraButton;
    bool doStart = false;
    mf::Handle<mf::SceneObject> info;

    void on_first_frame() override;
    void StartLevel();
};

}  // namespace game
