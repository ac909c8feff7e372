#pragma once
// Minimap model: markers the map shows, and the corner widget that places
// them around the player. Drawing is the renderer's job; this is the state
// it draws (and what headless runs check).
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"

namespace mf {

class SceneObject;

// Something the map shows (zombie, pickup, objective). Registered from the
// start; remove() takes it off the map for good, e.g. while its dead owner
// waits for a delayed destroy. It goes away with its object.
class MinimapMarker : public Component {
public:
    static constexpr const char* type_name = "MinimapMarker";
    static void reflect(TypeBuilder<MinimapMarker>& t);

    AssetRef icon;
    Color color = Color::white();

    void hide() { hidden_ = true; }
    void show() { hidden_ = false; }
    void remove() { removed_ = true; }
    bool registered() const { return !removed_; }
    // Registered and not hidden.
    bool visible() const { return registered() && !hidden_; }

    // In the world's list of enabled markers while enabled (the map reads it each frame).
    void on_enable() override;
    void on_disable() override;

private:
    bool hidden_ = false;
    bool removed_ = false;
};

struct MarkerView {
    Handle<MinimapMarker> marker;
    AssetRef icon;
    Color color;
    // Metres from the player on the ground plane: x to the player's right,
    // y ahead of the player.
    Vec2 offset{0.f};
    // Canvas pixels from the widget's centre, player-forward up.
    Vec2 position{0.f};
    // Farther than `range`: held on the map's rim, pointing its way.
    bool pinned = false;
};

class Minimap : public Component {
public:
    static constexpr const char* type_name = "Minimap";
    static void reflect(TypeBuilder<Minimap>& t);

    // Metres from the centre to the rim.
    float range = 50;
    // Diameter of the round map, in canvas pixels.
    float size = 256;

    // Registered, visible markers on active objects, in scene order.
    std::vector<MarkerView> markers_relative_to(const SceneObject& player) const;
    // One point of the world in map terms, as above.
    MarkerView place(Vec3 world_pos, const SceneObject& player) const;
};

void register_minimap_types();

}  // namespace mf
