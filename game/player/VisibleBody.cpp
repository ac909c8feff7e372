/*
 * Makes the camera switch time and the weapon model handle available to reflection by name.
 */
#include "game/player/VisibleBody.hpp"

#include "engine/core/reflect.hpp"

namespace game {

void VisibleBody::reflect(mf::TypeBuilder<VisibleBody>& t) {
    t.field("camModeSwitchedTime", &VisibleBody::camModeSwitchedTime).field("weaponMesh", &VisibleBody::weaponMesh);
}

}  // namespace game
