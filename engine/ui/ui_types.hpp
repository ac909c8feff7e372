#pragma once
// Registers the UI components so scene data can author them.
namespace mf {

void register_ui_types();

}  // namespace mf
