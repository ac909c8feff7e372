#include "game/player/FPSRigidBodyWalker.hpp"

namespace game {

void FPSRigidBodyWalker::reflect(mf::TypeBuilder<FPSRigidBodyWalker>& t) {
    t.order(-30);
    t.field("walkSpeed", &FPSRigidBodyWalker::walkSpeed)
        .field("sprintSpeed", &FPSRigidBodyWalker::sprintSpeed)
        .field("jumpSpeed", &FPSRigidBodyWalker::jumpSpeed)
        .field("sprintMode", &FPSRigidBodyWalker::sprintMode)
        .method("CalculateFallingDamage", &FPSRigidBodyWalker::CalculateFallingDamage, mf::expose_message);
}

void FPSRigidBodyWalker::CalculateFallingDamage(float /*fallDistance*/) {}
void FPSRigidBodyWalker::on_enable() {}
void FPSRigidBodyWalker::on_first_frame() {}
void FPSRigidBodyWalker::on_frame() {}
void FPSRigidBodyWalker::on_physics_step() {}
void FPSRigidBodyWalker::on_collision_enter(const mf::Collision& /*c*/) {}
void FPSRigidBodyWalker::on_collision_stay(const mf::Collision& /*c*/) {}
void FPSRigidBodyWalker::on_collision_exit(const mf::Collision& /*c*/) {}

}  // namespace game
