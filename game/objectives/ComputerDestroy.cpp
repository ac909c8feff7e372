// The computer target of a timed mission.
#include "game/objectives/ComputerDestroy.hpp"

#include "engine/core/world.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/tween.hpp"
#include "game/objectives/objective_common.hpp"

namespace game {

// The tween in FireAtComputer finds UpdateMonitor and offlcd by these strings, so renaming one
// means changing both places.
void ComputerDestroy::reflect(mf::TypeBuilder<ComputerDestroy>& t) {
    t.field("Firecomplete", &ComputerDestroy::Firecomplete)
        .field("lcd", &ComputerDestroy::lcd)
        .field("MiniMap", &ComputerDestroy::MiniMap)
        .field("MMIcon", &ComputerDestroy::MMIcon)
        .method("FireAtComputer", &ComputerDestroy::FireAtComputer, mf::expose_message)
        .method("UpdateMonitor", &ComputerDestroy::UpdateMonitor, mf::expose_tween | mf::expose_message)
        .method("offlcd", &ComputerDestroy::offlcd, mf::expose_tween | mf::expose_message);
}

bool ComputerDestroy::ApplyDamage(const ShotHit&) {
    // Read before the call, which sets the flag; afterwards a first hit would look like a later
    // one.
    const bool first = !Firecomplete;
    FireAtComputer();
    return first;
}

void ComputerDestroy::FireAtComputer() {
    if (Firecomplete) return;
    Firecomplete = true;
    count_extra_task("Target Destroy  ");
    // The tweened number itself is not used. Each update flips the screen, which makes the
    // flicker, and offlcd at the end leaves it dark whether the number of flips was odd or even.
    mf::tweens().value(object(), 2, 1, 1, mf::Ease::expo_out, "UpdateMonitor", "offlcd", "monitor");
    remove_marker(MMIcon);
}

void ComputerDestroy::show_screen(bool on) {
    if (mf::SceneObject* screen = lcd.get())
        if (auto* r = screen->get<mf::MeshRenderer>()) r->set_enabled(on);
}

void ComputerDestroy::UpdateMonitor(float) {
    const mf::SceneObject* screen = lcd.get();
    const auto* r = screen ? screen->get<mf::MeshRenderer>() : nullptr;
    // Without a screen or renderer this passes false, and show_screen then finds nothing to
    // switch.
    show_screen(r && !r->enabled());
}

void ComputerDestroy::offlcd() { show_screen(false); }

}  // namespace game
