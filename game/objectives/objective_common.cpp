// The shared steps of the extra tasks.
#include "game/objectives/objective_common.hpp"

#include <string>

#include "engine/core/world.hpp"
#include "engine/physics/physics_types.hpp"
#include "game/mission/GP_animation.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game {

using PP = PlayerPref;

void count_extra_task(std::string_view label) {
    // Raised before the notice and the completion check, so both include this task: the second of
    // three reads 2/3. The count stands even when no GP_Manager object is found.
    PP::ExtraTask_achivement += 1;
    const std::string notice =
        std::string(label) + std::to_string(PP::ExtraTask_achivement) + "/" + std::to_string(PP::TotalExtraTask);
    mf::SceneObject* gm_obj = mf::find("GP_Manager");
    if (!gm_obj) return;
    if (GP_animation* anim = gm_obj->get<GP_animation>()) anim->ExtraTaskCompleteShow(notice);
    if (GP_manager* gm = gm_obj->get<GP_manager>()) gm->CheckMissionCompleteCondition();
}

void remove_marker(const mf::Handle<mf::MinimapMarker>& marker) {
    if (!PP::is_apply_chang) return;
    mf::MinimapMarker* m = marker.get();
    if (!m) return;
    m->hide();
    m->remove();
    mf::destroy(&m->object(), 1.0);
}

mf::LayerMask objective_view_mask() {
    mf::LayerMask m = mf::kDefaultMask;
    // Clears one bit per layer. The look ray starts at the camera, so without this it could stop
    // at the player's own weapon or body before reaching the objective.
    for (int l : {mf::layer::player, mf::layer::player_lean, mf::layer::weapon, mf::layer::weapon_scoped})
        m.bits &= ~(1u << l);
    return m;
}

}  // namespace game
