#pragma once
// A computer of a timed mission: the first shot that hits it destroys it,
// counts one extra task and makes its screen flicker out. Later hits do nothing.
#include "engine/core/component.hpp"
#include "engine/core/types.hpp"
#include "engine/ui/minimap.hpp"
#include "game/weapons/HitReceiver.hpp"

namespace game {

class ComputerDestroy : public mf::Component, public HitReceiver {
public:
    static constexpr const char* type_name = "ComputerDestroy";
    static void reflect(mf::TypeBuilder<ComputerDestroy>& t);

    bool Firecomplete = false;
    mf::Handle<mf::SceneObject> lcd;
    mf::Handle<mf::SceneObject> MiniMap;
    mf::Handle<mf::MinimapMarker> MMIcon;

    void FireAtComputer();
    void UpdateMonitor(float v);
    void offlcd();

    bool ApplyDamage(const ShotHit& hit) override;

private:
    void show_screen(bool on);
};

}  // namespace game
