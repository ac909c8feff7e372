// Console commands that look into the simulation: spawn templates, cast rays,
// list overlaps and query paths.
#include "engine/console/simulation_commands.hpp"

#include <cmath>

#include "engine/console/command_text.hpp"
#include "engine/console/console.hpp"
#include "engine/core/error.hpp"
#include "engine/core/world.hpp"
#include "engine/math/format.hpp"
#include "engine/navigation/navigation.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/scene/template.hpp"

namespace mf {

namespace {

// Reads operands [first, first + count) as coordinates (finite, within
// +-kMaxCoordinate); a NaN or a far-off value would reach Bullet and Detour,
// so the first bad one is reported by name and nothing runs.
bool parse_coords(const CommandContext& c, std::size_t first, std::size_t count, const char* const* names,
                  float* out, std::string* error) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& text = c.args[first + i];
        const auto v = console_text::parse_coordinate(text);
        if (!v) {
            set_error(error, std::string(names[i]) + " '" + text + "' is not a finite number within +-" +
                                 fmt_float(console_text::kMaxCoordinate));
            return false;
        }
        out[i] = *v;
    }
    return true;
}

// spawn TEMPLATE X Y Z [YAW]: instantiates a template and prints its path.
bool cmd_spawn(CommandContext& c) {
    static constexpr const char* names[] = {"X", "Y", "Z", "YAW"};
    float v[4] = {0, 0, 0, 0};
    if (c.args.size() != 4 && c.args.size() != 5) return c.fail("usage: spawn TEMPLATE X Y Z [YAW]");
    if (std::string why; !parse_coords(c, 1, c.args.size() - 1, names, v, &why)) return c.fail("spawn: " + why);
    std::string err;
    const auto tpl = c.world.templates().load(c.args[0], &err);
    if (!tpl) return c.fail(err);
    SceneObject* obj = c.world.instantiate(*tpl, Vec3{v[0], v[1], v[2]}, quat_from_euler({0, v[3], 0}));
    if (!obj) return c.fail("the template could not be built");
    c.out << obj->path() << "\n";
    return true;
}

// Four decimals are plenty for a tester and hide float noise (5.7e-06 reads 0).
std::string num(float v) {
    const float r = std::round(v * 1e4f) / 1e4f;
    return fmt_float(r == 0 ? 0.f : r);
}
std::string vec(Vec3 v) { return num(v.x) + " " + num(v.y) + " " + num(v.z); }

// A mask argument: an integer bit mask (-1 or 4294967295 for all); the default
// is every layer but the no-cast one.
bool parse_mask(const CommandContext& c, std::size_t i, LayerMask& mask, std::string* error) {
    if (c.args.size() <= i) return true;
    const auto v = console_text::parse_mask_bits(c.args[i]);
    if (!v) {
        set_error(error, "MASK '" + c.args[i] + "' is not a 32-bit layer mask");
        return false;
    }
    mask.bits = *v;
    return true;
}

// ray X Y Z DX DY DZ [MAXDIST] [MASK]: the first hit or "none".
bool cmd_ray(CommandContext& c) {
    float v[7] = {0, 0, 0, 0, 0, 0, 1000};
    LayerMask mask = kDefaultMask;
    const std::size_t n = c.args.size();
    static constexpr const char* names[] = {"X", "Y", "Z", "DX", "DY", "DZ", "MAXDIST"};
    if (n < 6 || n > 8) return c.fail("usage: ray X Y Z DX DY DZ [MAXDIST] [MASK]");
    // A zero direction or a distance of 0 or less is a valid ray that hits nothing.
    if (std::string why; !parse_coords(c, 0, n >= 7 ? 7 : 6, names, v, &why) || !parse_mask(c, 7, mask, &why))
        return c.fail("ray: " + why);
    RaycastHit hit;
    if (!physics(c.world).ray_cast({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, v[6], hit, {mask})) {
        c.out << "none\n";
        return true;
    }
    c.out << (hit.object ? hit.object->path() : std::string("?")) << " point " << vec(hit.point) << " distance "
          << num(hit.distance) << " normal " << vec(hit.normal) << "\n";
    return true;
}

// overlap X Y Z R [MASK]: the object paths of the colliders in the sphere.
bool cmd_overlap(CommandContext& c) {
    float v[4];
    LayerMask mask = kDefaultMask;
    static constexpr const char* names[] = {"X", "Y", "Z", "R"};
    if (c.args.size() < 4 || c.args.size() > 5) return c.fail("usage: overlap X Y Z R [MASK]");
    if (std::string why; !parse_coords(c, 0, 4, names, v, &why) || !parse_mask(c, 4, mask, &why))
        return c.fail("overlap: " + why);
    if (v[3] < 0) return c.fail("overlap: R '" + c.args[3] + "' is negative");
    std::string line;
    for (Collider* col : physics(c.world).overlap_sphere({v[0], v[1], v[2]}, v[3], {mask})) {
        if (!line.empty()) line += ", ";
        line += col->object().path();
    }
    c.out << (line.empty() ? "none" : line) << "\n";
    return true;
}

// path X Y Z X Y Z: "ok LENGTH CORNERS" or "none".
bool cmd_path(CommandContext& c) {
    float v[6];
    static constexpr const char* names[] = {"X", "Y", "Z", "X2", "Y2", "Z2"};
    if (c.args.size() != 6) return c.fail("usage: path X Y Z X Y Z");
    if (std::string why; !parse_coords(c, 0, 6, names, v, &why)) return c.fail("path: " + why);
    Navigation* nav = c.world.subsystem<Navigation>();
    const auto p = nav ? nav->find_path({v[0], v[1], v[2]}, {v[3], v[4], v[5]}) : std::nullopt;
    if (!p || p->partial) {
        c.out << "none\n";
        return true;
    }
    c.out << "ok " << num(p->length) << " " << p->corners.size() << "\n";
    return true;
}

}  // namespace

void add_simulation_commands(Console& console) {
    console.add("ray", "X Y Z DX DY DZ [MAXDIST] [MASK]  the first hit: object, point, distance, normal", cmd_ray);
    console.add("overlap", "X Y Z R [MASK]  objects whose colliders touch the sphere", cmd_overlap);
    console.add("path", "X Y Z X Y Z  ok LENGTH CORNERS, or none", cmd_path);
    console.add("spawn", "TEMPLATE X Y Z [YAW]  instantiate a template and print its path", cmd_spawn);
}

}  // namespace mf
