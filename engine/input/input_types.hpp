#pragma once
// Registers the touch-controls components so scene data can author them.
// The minimap's components register separately (register_minimap_types()).
namespace mf {

void register_input_types();

}  // namespace mf
