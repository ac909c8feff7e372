#pragma once
// Registration of the player's components and console commands, one
// function per group so each group's file owns its own list.
namespace mf {
class Console;
}

namespace game {
void register_player_types();          // every group below, and the body pieces
void register_input_types();           // InputControl
void register_walker_types();          // FPSRigidBodyWalker
void register_look_types();            // look, camera, bob, pain flash, spawn angle
void register_vitals_types();          // FPSPlayer, LevelLoadFade, LeanColliderDamage, HealthText
void register_mover_types();           // MovingPlatform, MovingElevator, ElevatorCrushCollider
void register_zone_types();            // Ladder, edge climbs, WaterZone, DamageZone, InstantDeathCollider
void register_player_commands(mf::Console& console);  // player, damage, heal, hold, axis, tap, look, teleport, goto
void register_mover_commands(mf::Console& console);   // movers
void register_zone_commands(mf::Console& console);    // zone
void register_pickup_types();          // HealthPickup, AmmoPickup, WeaponPickup, FoodPickup, DrinkPickup
void register_pickup_commands(mf::Console& console);  // pickups, use
}  // namespace game
