#pragma once
// What every movement volume shares: the player's walker behind a trigger
// contact, and whether the player is inside (for the `zone` command).
#include "engine/core/component.hpp"

namespace mf {
class Collider;
}

namespace game {

class FPSRigidBodyWalker;

// The walker whose body collider this is: the capsule of a walker on an
// object tagged "Player". The head sphere and the lean collider report too;
// answering for the capsule alone makes each volume see one player.
FPSRigidBodyWalker* player_walker(const mf::Collider& other);

// Counts the player in and out; the `zone` command lists the volumes it is in.
class ZoneVolume : public mf::Component {
public:
    bool playerInside() const { return inside_; }
    // The kind the `zone` command prints ("ladder", "water", ...).
    virtual const char* zone_kind() const = 0;

protected:
    // Call from the trigger callbacks with the walker found (or not).
    void note_enter(const FPSRigidBodyWalker* w) { inside_ = inside_ || w; }
    void note_exit(const FPSRigidBodyWalker* w) { inside_ = inside_ && !w; }
    void on_disable() override { inside_ = false; }

private:
    bool inside_ = false;
};

}  // namespace game
