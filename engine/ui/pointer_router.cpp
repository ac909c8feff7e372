/*
 * Tracks which widget each pressed pointer holds and turns presses, moves and releases into
 * button, toggle, slider and scroll view calls. press() records the pointer with the widget found
 * by hit testing, move() feeds that widget wherever the pointer goes, and release() or cancel()
 * takes the entry out before telling the widget. Widgets are kept as handles and looked up again
 * on each event.
 */
#include "engine/ui/pointer_router.hpp"

#include <algorithm>

#include "engine/core/world.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/hit_test.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/toggle.hpp"

namespace mf {

namespace {

void slide_to(Slider& s, Vec2 point) {
    if (!s.interactable) return;
    const Rect r = layout_rect(s.object());
    // On a track from x 100 to 300, a point at 150 gives 0.25; drag_to clamps points beyond the
    // ends.
    s.drag_to(inverse_lerp(r.min.x, r.max.x, point.x));
}

}  // namespace

const PointerRouter::Pointer* PointerRouter::find(int id) const {
    const auto it = std::find_if(pointers_.begin(), pointers_.end(), [id](const Pointer& p) { return p.id == id; });
    return it == pointers_.end() ? nullptr : &*it;
}

// Removed before any listener runs, so listeners see the pointer as released.
PointerRouter::Pointer PointerRouter::take(int id) {
    const auto it = std::find_if(pointers_.begin(), pointers_.end(), [id](const Pointer& p) { return p.id == id; });
    if (it == pointers_.end()) return Pointer{-1, {}, Vec2{0.f}};
    Pointer p = *it;
    pointers_.erase(it);
    return p;
}

void PointerRouter::press(int id, Vec2 canvas_point) {
    if (find(id)) cancel(id);  // a lost up: never leave a button stuck down
    SceneObject* hit = hit_test(world_, canvas_point);
    if (!hit) return;
    Component* widget = widget_for(hit);
    // Recorded even when no widget was found, so a press on a bare background still counts as
    // owned.
    pointers_.push_back(Pointer{id, Handle<Component>(widget), canvas_point});
    if (auto* b = dynamic_cast<Button*>(widget)) b->pointer_down();
    else if (auto* s = dynamic_cast<Slider*>(widget)) slide_to(*s, canvas_point);
}

void PointerRouter::move(int id, Vec2 canvas_point) {
    const auto it = std::find_if(pointers_.begin(), pointers_.end(), [id](const Pointer& p) { return p.id == id; });
    if (it == pointers_.end()) return;
    const Vec2 from = it->last;
    // Copied out, since a listener that presses or releases can reallocate or shift pointers_ and
    // invalidate the iterator.
    const Handle<Component> held = it->widget;
    it->last = canvas_point;  // stored before any listener may press or release
    Component* widget = held.get();
    if (auto* s = dynamic_cast<Slider*>(widget)) slide_to(*s, canvas_point);
    else if (auto* sv = dynamic_cast<ScrollView*>(widget)) sv->drag(canvas_point - from);
}

void PointerRouter::release(int id, Vec2 canvas_point) {
    if (!find(id)) return;
    Pointer p = take(id);
    Component* widget = p.widget.get();
    if (!widget) return;
    // Tested before pointer_up(), so nothing that call sets off can change the answer.
    const bool same = widget_for(hit_test(world_, canvas_point)) == widget;
    if (auto* b = dynamic_cast<Button*>(widget)) {
        b->pointer_up();
        if (same) b->click();
    } else if (auto* t = dynamic_cast<Toggle*>(widget)) {
        if (same) t->toggle();
    } else if (auto* s = dynamic_cast<Slider*>(widget)) {
        slide_to(*s, canvas_point);
    }
}

void PointerRouter::cancel(int id) {
    if (!find(id)) return;
    const Pointer p = take(id);
    // Only a button needs undoing: a toggle acts on release alone, and a slider keeps the value it
    // was dragged to.
    if (auto* b = dynamic_cast<Button*>(p.widget.get())) b->pointer_up();
}

bool PointerRouter::owned(int id) const { return find(id) != nullptr; }

Component* PointerRouter::owner(int id) const {
    const Pointer* p = find(id);
    return p ? p->widget.get() : nullptr;
}

PointerRouter& pointer_router() {
    return world().require_subsystem<PointerRouter>();
}

}  // namespace mf
