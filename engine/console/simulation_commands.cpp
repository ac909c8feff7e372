// Console commands that look into the simulation: spawn templates, cast rays,
// list overlaps and query paths.
#include "engine/console/simulation_commands.hpp"

#include "engine/console/command_text.hpp"
#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "engine/math/format.hpp"
#include "engine/scene/template.hpp"

namespace mf {

namespace {

bool parse_floats(const CommandContext& c, std::size_t first, std::size_t count, float* out) {
    for (std::size_t i = 0; i < count; ++i) {
        const auto v = console_text::parse_float(c.args[first + i]);
        if (!v) return false;
        out[i] = *v;
    }
    return true;
}

// spawn TEMPLATE X Y Z [YAW]: instantiates a template and prints its path.
bool cmd_spawn(CommandContext& c) {
    float v[4] = {0, 0, 0, 0};
    if ((c.args.size() != 4 && c.args.size() != 5) || !parse_floats(c, 1, c.args.size() - 1, v))
        return c.fail("usage: spawn TEMPLATE X Y Z [YAW]");
    std::string err;
    const auto tpl = c.world.templates().load(c.args[0], &err);
    if (!tpl) return c.fail(err);
    SceneObject* obj = c.world.instantiate(*tpl, Vec3{v[0], v[1], v[2]}, quat_from_euler({0, v[3], 0}));
    if (!obj) return c.fail("the template could not be built");
    c.out << obj->path() << "\n";
    return true;
}

}  // namespace

void add_simulation_commands(Console& console) {
    console.add("spawn", "TEMPLATE X Y Z [YAW]  instantiate a template and print its path", cmd_spawn);
}

}  // namespace mf
