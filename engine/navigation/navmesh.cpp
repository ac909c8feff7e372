/*
 * Turns the Primitive geometry under a level root into a Detour navmesh in two stages. Baking
 * gathers world triangles into one soup, cuts the area into square tiles and stores each tile's
 * Recast layers as bytes in a NavMeshBake. NavMesh::create then copies those layers, feeds them to
 * a dtTileCache and lets that cache build the dtNavMesh tiles. Bakes of template instances are
 * shared through a process-wide map, so obstacles change only a mesh's own tile cache and navmesh,
 * never the bake. Obstacle calls queue a change in the tile cache and then flush it, which
 * rebuilds the touched tiles.
 */
#include "engine/navigation/navmesh.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>

#include <fmt/format.h>

#include "DetourCommon.h"
#include "DetourNavMeshBuilder.h"
#include "DetourTileCacheBuilder.h"
#include "engine/base/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/navigation/nav_detail.hpp"
#include "engine/scene/template.hpp"

namespace mf {

using namespace nav_detail;

namespace {

// Layers are small and live in memory; compressing them buys nothing here.
struct CopyCompressor final : dtTileCacheCompressor {
    int maxCompressedSize(const int buffer_size) override { return buffer_size; }
    dtStatus compress(const unsigned char* buffer, const int buffer_size, unsigned char* compressed,
                      const int max_size, int* compressed_size) override {
        // Both directions check the target's capacity first, because the caller supplies the
        // buffer and memcpy would run past its end.
        if (buffer_size > max_size) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(compressed, buffer, static_cast<std::size_t>(buffer_size));
        *compressed_size = buffer_size;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressed_size, unsigned char* buffer,
                        const int max_size, int* buffer_size) override {
        if (compressed_size > max_size) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(buffer, compressed, static_cast<std::size_t>(compressed_size));
        *buffer_size = compressed_size;
        return DT_SUCCESS;
    }
};

// Every walkable poly gets the walk flag, which the default query filter accepts.
struct FlagPolys final : dtTileCacheMeshProcess {
    void process(dtNavMeshCreateParams* params, unsigned char* areas, unsigned short* flags) override {
        // The area values stay as baked. A poly with any other area gets no flag bits, so a filter
        // that needs at least one matching flag skips it.
        for (int i = 0; i < params->polyCount; ++i)
            flags[i] = areas[i] == DT_TILECACHE_WALKABLE_AREA ? kWalkFlag : 0;
    }
};

// Triangle soup in Recast space, with a Recast area per triangle.
struct Soup {
    std::vector<float> verts;  // 9 floats per triangle
    std::vector<unsigned char> areas;
    // The bounds start inverted so that the first vertex replaces both. They keep these values
    // while the soup is empty, so they must not be used for a grid then.
    float bmin[3] = {1e30f, 1e30f, 1e30f};
    float bmax[3] = {-1e30f, -1e30f, -1e30f};

