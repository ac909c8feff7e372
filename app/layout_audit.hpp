#pragma once
// The screen-layout audit: everything a player sees on the game's canvases
// (controls, their labels, read-outs), each laid out inside its canvas's safe
// area, and no control on top of another control or a read-out. The layout
// tests and the `layout` console command (browser tests) share it.
#include <string>
#include <vector>

#include "engine/ui/rect.hpp"

namespace mf {
class Console;
class SceneObject;
class World;
}  // namespace mf

namespace mf::app {

struct LaidOutWidget {
    SceneObject* object;
    Rect rect;     // canvas units
    bool control;  // a button, a slider or an on-screen stick
};

// Positive-area overlap; widgets may share an edge.
bool overlap(Rect a, Rect b);
// True when `inner` is `outer` or lies under it.
bool within(const SceneObject& inner, const SceneObject& outer);

// Controls and read-outs (texts with something to say, images smaller than
// the screen); full-screen images (scope, warnings) are backdrops. While a
// modal window is open, what it covers (drawn before it) is left out.
std::vector<LaidOutWidget> laid_out_widgets(World& world);
// One line per widget outside its safe area and per pair that overlaps.
std::vector<std::string> layout_problems(const std::vector<LaidOutWidget>& widgets);

// `layout`: one JSON line {"screen":[W,H],"widgets":N,"controls":[{"name","rect"}],
// "problems":[...]}; control rects in screen pixels from the top left.
void add_layout_command(Console& console);

}  // namespace mf::app
