// Console commands of the enemies: `npcs` lists the living NPCs.
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/template.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/enemies/enemy_commands.hpp"

namespace game {

namespace {

using nlohmann::json;

// Four decimals are plenty for a tester and hide float noise.
double round4(float v) {
    const double r = std::round(static_cast<double>(v) * 1e4) / 1e4;
    return r == 0 ? 0.0 : r;
}

// The template an NPC was made from names its kind ("zombie"); a hand-built one goes by its name.
std::string kind_of(mf::SceneObject& o) {
    const mf::SceneObject* root = o.root();
    if (root && root->source_template()) return std::filesystem::path(root->source_template()->path()).stem().string();
    return o.name();
}

bool cmd_npcs(mf::CommandContext& c) {
    if (!c.args.empty()) return c.fail("usage: npcs");
    json list = json::array();
    for (AI* ai : c.world.find_all<AI>()) {
        if (!ai->alive()) continue;
        mf::SceneObject& o = ai->object();
        const CharacterDamage* dmg = ai->CharacterDamageComponent.get();
        const mf::Vec3 p = o.transform().position();
        const mf::SceneObject* t = ai->target.get();
        const std::string state = ai->state_name();
        list.push_back({{"name", o.name()},
                        {"kind", kind_of(o)},
                        {"state", state.empty() ? json(nullptr) : json(state)},
                        {"hitPoints", dmg ? dmg->hitPoints : 0.f},
                        {"position", json::array({round4(p.x), round4(p.y), round4(p.z)})},
                        {"target", t ? json(t->name()) : json(nullptr)},
                        {"faction", ai->factionNum}});
    }
    json j;
    j["count"] = list.size();
    j["npcs"] = std::move(list);
    c.out << j.dump() << "\n";
    return true;
}

}  // namespace

void register_enemy_commands(mf::Console& console) {
    console.add("npcs", "  the living NPCs as one line of JSON (name, kind, state, hitPoints, position, target, faction)",
                cmd_npcs);
    register_hostage_wave_commands(console);
}

}  // namespace game