    // Blocking triangles widen the bounds as well, so the tile grid covers them along with the
    // floor.
    void add(const Triangle& t, unsigned char area) {
        for (const Vec3& v : {t.a, t.c, t.b}) {  // mirrored, so the winding flips too
            const RcVec p = to_rc(v);
            for (int i = 0; i < 3; ++i) {
                verts.push_back(p[i]);
                bmin[i] = std::min(bmin[i], p[i]);
                bmax[i] = std::max(bmax[i], p[i]);
            }
        }
        areas.push_back(area);
    }
    int count() const { return static_cast<int>(areas.size()); }
};

// An inactive object ends the walk for its whole subtree, while an object on another layer only
// loses its own Primitives and its children are still visited.
void collect(const SceneObject& obj, float min_normal_y, Soup& out) {
    if (!obj.active_in_hierarchy()) return;
    if (obj.layer() == 0) {
        for (const Primitive* prim : obj.get_all<Primitive>()) {
            if (!prim->enabled()) continue;
            for (const Triangle& t : prim->world_triangles()) {
                // Triangles that are too steep, or belong to a Primitive that is not walkable,
                // still go into the soup: as null area they take up space in the heightfield and
                // block the floor they cover.
                const bool floor = prim->walkable && t.normal().y > min_normal_y;
                out.add(t, floor ? RC_WALKABLE_AREA : RC_NULL_AREA);
            }
        }
    }
    for (const SceneObject* child : obj.children()) collect(*child, min_normal_y, out);
}

// Agent sizes counted in heightfield cells, which is what the Recast calls in bake_tile expect.
struct CellUnits {
    int walkable_height, walkable_climb, walkable_radius, border;
};

CellUnits cell_units(const NavBuildSettings& s) {
    CellUnits u{};
    u.walkable_height = static_cast<int>(std::ceil(s.agent_height / s.cell_height));
    u.walkable_climb = static_cast<int>(std::floor(s.agent_max_climb / s.cell_height));
    u.walkable_radius = static_cast<int>(std::ceil(s.agent_radius / s.cell_size));
    u.border = u.walkable_radius + 3;
    return u;
}

// Rasterises the soup into one tile (plus its border) and appends its layers.
bool bake_tile(rcContext& ctx, const Soup& soup, const NavMeshBake& bake, int tx, int tz,
               std::vector<std::vector<unsigned char>>& out, int& layer_count) {
    const NavBuildSettings& s = bake.settings;
    const CellUnits u = cell_units(s);
    // With the defaults a tile is 48 * 0.15 = 7.2 units wide and the pad is 6 * 0.15 = 0.9 units
    // on each side. The pad lets erosion and the filters see geometry just past the tile edge, so
    // neighbouring tiles agree along their seam.
    const float tile_world = static_cast<float>(s.tile_size) * s.cell_size;
    const float pad = static_cast<float>(u.border) * s.cell_size;
    const float bmin[3] = {bake.origin[0] + static_cast<float>(tx) * tile_world - pad, soup.bmin[1],
                           bake.origin[2] + static_cast<float>(tz) * tile_world - pad};
    const float bmax[3] = {bake.origin[0] + static_cast<float>(tx + 1) * tile_world + pad, soup.bmax[1],
                           bake.origin[2] + static_cast<float>(tz + 1) * tile_world + pad};
    // This must match the padded bounds above: 48 + 2 * 6 = 60 cells per side by default.
    const int cells = s.tile_size + 2 * u.border;

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cells, cells, bmin, bmax, s.cell_size, s.cell_height))
        return false;
    // The whole soup is passed for each tile; Recast clips away triangles outside the
    // heightfield's bounds.
    if (!rcRasterizeTriangles(&ctx, soup.verts.data(), soup.areas.data(), soup.count(), *solid, u.walkable_climb))
        return false;
    // The order matters: the first filter may turn low obstacles such as kerbs into walkable
    // spans, and the next two then take away spans at ledges or without enough headroom, including
    // those just added.
    rcFilterLowHangingWalkableObstacles(&ctx, u.walkable_climb, *solid);
    rcFilterLedgeSpans(&ctx, u.walkable_height, u.walkable_climb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, u.walkable_height, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, u.walkable_height, u.walkable_climb, *solid, *chf)) return false;
    // Shrinks the floor by the agent's radius, so a path can treat the agent as a point without
    // its body entering a wall.
    if (!rcErodeWalkableArea(&ctx, u.walkable_radius, *chf)) return false;

    std::unique_ptr<rcHeightfieldLayerSet, LayerSetDeleter> lset(rcAllocHeightfieldLayerSet());
    if (!lset || !rcBuildHeightfieldLayers(&ctx, *chf, u.border, u.walkable_height, *lset)) return false;

    CopyCompressor comp;
    // A tile without any walkable surface has no layers; the loop is skipped and the tile still
    // counts as a success.
    for (int i = 0; i < lset->nlayers; ++i) {
        const rcHeightfieldLayer& layer = lset->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        // Detour calls the second horizontal tile axis y, so the z index goes there.
        header.ty = tz;
        header.tlayer = i;
        std::copy(layer.bmin, layer.bmin + 3, header.bmin);
        std::copy(layer.bmax, layer.bmax + 3, header.bmax);
        // Recast puts walkable surfaces one cell above the solid's top; lowering
        // the layer by that cell keeps agents' feet on the floor.
        header.bmin[1] -= s.cell_height;
        header.bmax[1] -= s.cell_height;
        // The header stores these sizes in single bytes. Recast strips the border from a layer, so
        // its width equals tile_size, which therefore has to stay at 255 or below.
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        unsigned char* data = nullptr;
        int size = 0;
        if (dtStatusFailed(dtBuildTileCacheLayer(&comp, &header, layer.heights, layer.areas, layer.cons, &data, &size)))
            return false;
        // The buffer comes from Detour's allocator, so the bytes are copied out and the buffer
        // goes back through dtFree.
        out.emplace_back(data, data + size);
        dtFree(data);
    }
    layer_count = lset->nlayers;
    return true;
}

