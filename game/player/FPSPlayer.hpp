#pragma once
// The player's vitals: hit points, damage, healing and death. Death ends the
// mission through the mission manager one second later.
#include "engine/core/component.hpp"

namespace game {

class FPSPlayer : public mf::Component {
public:
    static constexpr const char* type_name = "FPSPlayer";
    static void reflect(mf::TypeBuilder<FPSPlayer>& t);

    float hitPoints = 100;
    float maximumHitPoints = 100;

    void on_first_frame() override;

    void ApplyDamage(float damage, mf::Handle<mf::SceneObject> attacker, bool isMeleeAttack);
    void HealPlayer(float amount);
    void Die();
    void gameover();

    bool dead() const { return dead_; }

private:
    bool dead_ = false;
};

}  // namespace game
