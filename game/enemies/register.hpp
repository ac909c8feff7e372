#pragma once
// The enemies folder's component types.
namespace game {
void register_enemies_types();
}  // namespace game
