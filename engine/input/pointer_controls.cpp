/*
 * Tracks the pointers held by the kit's controls and turns them into named holds and axis values.
 * press() picks an owner and take() records it; move() and release() look the id up in owned_ and
 * pass ids not found there to the router. Pressed and stick state live on the widgets, while look
 * motion and short taps gather here. A frame needs its events first, then prune(), contribute()
 * and end_frame(), because end_frame() wipes the taps and motion that contribute() reads.
 */
#include "engine/input/pointer_controls.hpp"

#include <algorithm>

#include "engine/core/object.hpp"
#include "engine/input/control_table.hpp"
#include "engine/input/touch_widgets.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/hit_test.hpp"
#include "engine/ui/pointer_router.hpp"
#include "engine/ui/rect_transform.hpp"

namespace mf {

namespace {

bool usable(const SceneObject& o) { return o.active_in_hierarchy() && !o.destroy_requested(); }

// The top-most button or stick under the point; later in draw order wins.
Component* control_at(SceneObject& canvas, Vec2 point) {
    // The walk doesn't stop at the first match: each later live control under the point replaces
    // the earlier one.
    Component* best = nullptr;
    for (SceneObject* o : canvas.descendants(true, false)) {
        if (!usable(*o) || !o->get<RectTransform>() || !layout_rect(*o).contains(point)) continue;
        if (auto* b = o->get<TouchButton>(); b && b->live()) best = b;
        else if (auto* s = o->get<TouchStick>(); s && s->live()) best = s;
    }
    return best;
}

// Unlike control_at(), this returns the first match in the walk.
TouchLookArea* look_area_at(SceneObject& canvas, Vec2 point) {
    for (SceneObject* o : canvas.descendants(true, false)) {
        auto* area = o->get<TouchLookArea>();
        if (area && area->live() && usable(*o) && layout_rect(*o).contains(point)) return area;
    }
    return nullptr;
}

// An object outside any canvas counts as order 0.
int sorting_order_of(const SceneObject& o) {
    const Canvas* c = canvas_of(o);
    return c ? c->sorting_order : 0;
}

// False both when the component is gone and when it still exists but isn't live.
bool live_control(const Handle<Component>& h) {
    const Component* c = h.get();
    return c && c->live();
}

}  // namespace

PointerControls::Owned* PointerControls::find(int id) {
    const auto it = std::find_if(owned_.begin(), owned_.end(), [id](const Owned& p) { return p.id == id; });
    return it == owned_.end() ? nullptr : &*it;
}

// The role starts as look and changes only if the control proves to be a button or stick. A stick
// takes its value from the press point at once, without waiting for a move.
void PointerControls::take(int id, Vec2 window_px, Vec2 canvas_point, Component& control) {
    Owned p{id, Role::look, Handle<Component>(&control), window_px};
    if (auto* b = dynamic_cast<TouchButton*>(&control)) {
        p.role = Role::button;
        b->set_pressed(true);
    } else if (auto* s = dynamic_cast<TouchStick*>(&control)) {
        p.role = Role::stick;
        s->set_value(s->value_at(canvas_point));
    }
    owned_.push_back(p);
}

void PointerControls::press(const Context& ctx, int id, Vec2 window_px, Vec2 canvas_point) {
    if (find(id)) release(ctx, id, canvas_point);  // a lost up: never leave a control stuck
    SceneObject* hit = hit_test(ctx.world, canvas_point);
    const bool hit_in_kit = hit && ctx.canvas && hit->is_child_of(ctx.canvas);
    const int kit_order = ctx.canvas ? sorting_order_of(*ctx.canvas) : 0;
    // A tie goes to the kit: with the kit at order 10, a hit at 10 still lets a touch control try
    // first, while one at 11 skips it. With no kit canvas, whatever was hit counts as above.
    const bool ui_above = hit && !hit_in_kit && (!ctx.canvas || sorting_order_of(*hit) > kit_order);
    if (!ui_above && ctx.canvas) {
        if (Component* control = control_at(*ctx.canvas, canvas_point)) {
            take(id, window_px, canvas_point, *control);
            return;
        }
    }
    // The kit's own artwork (stick rings, look-area shading) is not UI to click.
    const bool to_router = hit && (!hit_in_kit || widget_for(hit));
    if (to_router && ctx.router) ctx.router->press(id, canvas_point);
    // The router may decline the press, so ownership is checked before falling through to the look
    // area.
    if (to_router && ctx.router && ctx.router->owned(id)) return;
    if (!ctx.canvas) return;
    if (TouchLookArea* area = look_area_at(*ctx.canvas, canvas_point)) take(id, window_px, canvas_point, *area);
}

void PointerControls::move(const Context& ctx, int id, Vec2 window_px, Vec2 canvas_point) {
    Owned* p = find(id);
    if (!p) {
        if (ctx.router) ctx.router->move(id, canvas_point);
        return;
    }
    // Deltas come from the stored position, so several moves in one frame add up: 40 px right,
    // then 10 back leaves 30, which contribute() reports as 3.0 on Mouse X.
    const Vec2 from = p->last_px;
    p->last_px = window_px;
    if (p->role == Role::look) look_px_ += window_px - from;
    else if (p->role == Role::stick)
        if (auto* s = dynamic_cast<TouchStick*>(p->control.get())) s->set_value(s->value_at(canvas_point));
}

void PointerControls::let_go(const Owned& p) {
    Component* c = p.control.get();
    if (auto* b = dynamic_cast<TouchButton*>(c)) {
        // Two fingers can hold one button; it stays pressed until the last of them leaves.
        const bool still_held = std::any_of(owned_.begin(), owned_.end(), [&](const Owned& o) {
            return o.id != p.id && o.control.get() == c;
        });
        b->set_pressed(still_held);
    } else if (auto* s = dynamic_cast<TouchStick*>(c)) {
        s->set_value(Vec2{0.f});
    }
}

void PointerControls::release(const Context& ctx, int id, Vec2 canvas_point) {
    const auto it = std::find_if(owned_.begin(), owned_.end(), [id](const Owned& p) { return p.id == id; });
    if (it == owned_.end()) {
        if (ctx.router) ctx.router->release(id, canvas_point);
        return;
    }
    // Copied because erase() invalidates the iterator, and let_go() must see the list without this
    // pointer.
    const Owned p = *it;
    owned_.erase(it);
    let_go(p);
    // Down and up before the frame saw it: still one frame of held.
    if (p.role == Role::button && p.fresh)
        if (auto* b = dynamic_cast<TouchButton*>(p.control.get())) taps_.push_back(b->control);
}

void PointerControls::prune() {
    for (std::size_t i = 0; i < owned_.size();) {
        if (live_control(owned_[i].control)) {
            ++i;
            continue;
        }
        // The index stays put after an erase, as the next entry has moved into this slot. If the
        // component is gone, both casts in let_go() yield null and nothing is written.
        const Owned p = owned_[i];
        owned_.erase(owned_.begin() + static_cast<std::ptrdiff_t>(i));
        let_go(p);
    }
}

void PointerControls::drop_all() {
    // The list is emptied before let_go() runs, so no other entry can keep a shared button
    // pressed.
    const std::vector<Owned> all = std::move(owned_);
    owned_.clear();
    for (const Owned& p : all) let_go(p);
    taps_.clear();
    look_px_ = Vec2{0.f};
}

void PointerControls::contribute(FrameInputs& out) const {
    for (const Owned& p : owned_) {
        // The pointer's position isn't checked here, so a button stays held after the finger
        // slides off it.
        if (p.role == Role::button) {
            if (const auto* b = dynamic_cast<const TouchButton*>(p.control.get())) out.touch_hold(b->control);
        } else if (p.role == Role::stick) {
            if (const auto* s = dynamic_cast<const TouchStick*>(p.control.get())) {
                out.add_axis(s->axis_x, s->value().x);
                out.add_axis(s->axis_y, s->value().y);
            }
        }
    }
    for (const std::string& name : taps_) out.touch_hold(name);
    // Window y grows downwards; dragging up looks up.
    out.add_axis("Mouse X", look_px_.x * kLookScale);
    out.add_axis("Mouse Y", -look_px_.y * kLookScale);
}

void PointerControls::end_frame() {
    // From here on, releasing these pointers adds no tap, since contribute() has already reported
    // them as held.
    for (Owned& p : owned_) p.fresh = false;
    taps_.clear();
    look_px_ = Vec2{0.f};
}

}  // namespace mf
