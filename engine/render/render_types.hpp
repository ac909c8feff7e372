#pragma once
namespace mf {
// Registers the render component types; the app calls it before loading content.
void register_render_types();
}  // namespace mf
