// Console commands for testers and tests: what the mission HUD shows and
// which notices and windows are up, read from the widgets themselves so they
// say what a player sees.
#include "game/mission/hud_commands.hpp"

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "engine/render/overlay_image.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/mission/ExtraItemADs.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/player/FPSPlayer.hpp"

namespace game {

namespace {

using mf::CommandContext;
using nlohmann::json;

// A missing widget and an empty label both give an empty string, so the JSON does not tell them
// apart.
std::string text_of(const mf::Handle<mf::Text>& h) {
    const mf::Text* t = h.get();
    return t ? t->text : std::string();
}

// Asks for the state in the hierarchy, so an object that is active itself but sits under a hidden
// parent counts as not shown.
bool shown(const mf::Handle<mf::SceneObject>& h) {
    const mf::SceneObject* o = h.get();
    return o && o->active_in_hierarchy();
}

// Only a missing GP_manager makes the command fail. Any other missing part falls back to an empty
// text, 0 or false, so the line has the same keys every time.
bool cmd_hud(CommandContext& c) {
    if (!c.args.empty()) return c.fail("usage: hud");
    GP_manager* gm = c.world.find_first<GP_manager>();
    if (!gm) return c.fail("no mission HUD: the scene has no GP_manager");
    const GP_MainC& hud = gm->GPMain;
    // Stays 0 if the bar, its bar_simple child or that child's image is absent, so 0 can mean an
    // empty bar or no bar.
    float fill = 0;
    if (const mf::SceneObject* bar = hud.powerbar.get())
        if (const mf::SceneObject* simple = bar->find_path("bar_simple"))
            if (const auto* img = simple->get<mf::Image>()) fill = img->fill_amount();
    bool marker = false;
    if (const FPSPlayer* player = c.world.find_first<FPSPlayer>())
        if (const mf::OverlayImage* img = player->hitmarkerGuiTexture.get()) marker = img->live();
    const mf::SceneObject* cross = hud.crossHair1.get();
    // A crosshair object without an image of its own is judged by its visibility alone.
    const auto* cross_img = cross ? cross->get<mf::Image>() : nullptr;
    json j;
    j["time"] = text_of(hud.TxtTime);
    j["kills"] = text_of(hud.TxtKill);
    j["ammoText"] = text_of(hud.TxtAmmo);
    j["grenadeText"] = text_of(hud.TxtGarnade);
    j["armourText"] = text_of(hud.TxtArmor);
    // Widened to double before rounding: 0.35f becomes about 0.34999999, times 1000 rounds to 350,
    // and 350 / 1000 prints as 0.35.
    j["healthFill"] = std::round(static_cast<double>(fill) * 1000) / 1000;  // as the bar shows it, not float noise
    j["scope"] = shown(gm->GPZoom.Zoomimage);
    // The scope view switches the reticle's images off while its object stays.
    j["crosshair"] = shown(hud.crossHair1) && (!cross_img || cross_img->enabled());
    j["hitMarker"] = marker;
    c.out << j.dump() << '\n';
    return true;
}

bool cmd_notices(CommandContext& c) {
    if (!c.args.empty()) return c.fail("usage: notices");
    const ExtraItemADs* ads = c.world.find_first<ExtraItemADs>();
    if (!ads) return c.fail("no mission HUD: the scene has no ExtraItemADs");
    // Made an array explicitly, because a default json value is null and an empty list would print
    // as null instead of []. The pending list below needs the same.
    json notices = json::array();
    for (const auto& n : ads->shown_notices()) notices.push_back({{"name", n.name}, {"slot", n.slot}, {"text", n.text}});
    json pending = json::array();
    for (const auto& p : ads->pending_calls())
        pending.push_back({{"name", p.name}, {"in", std::round(p.in * 1000) / 1000}});
    json j;
    j["notices"] = notices;
    j["windows"] = ads->open_windows();
    j["timescale"] = mf::time_scale();
    j["pending"] = pending;
    c.out << j.dump() << '\n';
    return true;
}

}  // namespace

// The handlers are local to this source file, so the console reaches them only through the names
// added here.
void register_hud_commands(mf::Console& console) {
    console.add("hud", "  what the mission HUD shows as one line of JSON", cmd_hud);
    console.add("notices", "  the notices shown (stack slot, text), the windows open, the time scale and the pending notice and freeze calls", cmd_notices);
}

}  // namespace game