// The root must have a source template, which bake_navmesh checks beforehand. The matrix is
// written with four decimals, so poses that differ by less than that share a bake: 1.00001 and
// 1.00002 both become 1.0000. Each NavBuildSettings field that affects the bake has to be part of
// the key, or differing settings would get the same entry.
std::string cache_key(const SceneObject& root, const NavBuildSettings& s) {
    const Mat4 m = root.transform().world_matrix();
    std::string key = root.source_template()->path();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) key += fmt::format(" {:.4f}", m[c][r]);
    key += fmt::format(" | {} {} {} {} {} {} {} {} {}", s.cell_size, s.cell_height, s.agent_height, s.agent_radius,
                       s.agent_max_climb, s.agent_max_slope, s.tile_size, s.edge_max_error, s.max_obstacles);
    return key;
}

std::map<std::string, std::shared_ptr<const NavMeshBake>, std::less<>>& bake_cache() {
    // Entries are shared pointers, so clearing the map leaves the bakes of existing meshes alive.
    static std::map<std::string, std::shared_ptr<const NavMeshBake>, std::less<>> cache;
    return cache;
}

constexpr double kSlowBakeMs = 100;

}  // namespace

std::shared_ptr<const NavMeshBake> bake_navmesh_data(const SceneObject& level_root, const NavBuildSettings& settings) {
    const auto started = std::chrono::steady_clock::now();
    Soup soup;
    // Compared with the y of a unit normal: a slope limit of 45 degrees gives about 0.707, and
    // flatter triangles have a larger y.
    const float min_normal_y = std::cos(settings.agent_max_slope * std::numbers::pi_v<float> / 180.f);
    collect(level_root, min_normal_y, soup);
    // This also catches an empty soup, whose bounds are still inverted and would make the grid
    // size below meaningless.
    if (std::none_of(soup.areas.begin(), soup.areas.end(), [](unsigned char a) { return a == RC_WALKABLE_AREA; }))
        return nullptr;

    auto bake = std::make_shared<NavMeshBake>();
    bake->settings = settings;
    std::copy(soup.bmin, soup.bmin + 3, bake->origin.begin());
    int grid_w = 0, grid_h = 0;
    rcCalcGridSize(soup.bmin, soup.bmax, settings.cell_size, &grid_w, &grid_h);
    // Rounds up so that a partly filled last tile is kept: 100 cells with 48 per tile give (100 +
    // 47) / 48 = 3 tiles.
    bake->tiles_x = (grid_w + settings.tile_size - 1) / settings.tile_size;
    bake->tiles_z = (grid_h + settings.tile_size - 1) / settings.tile_size;

    // Passing false turns off Recast's own log and timers.
    rcContext ctx(false);
    World& world = level_root.world();
    const int tiles = bake->tiles_x * bake->tiles_z;
    int baked = 0;
    world.report_load_progress("navmesh", 0, tiles);
    for (int tz = 0; tz < bake->tiles_z; ++tz) {
        for (int tx = 0; tx < bake->tiles_x; ++tx) {
            world.report_load_progress("navmesh", baked++, tiles);
            int layers = 0;
            // Layers of all tiles go into one list; each layer's header carries its tile position.
            // A single failed tile drops the whole bake.
            if (!bake_tile(ctx, soup, *bake, tx, tz, bake->layers, layers)) {
                log_engine("navmesh: Recast failed on tile {},{} of '{}'", tx, tz, level_root.path());
                return nullptr;
            }
            // NavMesh::init sizes its tile tables from this maximum, so it has to cover the tile
            // with the most layers.
            bake->max_layers_per_tile = std::max(bake->max_layers_per_tile, layers);
        }
    }
    world.report_load_progress("navmesh", tiles, tiles);
    bake->bake_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (bake->bake_ms > kSlowBakeMs)
        log_engine("navmesh: baking '{}' took {:.0f} ms ({} triangles, {}x{} tiles)", level_root.path(), bake->bake_ms,
                   soup.count(), bake->tiles_x, bake->tiles_z);
    return bake;
}

