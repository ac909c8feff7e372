#pragma once
// Putting the player on a freshly built level: its start point, start yaw and
// look limits. Until the look gets its start yaw the view does not move.
namespace mf {
class SceneObject;
class World;
}  // namespace mf

namespace game {

// Moves "FPS Player" to the level's "PlayerPosition" (position and rotation),
// stops its body, and hands the start point's PlayerAngle (yaw and yaw limits)
// to the look component of "FPS Camera". False when the level has no start
// point or the scene has no player; nothing is changed then.
bool place_player_at_start(mf::World& world, mf::SceneObject& level);

}  // namespace game
