#pragma once
// EnemyDeath: a death model that plays its fall once it appears, "Die
// forward" or "Die backwards" at random, and holds the last pose.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace mf {
class Animator;
}

namespace game {

class EnemyDeath : public mf::Component {
public:
    static constexpr const char* type_name = "EnemyDeath";
    static void reflect(mf::TypeBuilder<EnemyDeath>& t);

    mf::Handle<mf::Animator> anim;

    void on_first_frame() override;
    // Freezes the model where it is (an animation event may call it).
    void stopanimation();
};

}  // namespace game