std::unique_ptr<NavMesh> bake_navmesh(World&, const SceneObject& level_root, const NavBuildSettings& settings) {
    // Without a template there is no path to build a key from, so the level is baked afresh on
    // each call.
    if (!level_root.source_template()) return NavMesh::create(bake_navmesh_data(level_root, settings));
    const std::string key = cache_key(level_root, settings);
    auto& cache = bake_cache();
    if (const auto it = cache.find(key); it != cache.end()) {
        level_root.world().report_load_progress("navmesh", 1, 1);  // nothing left to bake
        auto mesh = NavMesh::create(it->second);
        if (mesh) mesh->set_from_cache(true);
        return mesh;
    }
    auto bake = bake_navmesh_data(level_root, settings);
    // A failed bake is not stored, so the next call tries again.
    if (!bake) return nullptr;
    // The map takes its own reference before the local one is moved into the mesh.
    cache.emplace(key, bake);
    return NavMesh::create(std::move(bake));
}

void clear_navmesh_cache() { bake_cache().clear(); }
std::size_t navmesh_cache_size() { return bake_cache().size(); }

// ---- NavMesh ----

struct NavMesh::Parts {
    dtTileCacheAlloc alloc;
    CopyCompressor compressor;
    FlagPolys process;
};

// Either Detour allocation may yield null; init checks both before use.
NavMesh::NavMesh()
    : parts_(std::make_unique<Parts>()),
      mesh_(dtAllocNavMesh(), dtFreeNavMesh),
      cache_(dtAllocTileCache(), dtFreeTileCache) {}

NavMesh::~NavMesh() = default;

std::unique_ptr<NavMesh> NavMesh::create(std::shared_ptr<const NavMeshBake> bake) {
    // Walkable triangles do not guarantee layers, since erosion and the filters may remove all of
    // the floor.
    if (!bake || bake->layers.empty()) return nullptr;
    std::unique_ptr<NavMesh> mesh(new NavMesh());
    mesh->bake_ = std::move(bake);
    if (!mesh->init()) {
        log_engine("navmesh: Detour rejected the baked tiles");
        return nullptr;
    }
    return mesh;
}

