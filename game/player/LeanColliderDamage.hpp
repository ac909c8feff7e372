#pragma once
// On the player's lean collider: shots that hit it hurt the player.
#include "engine/core/component.hpp"

namespace game {

class FPSPlayer;

class LeanColliderDamage : public mf::Component {
public:
    static constexpr const char* type_name = "LeanColliderDamage";
    static void reflect(mf::TypeBuilder<LeanColliderDamage>& t);

    mf::Handle<FPSPlayer> FPSPlayerComponent;

    void on_first_frame() override;
    void ApplyDamage(float damage);
};

}  // namespace game
