#pragma once
// Sled: a runaway sled for the snowman's station. Once told to go it slides
// straight to its `Goal` at `speed` and stops there; its "colSuspension"
// collider is what bursts a standing snowman.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace game {

class Sled : public mf::Component {
public:
    static constexpr const char* type_name = "Sled";
    static void reflect(mf::TypeBuilder<Sled>& t);

    mf::Handle<mf::SceneObject> Goal;
    float speed = 6;
    bool going = false;

    void on_frame() override;
    void Go();
};

}  // namespace game
