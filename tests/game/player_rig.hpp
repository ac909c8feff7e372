#pragma once
// A headless world with the whole player built in code, standing on a small
// fixture level, driven through the touch kit's scripted input.
//
//   PlayerRig rig("fixture_flat");
//   rig.hold("Forward", 2.0);
//   EXPECT_GT(rig.position().z, 7.f);
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/world.hpp"
#include "engine/math/math.hpp"
#include "support/test_world.hpp"

namespace mf {
class Rigidbody;
class CapsuleCollider;
}  // namespace mf

namespace game {
class FPSPlayer;
class FPSRigidBodyWalker;
class InputControl;
class SmoothMouseLook;
}  // namespace game

namespace test {

class PlayerRig {
public:
    static constexpr double kFrameDt = 1.0 / 60.0;

    struct Options {
        // The fixture under content/templates/test/, without ".json".
        std::string fixture = "fixture_flat";
        // Runs the first frames so every component has started and the
        // capsule has settled on the floor.
        bool settle = true;
        // The player from content/templates/player/player.json instead of
        // the one built in code.
        bool from_template = false;
    };

    explicit PlayerRig(Options options);
    explicit PlayerRig(std::string fixture) : PlayerRig(Options{std::move(fixture), true, false}) {}
    // With `settle` off: runs the start frames once the test has set fields.
    void settle();
    ~PlayerRig();
    PlayerRig(const PlayerRig&) = delete;
    PlayerRig& operator=(const PlayerRig&) = delete;

    mf::World& world() { return *world_; }
    // The in-memory profile the rig's world was given.
    mf::MemoryStore& store() { return world_->memory_store(); }
    mf::SceneObject& player() const;  // "FPS Player"
    mf::SceneObject& level() const;   // the fixture's instance
    game::FPSRigidBodyWalker& walker() const;
    game::InputControl& input() const;
    game::FPSPlayer& vitals() const;
    game::SmoothMouseLook& look() const;
    mf::Rigidbody& body() const;
    mf::CapsuleCollider& capsule() const;

    mf::Vec3 position() const;
    // The bottom of the capsule (where the feet are).
    float feet() const;
    // A point of the fixture by object path, e.g. "Ledge 6".
    mf::Vec3 point(std::string_view path) const;

    // Frames at 60 per second.
    void step(double seconds);
    void frames(int n);
    // Script input for the next `seconds` without advancing.
    void press(std::string name, double seconds);
    void push(std::string axis_name, float value, double seconds);
    // Script input and advance for that long.
    void hold(std::string name, double seconds);
    void axis(std::string axis_name, float value, double seconds);
    // One-frame press, then one frame.
    void tap(std::string name);

    // Moves the body (and the view with it) and stops it.
    void teleport(mf::Vec3 pos);
    // Turns the view (and so the body) to a yaw in degrees.
    void face(float yaw_deg);

private:
    void build_player(mf::Vec3 at);
    void instantiate_player(mf::Vec3 at);

    std::unique_ptr<mf::test::TestWorld> world_;
    mf::Handle<mf::SceneObject> level_;
    mf::Handle<mf::SceneObject> player_;
    mf::Handle<mf::SceneObject> camera_pivot_;
};

}  // namespace test
