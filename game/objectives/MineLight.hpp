#pragma once
// MineLight: a mine's pulsing light, and the mines-nearby notice the first
// time the player comes within 9 m of any mine in the mission.
#include "engine/core/component.hpp"
#include "engine/core/types.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace game {

class MineLight : public mf::Component {
public:
    static constexpr const char* type_name = "MineLight";
    static void reflect(mf::TypeBuilder<MineLight>& t);

    static constexpr float warn_distance = 9;

    mf::Handle<mf::MeshRenderer> rend;
    mf::Handle<mf::SceneObject> Target;
    mf::Handle<mf::SceneObject> Ob_GPmanaer;  // the object carrying the notices
    float playerDistance = 0;

    void on_first_frame() override;
    void on_frame() override;

    void increasingPower();
    void decreasingPower();
    void colorUpdate(float v);
};

}  // namespace game
