// The engine's subsystem list.
#include "engine/runtime/engine_subsystems.hpp"

#include <memory>

#include "engine/animation/animation_system.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/component_list.hpp"
#include "engine/core/world.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/input/focus_navigation.hpp"
#include "engine/input/touch_controls.hpp"
#include "engine/navigation/navigation.hpp"
#include "engine/particles/particle_systems.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/platform/ads_pump.hpp"
#include "engine/render/render_state.hpp"
#include "engine/scene/scene_files.hpp"
#include "engine/store/store_flush.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/minimap.hpp"
#include "engine/ui/modal_panel.hpp"
#include "engine/ui/pointer_router.hpp"
#include "engine/ui/tween.hpp"
#include "engine/ui/ui_anim.hpp"
#include "engine/ui/ui_screen.hpp"

namespace mf {

namespace {

// Wraps a default-constructible subsystem in a factory that ignores its world argument. Types that
// need the world or its config at construction get their own lambda in the list below.
template <class T>
SubsystemFactory plain() {
    return [](World&) -> std::unique_ptr<Subsystem> { return std::make_unique<T>(); };
}

}  // namespace

// Returns factories rather than subsystems: nothing is constructed until a factory is called with
// a world, so each world gets its own instances. Moving an entry changes both the construction
// order and the tie-break between subsystems of equal phase order.
std::vector<SubsystemFactory> engine_subsystems() {
    return {
        [](World& w) -> std::unique_ptr<Subsystem> { return std::make_unique<SceneFiles>(w.config().content_dir); },
        plain<StoreFlush>(),
        plain<AdsPump>(),
        plain<ComponentList<Primitive>>(),
        plain<ComponentList<Canvas>>(),
        plain<ComponentList<MinimapMarker>>(),
        plain<ComponentList<ModalPanel>>(),
        plain<UiScreen>(),
        [](World& w) -> std::unique_ptr<Subsystem> { return std::make_unique<PointerRouter>(w); },
        plain<Tweens>(),
        plain<UiAnimator>(),
        plain<PhysicsWorld>(),
        plain<Navigation>(),
        [](World& w) -> std::unique_ptr<Subsystem> {
            // content_dir is read when the factory runs, not when the list is made, so the world's
            // config must be in place before its subsystems are built.
            return std::make_unique<AnimationSystem>(w.config().content_dir);
        },
        plain<ParticleSystems>(),
        plain<TouchControls>(),
        plain<UiFocus>(),
        [](World& w) -> std::unique_ptr<Subsystem> {
            // Receives the world itself as well as the content folder, so it cannot go through
            // plain().
            return std::make_unique<RenderState>(w, w.config().content_dir);
        },
        plain<AudioSystem>(),
    };
}

}  // namespace mf
