#pragma once
// The "Paused" label of the player's pause key: shown exactly while that
// pause holds (not under the in-game menu, which has its own panel).
#include "engine/core/component.hpp"

namespace game {

class FPSPlayer;

class PauseLabel : public mf::Component {
public:
    static constexpr const char* type_name = "PauseLabel";
    static void reflect(mf::TypeBuilder<PauseLabel>& t);

    mf::Handle<mf::SceneObject> label;

    void on_first_frame() override;
    void on_frame() override;

private:
    mf::Handle<FPSPlayer> player_;
};

}  // namespace game
