/*
 * Finds the element a canvas point lands on by walking the scene from its roots, passing the
 * nearest canvas down and keeping the best candidate so far in a Search. A second step climbs from
 * that hit to the component that will act on it, so a press on an image inside a button leads to
 * the button.
 */
#include "engine/ui/hit_test.hpp"

#include <climits>

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"

namespace mf {

namespace {

template <class T>
bool has_live(const SceneObject& o) {
    const T* c = o.get<T>();
    return c && c->live();
}

bool takes_hits(const SceneObject& o) {
    // Without either component layout_rect falls back to the parent's rect, so the object would
    // catch presses over an area that is not its own.
    if (!o.get<RectTransform>() && !o.get<Canvas>()) return false;
    if (const Image* img = o.get<Image>(); img && img->live() && img->hit_target) return true;
    if (const Text* txt = o.get<Text>(); txt && txt->live() && txt->hit_target) return true;
    return has_live<Button>(o) || has_live<Slider>(o) || has_live<Toggle>(o);
}

struct Search {
    Vec2 point;
    std::size_t visited = 0;
    SceneObject* best = nullptr;
    int best_order = INT_MIN;
};

// Pre-order walk; the visit count stands for draw order within a canvas.
// What lies in a scroll view is cut at its viewport, as it is drawn.
void visit(SceneObject& o, const Canvas* canvas, Search& s) {
    if (!o.active_in_hierarchy() || o.destroy_requested()) return;
    if (const Canvas* c = o.get<Canvas>()) {
        if (!c->live()) return;  // a switched-off canvas draws nothing below it
        // A nested canvas replaces the inherited one, so its own sorting_order ranks what lies
        // below it.
        canvas = c;
    }
    if (const SceneObject* parent = o.parent())
        if (const ScrollView* sv = parent->get<ScrollView>(); sv && sv->live())
            if (const RectTransform* vp = sv->viewport.get(); vp && &vp->object() != &o && !vp->world_rect().contains(s.point))
                return;
    ++s.visited;
    // The >= lets a later visit replace an equal order: for overlapping elements met with orders
    // 0, 5, 5, 0, the second 5 wins.
    if (canvas && takes_hits(o) && layout_rect(o).contains(s.point) &&
        (!s.best || canvas->sorting_order >= s.best_order)) {
        s.best = &o;
        s.best_order = canvas->sorting_order;
    }
    for (SceneObject* child : o.children()) visit(*child, canvas, s);
}

}  // namespace

SceneObject* hit_test(World& world, Vec2 canvas_point) {
    Search s{canvas_point};
    for (SceneObject* root : world.roots()) visit(*root, nullptr, s);
    return s.best;
}

Component* widget_for(SceneObject* hit) {
    for (SceneObject* o = hit; o; o = o->parent()) {
        if (Button* b = o->get<Button>(); b && b->live()) return b;
        if (Toggle* t = o->get<Toggle>(); t && t->live()) return t;
        if (Slider* sl = o->get<Slider>(); sl && sl->live()) return sl;
        if (ScrollView* sv = o->get<ScrollView>(); sv && sv->live()) return sv;
        // Tested last, so a widget on the canvas object itself still counts.
        if (o->get<Canvas>()) break;
    }
    return nullptr;
}

}  // namespace mf
