// The screen-layout audit shared by the layout tests and the `layout` command.
#include "app/layout_audit.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ostream>

#include "engine/console/console.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/input/touch_widgets.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/modal_panel.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_screen.hpp"

namespace mf::app {

namespace {

// Disabled widgets do not count: the component must exist and be live.
bool is_control(const SceneObject& o) {
    auto live = [](const Component* c) { return c && c->live(); };
    return live(o.get<TouchButton>()) || live(o.get<TouchStick>()) || live(o.get<Button>()) || live(o.get<Slider>());
}

std::string describe(Rect r) {
    return "[" + std::to_string(r.min.x) + "," + std::to_string(r.min.y) + " .. " + std::to_string(r.max.x) + "," +
           std::to_string(r.max.y) + "]";
}

}  // namespace

// The comparisons are strict on both axes: spans 0 to 10 and 10 to 20 only touch, since 10 < 10 is
// false.
bool overlap(Rect a, Rect b) { return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y; }

// Climbs from inner towards its root. The walk starts at inner itself, which is why an object is
// within itself.
bool within(const SceneObject& inner, const SceneObject& outer) {
    for (const SceneObject* o = &inner; o; o = o->parent())
        if (o == &outer) return true;
    return false;
}

// Collects widgets canvas by canvas, in the order descendants() returns them, with rectangles from
// layout_rect(). An object that is both control and read-out is listed once, as a control.
std::vector<LaidOutWidget> laid_out_widgets(World& world) {
    std::vector<LaidOutWidget> out;
    for (Canvas* canvas : world.find_all<Canvas>()) {
        const CanvasFrame frame = canvas->frame();
        const std::vector<SceneObject*> all = canvas->object().descendants(false, false);
        // An open modal window dims what was drawn before it and takes its
        // taps: only the window and what is drawn over it are on screen.
        // The first object input reaches is the top window itself.
        std::size_t first_seen = 0;
        // With no modal window input reaches each object and first_seen stays 0. If input reaches
        // none, find_if returns end and the loop skips this canvas.
        if (std::any_of(all.begin(), all.end(), [](const SceneObject* o) { return !input_reaches(*o); })) {
            const auto top = std::find_if(all.begin(), all.end(), [](const SceneObject* o) { return input_reaches(*o); });
            first_seen = static_cast<std::size_t>(top - all.begin());
        }
        for (std::size_t i = first_seen; i < all.size(); ++i) {
            SceneObject* o = all[i];
            if (!o->get<RectTransform>()) continue;
            const Rect r = layout_rect(*o);
            const Text* text = o->get<Text>();
            const Image* image = o->get<Image>();
            // Empty text shows nothing and is left out. An image counts only below 90% of the
            // canvas width: on a 1000-unit canvas, one 890 wide is a read-out and one 950 wide a
            // backdrop, whatever its height.
            const bool readout = (text && text->live() && !text->text.empty()) ||
                                 (image && image->live() && r.size().x < frame.full.size().x * 0.9f);
            if (is_control(*o) || readout) out.push_back(LaidOutWidget{o, r, is_control(*o)});
        }
    }
    return out;
}

// First checks each widget against the safe area of its own canvas, then compares each pair once,
// as j starts after i. An empty result means no problem was found.
std::vector<std::string> layout_problems(const std::vector<LaidOutWidget>& all) {
    std::vector<std::string> problems;
    for (const LaidOutWidget& w : all) {
        const Rect safe = canvas_of(*w.object)->frame().safe;
        // Half a unit of slack on each side: with the safe edge at 40, a widget starting at 39.6
        // passes and one at 39.4 is reported.
        const bool inside = w.rect.min.x >= safe.min.x - 0.5f && w.rect.min.y >= safe.min.y - 0.5f &&
                            w.rect.max.x <= safe.max.x + 0.5f && w.rect.max.y <= safe.max.y + 0.5f;
        if (!inside) problems.push_back(w.object->path() + " " + describe(w.rect) + " outside " + describe(safe));
    }
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const LaidOutWidget& a = all[i];
            const LaidOutWidget& b = all[j];
            if (within(*a.object, *b.object) || within(*b.object, *a.object)) continue;  // a label on its button
            // Without a control in the pair, only two texts are compared; image over image and
            // image under text pass.
            const bool texts = a.object->get<Text>() && b.object->get<Text>();
            if (!a.control && !b.control && !texts) continue;  // a bar's glow may lie under the bar
            if (overlap(a.rect, b.rect))
                problems.push_back(a.object->path() + " " + describe(a.rect) + " overlaps " + b.object->path() + " " +
                                   describe(b.rect));
        }
    return problems;
}

void add_layout_command(Console& console) {
    console.add("layout", "  check the widgets on screen: inside the safe area, no control covering another",
                [](CommandContext& c) {
                    const std::vector<LaidOutWidget> widgets = laid_out_widgets(c.world);
                    const Vec2 screen = ui_screen(c.world).size();
                    nlohmann::json controls = nlohmann::json::array();
                    for (const LaidOutWidget& w : widgets) {
                        if (!w.control) continue;
                        // Screen pixels from the top left, where touches land.
                        const float k = canvas_of(*w.object)->frame().scale;
                        const TouchButton* button = w.object->get<TouchButton>();
                        const TouchStick* stick = w.object->get<TouchStick>();
                        // A touch button goes by its control and a stick by its axis_x; other
                        // controls fall back to the object name.
                        const std::string name = button ? button->control : stick ? stick->axis_x : w.object->name();
                        // Scaling by k gives pixels, and y flips because canvas y grows upward, so
                        // max.y becomes the top edge. With a screen height of 720 and k of 1.5, y
                        // 10 to 60 turns into 630 to 705.
                        controls.push_back({{"name", name},
                                            {"rect", {w.rect.min.x * k, screen.y - w.rect.max.y * k, w.rect.max.x * k,
                                                      screen.y - w.rect.min.y * k}}});
                    }
                    const nlohmann::json report{{"screen", {screen.x, screen.y}},
                                                {"widgets", widgets.size()},
                                                {"controls", controls},
                                                {"problems", layout_problems(widgets)}};
                    c.out << report.dump() << '\n';
                    // The command succeeds even when problems were found; a caller has to read the
                    // problems array.
                    return true;
                });
}

}  // namespace mf::app
