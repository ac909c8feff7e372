#pragma once
// Registration of the weapons folder's component types: the weapon pieces (the behaviour, the inventory, aiming, pivot, sway, effects, ammo read-out).

namespace game {
void register_weapons_types();
}  // namespace game
