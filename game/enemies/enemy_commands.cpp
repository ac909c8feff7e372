// Console commands of the enemies: `npcs` lists the living NPCs, `specials`
// the scripted special actors.
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/template.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/AI_For_Zombie.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/enemies/SetPieces.hpp"
#include "game/enemies/Suicide.hpp"
#include "game/enemies/snowman.hpp"
#include "game/enemies/enemy_commands.hpp"

namespace game {

namespace {

using nlohmann::json;

// Four decimals are plenty for a tester and hide float noise.
double round4(float v) {
    // Widened to double before scaling: 1.23456 becomes 12345.6, rounds to 12346 and comes out as
    // 1.2346.
    const double r = std::round(static_cast<double>(v) * 1e4) / 1e4;
    // A tiny negative such as -0.00001 rounds to negative zero, which would print as -0.0; this
    // makes it plain 0.
    return r == 0 ? 0.0 : r;
}

// The template an NPC was made from names its kind ("zombie"); a hand-built one goes by its name.
std::string kind_of(mf::SceneObject& o) {
    // The template is looked up on the topmost object, so an AI sitting on a child still reports
    // the kind of the whole NPC.
    const mf::SceneObject* root = o.root();
    if (root && root->source_template()) return std::filesystem::path(root->source_template()->path()).stem().string();
    return o.name();
}

// Gathers one JSON object per living AI and prints them as a single line. With no NPC alive it
// still succeeds, giving count 0 and an empty array.
bool cmd_npcs(mf::CommandContext& c) {
    if (!c.args.empty()) return c.fail("usage: npcs");
    json list = json::array();
    for (AI* ai : c.world.find_all<AI>()) {
        if (!ai->alive()) continue;
        mf::SceneObject& o = ai->object();
        // May be null for an NPC without a damage component, in which case hitPoints is reported
        // as 0 below; an empty state name and a missing target become null instead.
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
    // The size has to be read before the next line moves the list away.
    j["count"] = list.size();
    j["npcs"] = std::move(list);
    c.out << j.dump() << "\n";
    return true;
}

// T must derive from SpecialActor: its special_* calls fill each column except the name, which
// comes from the object. A further kind of special therefore needs only another call in
// cmd_specials.
template <class T>
void list_specials(mf::World& w, json& out) {
    // Inactive ones too: a bomber that went off is switched off where it stood.
    for (T* c : w.find_all<T>(true)) {
        const SpecialActor& s = *c;
        // Distance and hp are optional. An actor that has none prints null, which a reader can
        // tell apart from a real 0.
        const std::optional<float> d = s.special_distance();
        const std::optional<float> hp = s.special_hp();
        out.push_back({{"name", c->object().name()},
                       {"kind", s.special_kind()},
                       {"behavior", s.special_behavior()},
                       {"distance", d ? json(round4(*d)) : json(nullptr)},
                       {"hp", hp ? json(round4(*hp)) : json(nullptr)},
                       {"dead", s.special_dead()}});
    }
}

// The calls append to one shared array, so the output is grouped by type in the order written here
// and count covers all the groups.
bool cmd_specials(mf::CommandContext& c) {
    if (!c.args.empty()) return c.fail("usage: specials");
    json list = json::array();
    list_specials<AI_For_Zombie>(c.world, list);
    list_specials<Suicide>(c.world, list);
    list_specials<snowman>(c.world, list);
    list_specials<AttackonCamera>(c.world, list);
    list_specials<CarMovement>(c.world, list);
    list_specials<EvilLaughing3level>(c.world, list);
    list_specials<DogEating>(c.world, list);
    list_specials<Helpme>(c.world, list);
    list_specials<ZombieController>(c.world, list);
    json j;
    j["count"] = list.size();
    j["specials"] = std::move(list);
    c.out << j.dump() << "\n";
    return true;
}

}  // namespace

void register_enemy_commands(mf::Console& console) {
    console.add("npcs", "  the living NPCs as one line of JSON (name, kind, state, hitPoints, position, target, faction)",
                cmd_npcs);
    // Registered from here so that a caller of this function gets the hostage and wave commands as
    // well.
    register_hostage_wave_commands(console);
    console.add("specials", "  the special actors as one line of JSON (name, kind, behavior, distance, hp, dead)",
                cmd_specials);
}

}  // namespace game
