#pragma once
namespace mf {
// Registers the clip player and the state controller; the app calls it before loading content.
void register_animation_types();
}  // namespace mf
