#pragma once
// Registers the touch-controls components and the minimap components (the
// HUD's input-side kit), so scene data can author them.
namespace mf {

void register_input_types();

}  // namespace mf