// The steps depend on each other: the navmesh and the tile cache are initialised first, then every
// layer is added, and only then are tiles built from the cached layers.
bool NavMesh::init() {
    if (!mesh_ || !cache_) return false;
    const NavMeshBake& b = *bake_;
    const NavBuildSettings& s = b.settings;
    // One slot for each possible layer. 22 bits are split between tile and poly indices: 10 x 10
    // tiles with 2 layers need 200 slots, rounded up to 256, which takes 8 bits and leaves 14
    // bits, or 16384 polys per tile.
    const int tile_slots = b.tiles_x * b.tiles_z * b.max_layers_per_tile;
    const int tile_bits = std::min(static_cast<int>(dtIlog2(dtNextPow2(static_cast<unsigned>(tile_slots)))), 14);

    dtNavMeshParams params{};
    std::copy(b.origin.begin(), b.origin.end(), params.orig);
    params.tileWidth = static_cast<float>(s.tile_size) * s.cell_size;
    params.tileHeight = params.tileWidth;
    params.maxTiles = 1 << tile_bits;
    params.maxPolys = 1 << (22 - tile_bits);
    if (dtStatusFailed(mesh_->init(&params))) return false;

    dtTileCacheParams tc{};
    std::copy(b.origin.begin(), b.origin.end(), tc.orig);
    tc.cs = s.cell_size;
    tc.ch = s.cell_height;
    tc.width = s.tile_size;
    tc.height = s.tile_size;
    // These agent sizes are in world units, unlike the cell counts bake_tile hands to Recast.
    tc.walkableHeight = s.agent_height;
    tc.walkableRadius = s.agent_radius;
    tc.walkableClimb = s.agent_max_climb;
    tc.maxSimplificationError = s.edge_max_error;
    tc.maxTiles = tile_slots;
    tc.maxObstacles = s.max_obstacles;
    if (dtStatusFailed(cache_->init(&tc, &parts_->alloc, &parts_->compressor, &parts_->process))) return false;

    // The flag 0 passed to addTile leaves ownership of the bytes here, and the tile cache keeps
    // pointers into them. The copies must not be resized or freed while cache_ lives.
    layer_copies_ = b.layers;
    for (auto& layer : layer_copies_)
        if (dtStatusFailed(cache_->addTile(layer.data(), static_cast<int>(layer.size()), 0, nullptr))) return false;
    for (int tz = 0; tz < b.tiles_z; ++tz)
        for (int tx = 0; tx < b.tiles_x; ++tx)
            if (dtStatusFailed(cache_->buildNavMeshTilesAt(tx, tz, mesh_.get()))) return false;
    return true;
}

std::uint32_t NavMesh::add_box_obstacle(Vec3 center, Vec3 half_extents, float yaw_deg) {
    const RcVec c = to_rc(center);
    const RcVec h = extents_rc(half_extents);
    // The mirror turns our clockwise-seen-from-above yaw into Detour's opposite sense.
    const float y_radians = -yaw_deg * std::numbers::pi_v<float> / 180.f;
    dtObstacleRef ref = 0;
    // Detour only queues the request here. A full queue reports DT_BUFFER_TOO_SMALL, and flushing
    // drains it so that one retry can succeed; other failures, such as no free obstacle slot,
    // would not be helped by that.
    dtStatus status = cache_->addBoxObstacle(c.data(), h.data(), y_radians, &ref);
    if (dtStatusFailed(status) && dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) {
        flush();
        status = cache_->addBoxObstacle(c.data(), h.data(), y_radians, &ref);
    }
    if (dtStatusFailed(status)) {
        log_once("navmesh:obstacles-full", "navmesh: no room for another obstacle; it does not carve");
        return 0;
    }
    flush();
    return ref;
}

void NavMesh::remove_obstacle(std::uint32_t ref) {
    // Zero is what add_box_obstacle returns on failure, so callers may pass its result back
    // unchecked.
    if (ref == 0) return;
    // Removal uses the same request queue, so a failure gets one retry after a flush.
    if (dtStatusFailed(cache_->removeObstacle(ref))) {
        flush();
        cache_->removeObstacle(ref);
    }
    flush();
}

// Does a single step, rebuilding at most one tile, which spreads leftover work over several calls.
// Detour ignores the time step, hence the 0.
void NavMesh::update() {
    bool up_to_date = false;
    cache_->update(0, mesh_.get(), &up_to_date);
}

void NavMesh::flush() {
    // The tile cache rebuilds one tile per update; a carve touches a handful.
    constexpr int kMaxRebuilds = 512;
    bool up_to_date = false;
    // Stops as soon as nothing is pending or a rebuild fails. The cap bounds the time spent in one
    // call; whatever is left waits for update or the next flush.
    for (int i = 0; i < kMaxRebuilds && !up_to_date; ++i)
        if (dtStatusFailed(cache_->update(0, mesh_.get(), &up_to_date))) break;
}

}  // namespace mf
