#pragma once
// VisibleBody: the third-person body model. This first version holds what
// the camera writes; the body animation comes with third-person play.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace game {

class VisibleBody : public mf::Component {
public:
    static constexpr const char* type_name = "VisibleBody";
    static void reflect(mf::TypeBuilder<VisibleBody>& t);

    float camModeSwitchedTime = 0;  // when the camera last changed between first and third person
    mf::Handle<mf::SceneObject> weaponMesh;  // the weapon model in the body's hands
};

}  // namespace game
