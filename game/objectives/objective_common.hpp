#pragma once
// What the bombs and computers share: counting an extra task with its notice
// and the completion check, removing a minimap marker, the view ray's layers.
#include <string_view>

#include "engine/core/handle.hpp"
#include "engine/core/types.hpp"
#include "engine/ui/minimap.hpp"

namespace game {

// Adds one extra task, shows `label` + done + "/" + required as the notice
// and asks the mission manager whether the mission is complete.
void count_extra_task(std::string_view label);
// With the mission manager in play: hides and removes the marker and
// destroys its object a second later.
void remove_marker(const mf::Handle<mf::MinimapMarker>& marker);
// Everything a look can land on except the player's own colliders and weapon.
mf::LayerMask objective_view_mask();

}  // namespace game
