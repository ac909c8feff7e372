/*
 * Runs each tracked panel through a small state machine. The move calls record a start, an end and
 * a duration, and advance then carries the panel along them each frame until step settles it as in
 * or out. Both moves first reconcile the stored state with the object's active flag, which other
 * code may have changed. Activation callbacks can call back in and grow the panel list, so a
 * reference into it must not be used after set_active.
 */
#include "engine/ui/ui_anim.hpp"

#include <algorithm>

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/tween.hpp"
#include "engine/ui/ui_animation.hpp"

namespace mf {

namespace {

Vec2 position_of(const SceneObject& o) {
    const RectTransform* rt = o.get<RectTransform>();
    return rt ? rt->anchored_position : Vec2{0.f};
}

// Panels without a RectTransform still show and hide; they just do not slide.
void place(SceneObject& o, Vec2 p) {
    if (RectTransform* rt = o.get<RectTransform>()) rt->anchored_position = p;
}

// Far enough past the edge that no part of the panel stays visible.
Vec2 out_position(const SceneObject& o, Vec2 home) {
    const Canvas* canvas = canvas_of(o);
    // Without a canvas the slide distance is measured on a 1920x1080 screen.
    const Vec2 ref = canvas ? canvas->frame().full.size() : Vec2{1920.f, 1080.f};
    const Vec2 size = layout_rect(o).size();
    const UiAnimation* settings = o.get<UiAnimation>();
    switch (settings ? settings->direction : SlideDirection::bottom) {
        // With a 1080 high canvas, a 200 high panel at home y 0 goes to y -1280.
        case SlideDirection::bottom: return home - Vec2{0.f, ref.y + size.y};
        case SlideDirection::top: return home + Vec2{0.f, ref.y + size.y};
        case SlideDirection::left: return home - Vec2{ref.x + size.x, 0.f};
        case SlideDirection::right: return home + Vec2{ref.x + size.x, 0.f};
    }
    return home;
}

}  // namespace

const UiAnimator::Panel* UiAnimator::find(const SceneObject& obj) const {
    const auto it = std::find_if(panels_.begin(), panels_.end(), [&obj](const Panel& p) { return p.object == &obj; });
    return it == panels_.end() ? nullptr : &*it;
}

// Returns an index, not a pointer, because a later push_back may move the entries.
std::size_t UiAnimator::track(SceneObject& obj) {
    for (std::size_t i = 0; i < panels_.size(); ++i)
        if (panels_[i].object == &obj) return i;
    Panel p;
    p.object = Handle<SceneObject>(&obj);
    p.home = position_of(obj);
    // A panel that is already active starts as in, so a first move_in on it returns without
    // sliding.
    p.state = obj.active_self() ? State::in : State::out;
    panels_.push_back(p);
    return panels_.size() - 1;
}

// Someone else may have shown or hidden the panel with set_active; its own
// flag is the truth.
void UiAnimator::sync_with_activation(Panel& p, SceneObject& obj) {
    const bool shown = obj.active_self();
    if (!shown && p.state != State::out) {
        p.state = State::out;
        // Hidden in mid-slide: put it back, or the next plain activation would show it part way
        // off.
        place(obj, p.home);
    } else if (shown && p.state == State::out) {
        p.state = State::in;
    }
}

void UiAnimator::start_move(Panel& p, SceneObject& obj, State moving, Vec2 from, Vec2 to) {
    const float full = glm::length(out_position(obj, p.home) - p.home);
    const float left = glm::length(to - from);
    p.state = moving;
    p.from = from;
    p.to = to;
    p.t = 0;
    // Turning back with a quarter of the way left takes 0.3 * 0.25 = 0.075 s. The cap holds for a
    // panel that starts beyond the full distance, and a zero distance finishes on the next step.
    p.duration = full > 0 ? move_seconds * std::min(1.f, left / full) : 0.f;
    place(obj, from);
}

void UiAnimator::move_in(SceneObject& panel) {
    Panel& p = panels_[track(panel)];
    sync_with_activation(p, panel);
    if (p.state == State::in || p.state == State::moving_in) return;
    if (p.state == State::moving_out) {
        start_move(p, panel, State::moving_in, position_of(panel), p.home);
        return;
    }
    // Places the panel off-screen while it is still inactive, so it does not appear at home before
    // sliding.
    start_move(p, panel, State::moving_in, out_position(panel, p.home), p.home);
    // Last: enable callbacks may call the kit again and grow panels_.
    panel.set_active(true);
}

void UiAnimator::move_out(SceneObject& panel) {
    Panel& p = panels_[track(panel)];
    sync_with_activation(p, panel);
    if (p.state == State::out || p.state == State::moving_out) return;
    // Starting from the current position also covers a panel caught while moving in, so no
    // separate branch is needed.
    start_move(p, panel, State::moving_out, position_of(panel), out_position(panel, p.home));
}

bool UiAnimator::is_in(const SceneObject& panel) const {
    if (!panel.active_self()) return false;
    const Panel* p = find(panel);
    // An active panel with a stale out state also counts as in, since only moving_out is ruled out
    // here.
    return !p || p->state != State::moving_out;
}

bool UiAnimator::is_moving(const SceneObject& panel) const {
    const Panel* p = find(panel);
    return p && panel.active_self() && (p->state == State::moving_in || p->state == State::moving_out);
}

void UiAnimator::accept_input(SceneObject& canvas) {
    if (!accepts_input(canvas)) input_canvases_.emplace_back(&canvas);
}

bool UiAnimator::accepts_input(const SceneObject& canvas) const {
    return std::any_of(input_canvases_.begin(), input_canvases_.end(),
                       [&canvas](const Handle<SceneObject>& h) { return h == &canvas; });
}

void UiAnimator::advance(World& world) {
    const float real_dt = static_cast<float>(world.clock().real_dt);
    // Panels tracked by callbacks during the pass wait for the next frame.
    const std::size_t n = panels_.size();
    // Dead entries are only reset here and erased after the loop, so the indices stay valid during
    // the pass.
    for (std::size_t i = 0; i < n; ++i)
        if (!step(i, real_dt)) panels_[i].object.reset();
    std::erase_if(panels_, [](const Panel& p) { return !p.object; });
    std::erase_if(input_canvases_, [](const Handle<SceneObject>& h) { return !h; });
}

bool UiAnimator::step(std::size_t i, float real_dt) {
    SceneObject* obj = panels_[i].object.get();
    if (!obj || obj->pending_destroy()) return false;
    Panel& p = panels_[i];
    if (p.state != State::moving_in && p.state != State::moving_out) return true;
    // If other code hid the panel in mid-slide, this sends it home and the slide ends here.
    sync_with_activation(p, *obj);
    if (p.state == State::out) return true;
    p.t += real_dt;
    const bool done = p.duration <= 0 || p.t >= p.duration;
    // The last step writes the exact end point, and a zero duration counts as done, so the
    // division is never by zero.
    place(*obj, done ? p.to : p.from + (p.to - p.from) * ease_value(Ease::expo_out, p.t / p.duration));
    if (!done) return true;
    if (p.state == State::moving_in) {
        p.state = State::in;
        return true;
    }
    // Set before deactivating: a disable callback may call move_in, and writing the state
    // afterwards would overwrite its moving_in.
    p.state = State::out;
    obj->set_active(false);
    // Disable callbacks may have moved it in again; only a panel that stayed
    // out goes back to its authored place.
    if (panels_[i].state == State::out) place(*obj, panels_[i].home);
    return true;
}

UiAnimator& ui_anim() {
    return world().require_subsystem<UiAnimator>();
}

}  // namespace mf
