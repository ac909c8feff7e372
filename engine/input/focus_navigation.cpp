/*
 * Drives a menu from pad, stick or arrow-key directions and keeps a highlight rect over the
 * focused widget. Each frame input() reduces the touch kit's axes to a push along one axis,
 * navigate() turns it into a slider step or a choice among the candidates, and set_focus() stores
 * the choice, scrolls to it and moves the highlight. The latest enabled live FocusNavigation
 * supplies the candidates, the highlight and the cancel entries. Widgets and navigations are kept
 * as handles and checked again at each use, because either can disappear between frames.
 */
#include "engine/input/focus_navigation.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/input/touch_controls.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/modal_panel.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/toggle.hpp"

namespace mf {

namespace {

// The RectTransform test matters beyond this function: centre_of(), scroll_into_view() and
// place_highlight() dereference the transform without a check and rely on it.
bool selectable(Component& c) {
    if (!c.live() || !input_reaches(c.object()) || !c.object().get<RectTransform>()) return false;
    if (auto* b = dynamic_cast<Button*>(&c)) return b->interactable;
    if (auto* t = dynamic_cast<Toggle*>(&c)) return t->interactable;
    if (auto* s = dynamic_cast<Slider*>(&c)) return s->interactable;
    return false;
}

Vec2 centre_of(const Component& c) {
    const Rect r = c.object().get<RectTransform>()->world_rect();
    return (r.min + r.max) * 0.5f;
}

// Moves the content of every scroll view above `widget` so the widget's rect is inside the viewport.
void scroll_into_view(Component& widget) {
    const Rect w = widget.object().get<RectTransform>()->world_rect();
    for (SceneObject* o = widget.object().parent(); o; o = o->parent()) {
        ScrollView* sv = o->get<ScrollView>();
        if (!sv) continue;
        RectTransform* content = sv->content.get();
        const RectTransform* viewport = sv->viewport.get();
        if (!content || !viewport) continue;
        const Rect v = viewport->world_rect();
        Vec2 shift{0.f};
        if (sv->horizontal) {
            // With a viewport spanning 0 to 400 and a widget at 380 to 450, shift.x is 400 - 450 =
            // -50. A widget sticking out on both sides gets its left edge aligned.
            if (w.min.x < v.min.x) shift.x = v.min.x - w.min.x;
            else if (w.max.x > v.max.x) shift.x = v.max.x - w.max.x;
        }
        if (sv->vertical) {
            // Y points up, so max.y is the top edge. It is tested first, so a widget taller than
            // the viewport on both ends shows its top.
            if (w.max.y > v.max.y) shift.y = v.max.y - w.max.y;
            else if (w.min.y < v.min.y) shift.y = v.min.y - w.min.y;
        }
        sv->set_content_position(content->anchored_position + shift);
    }
}

}  // namespace

void FocusNavigation::reflect(TypeBuilder<FocusNavigation>& t) {
    t.field("highlight", &FocusNavigation::highlight)
        .field("highlight_padding", &FocusNavigation::highlight_padding)
        .field("on_cancel", &FocusNavigation::on_cancel);
}

void FocusNavigation::on_enable() {
    if (auto* f = object().world().subsystem<UiFocus>()) f->add_navigation(*this);
}

void FocusNavigation::on_disable() {
    if (auto* f = object().world().subsystem<UiFocus>()) f->remove_navigation(*this);
    // Once unregistered, this component's highlight is out of place_highlight()'s reach, so it has
    // to be hidden here.
    if (RectTransform* h = highlight.get()) h->object().set_active(false);
}

void UiFocus::add_navigation(FocusNavigation& n) {
    // Removing first prevents duplicates and puts a re-enabled navigation last, where navigation()
    // looks first.
    remove_navigation(n);
    navigations_.emplace_back(&n);
}

void UiFocus::remove_navigation(const FocusNavigation& n) {
    std::erase_if(navigations_, [&n](const Handle<FocusNavigation>& h) { return h.get() == &n || !h.get(); });
}

// Searches from the newest entry, so a dialog enabled over a menu takes the input, and the menu
// gets it back when the dialog is disabled.
FocusNavigation* UiFocus::navigation() const {
    for (auto it = navigations_.rbegin(); it != navigations_.rend(); ++it)
        if (FocusNavigation* n = it->get(); n && n->live()) return n;
    return nullptr;
}

// An unselectable widget reads as no focus, but the handle is kept, so the focus returns if the
// widget becomes selectable again.
Component* UiFocus::focused() const {
    Component* c = focused_.get();
    return c && selectable(*c) ? c : nullptr;
}

std::vector<Component*> UiFocus::candidates(FocusNavigation& nav) const {
    std::vector<Component*> out;
    for (SceneObject* o : nav.object().descendants(true, false))
        for (const auto& c : o->components())
            if (selectable(*c)) out.push_back(c.get());
    return out;
}

void UiFocus::set_focus(Component* widget) {
    focused_ = Handle<Component>(widget);
    // Scrolling moves the widget, so it has to come before the highlight is placed.
    if (widget) scroll_into_view(*widget);
    place_highlight();
}

void UiFocus::navigate(Vec2 dir) {
    FocusNavigation* nav = navigation();
    if (!nav) return;
    Component* from = focused();
    if (auto* s = dynamic_cast<Slider*>(from); s && dir.x != 0) {
        // One push is a tenth of the range: on a slider from 0 to 200, right adds 20. Vertical
        // pushes skip this branch and can leave the slider.
        s->set_value(s->value() + (s->max_value - s->min_value) * 0.1f * dir.x);
        return;
    }
    const std::vector<Component*> all = candidates(*nav);
    if (all.empty()) return;
    if (!from) {
        // The first push picks the widget nearest the top-left corner.
        const auto first = std::min_element(all.begin(), all.end(), [](Component* a, Component* b) {
            const Vec2 pa = centre_of(*a), pb = centre_of(*b);
            // Y points up, so a high widget scores low, and height weighs four times as much as x:
            // (50, 700) gives -2750 and beats (400, 710) with -2440.
            return pa.x - pa.y * 4 < pb.x - pb.y * 4;
        });
        set_focus(*first);
        return;
    }
    const Vec2 origin = centre_of(*from);
    Component* best = nullptr;
    float best_score = 0;
    for (Component* c : all) {
        if (c == from) continue;
        const Vec2 d = centre_of(*c) - origin;
        // dir has length 1, so `along` is the distance ahead and `across` the sideways distance
        // from the line of the push.
        const float along = d.x * dir.x + d.y * dir.y;
        const float across = std::abs(d.x * dir.y - d.y * dir.x);
        // Only what lies ahead, within 60 degrees of the push.
        if (along <= 1 || across > along * 1.8f) continue;
        // Sideways distance counts double: a widget 100 straight ahead scores 100 and beats one 60
        // ahead and 30 aside, which scores 120. On a tie the earlier candidate stays.
        const float score = along + across * 2;
        if (!best || score < best_score) {
            best = c;
            best_score = score;
        }
    }
    // With nothing ahead the focus stays where it is; it does not wrap round.
    if (best) set_focus(best);
}

void UiFocus::submit() {
    Component* c = focused();
    if (auto* b = dynamic_cast<Button*>(c)) b->click();
    else if (auto* t = dynamic_cast<Toggle*>(c)) t->toggle();
}

void UiFocus::cancel() {
    if (FocusNavigation* nav = navigation()) invoke_entries(nav->on_cancel, {}, "FocusNavigation '" + nav->object().path() + "' on_cancel");
}

void UiFocus::place_highlight() {
    FocusNavigation* nav = navigation();
    if (!nav) return;
    RectTransform* h = nav->highlight.get();
    if (!h) return;
    Component* c = focused();
    h->object().set_active(c != nullptr);
    if (!c) return;
    const Rect r = c->object().get<RectTransform>()->world_rect();
    const Rect parent = h->parent_rect();
    // Both anchors sit on the parent's min corner and the pivot is the centre, so the position is
    // the widget's centre relative to that corner. For a parent at (0, 0), a widget from (100, 40)
    // to (300, 80) and padding 10, that gives position (200, 60) and size 220 by 60.
    h->anchor_min = h->anchor_max = Vec2{0.f};
    h->pivot = Vec2{0.5f};
    h->anchored_position = (r.min + r.max) * 0.5f - parent.min;
    h->size = (r.max - r.min) + Vec2{nav->highlight_padding * 2};
}

void UiFocus::input(World& world) {
    const TouchControls* kit = world.subsystem<TouchControls>();
    if (!kit || !navigation()) {
        // Forgetting the direction makes one that is still held count as a fresh push once a
        // navigation appears.
        held_dir_ = Vec2{0.f};
        return;
    }
    const Vec2 pad{kit->axis_raw("Xbox Dpad X"), kit->axis_raw("Xbox Dpad Y")};
    const Vec2 stick{kit->axis_raw("Joystick Move X"), kit->axis_raw("Joystick Move Y")};
    const Vec2 raw = std::abs(pad.x) + std::abs(pad.y) > 0 ? pad : stick;
    Vec2 dir{0.f};
    // The stronger axis wins and a tie goes to horizontal: (0.6, -0.7) becomes (0, -1).
    if (std::max(std::abs(raw.x), std::abs(raw.y)) >= kPushThreshold)
        dir = std::abs(raw.x) >= std::abs(raw.y) ? Vec2{raw.x > 0 ? 1.f : -1.f, 0.f}
                                                 : Vec2{0.f, raw.y > 0 ? 1.f : -1.f};
    const float now = static_cast<float>(world.clock().unscaled_now);
    if (dir == Vec2{0.f}) {
        held_dir_ = dir;
    } else if (dir != held_dir_) {
        // Changing direction without passing through the centre is a new push too. Held from
        // second 10, a direction fires at about 10, 10.4 and 10.52.
        held_dir_ = dir;
        next_repeat_ = now + kRepeatDelay;
        navigate(dir);
    } else if (now >= next_repeat_) {
        // Counted from now, not from the missed due time, so a long frame yields one repeat and
        // not a burst.
        next_repeat_ = now + kRepeatEvery;
        navigate(dir);
    }
    // Runs after the push, so a direction and a submit in the same frame press the newly focused
    // widget.
    if (kit->went_down("UI Submit")) submit();
    if (kit->went_down("UI Cancel")) cancel();
    // Widgets move (panels slide, lists scroll): the frame follows.
    place_highlight();
}

void UiFocus::scene_unloading(World&) {
    navigations_.clear();
    focused_ = {};
    held_dir_ = Vec2{0.f};
}

}  // namespace mf
