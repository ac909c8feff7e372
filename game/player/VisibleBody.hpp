#pragma once
// VisibleBody: the player's body as others would see it, drawn in third
// person only (in first person the camera is inside it). It stands where the
// capsule stands, turns with it, squats with the capsule's height, and shows
// in its hand the model of the weapon the player holds.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace game {

class CameraControl;
class FPSPlayer;
class FPSRigidBodyWalker;

class VisibleBody : public mf::Component {
public:
    static constexpr const char* type_name = "VisibleBody";
    static void reflect(mf::TypeBuilder<VisibleBody>& t);

    float camModeSwitchedTime = 0;  // when the camera last changed between first and third person
    // Holds one model per weapon, each named after the weapon's object
    // ("M1911"); without one set, the descendant named "Hand".
    mf::Handle<mf::SceneObject> weaponMesh;
    mf::Handle<mf::SceneObject> playerObj;  // the player's body object ("FPS Player")

    void on_first_frame() override;
    void on_frame() override;

    // Whether the body is drawn now.
    bool shown() const { return shown_; }

private:
    void follow_player(const FPSRigidBodyWalker& walker);
    void show(bool on);
    void hold(const std::string& weapon);

    mf::Handle<CameraControl> camera_;
    mf::Handle<FPSRigidBodyWalker> walker_;
    mf::Handle<FPSPlayer> vitals_;
    bool shown_ = true;  // the parts start active
    bool applied_ = false;
    std::string held_ = "\n";  // no weapon name is this, so the first frame applies
};

}  // namespace game
