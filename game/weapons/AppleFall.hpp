#pragma once
// AppleFall: a tree's apple hangs as a kinematic child body; any hit on the
// tree lets it drop.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace game {

class AppleFall : public mf::Component {
public:
    static constexpr const char* type_name = "AppleFall";
    static void reflect(mf::TypeBuilder<AppleFall>& t);

    mf::Handle<mf::SceneObject> apple;  // unset: the first child with a rigid body
    bool fallen = false;

    void on_create() override;
    void on_first_frame() override;
    void ApplyDamage(float damage);
};

}  // namespace game
