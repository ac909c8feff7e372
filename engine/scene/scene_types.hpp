#pragma once
namespace mf {
// Registers the scene-flow component types; the app calls it before loading content.
void register_scene_types();
}  // namespace mf
