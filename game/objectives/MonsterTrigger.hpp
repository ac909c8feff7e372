#pragma once
// Ambushes: enemies that stay hidden until the player walks into a trigger
// (MonsterTrigger, once) or uses a trapped item (MonsterItemTrap).
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/types.hpp"

namespace mf {
class Collider;
}

namespace game {

class MonsterTrigger : public mf::Component {
public:
    static constexpr const char* type_name = "MonsterTrigger";
    static void reflect(mf::TypeBuilder<MonsterTrigger>& t);

    std::vector<mf::Handle<mf::SceneObject>> npcsToTrigger;

    void on_first_frame() override;
    void on_trigger_enter(mf::Collider& other) override;
    bool fired() const { return fired_; }

private:
    bool fired_ = false;
};

class MonsterItemTrap : public mf::Component {
public:
    static constexpr const char* type_name = "MonsterItemTrap";
    static void reflect(mf::TypeBuilder<MonsterItemTrap>& t);

    std::vector<mf::Handle<mf::SceneObject>> npcsToTrigger;

    void on_first_frame() override;
    void ActivateObject();
    // Used once: its ambush is awake.
    bool activated() const { return activated_; }

private:
    bool activated_ = false;
};

}  // namespace game
