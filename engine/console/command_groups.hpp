#pragma once
// The engine's console commands, registered by add_engine_commands in groups.
#include <string_view>

namespace mf {

class Component;
class Console;
class SceneObject;
struct CommandContext;

// scene, frames, wait, timescale.
void add_frame_commands(Console& console);
// get, set, call, press, active.
void add_scene_commands(Console& console);
// pref.
void add_pref_command(Console& console);

// An object by name, or by path from a scene root when the text holds a '/'.
SceneObject* resolve_object(const CommandContext& ctx, std::string_view name_or_path);
// Reports on err and returns nullptr when the object or component is missing.
Component* resolve_component(const CommandContext& ctx, std::string_view object, std::string_view type_name);

}  // namespace mf
