#pragma once
// Which UI element a press lands on.
#include "engine/math/math.hpp"

namespace mf {

class Component;
class SceneObject;
class World;

// The top-most hittable element under a canvas point: an Image or Text with
// hit_target, or any Button, Slider or Toggle. Higher canvas sorting_order
// wins, then whatever draws later (later sibling, later in pre-order).
// Inactive objects and disabled components never take a press; a button that
// is merely not interactable still blocks what lies beneath it.
SceneObject* hit_test(World& world, Vec2 canvas_point);

// The widget that handles a press on `hit`: the nearest live Button, Toggle,
// Slider or ScrollView at or above it, up to its canvas. nullptr for a bare
// blocker such as a panel background.
Component* widget_for(SceneObject* hit);

}  // namespace mf
