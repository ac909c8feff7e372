#pragma once
// NavMesh: the walkable surface of a level, baked with Recast when the level
// loads and served by Detour. The bake is tiled and kept in a tile cache so
// obstacles can carve it at run time.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/math.hpp"

class dtNavMesh;
class dtTileCache;
struct dtTileCacheAlloc;
struct dtTileCacheCompressor;
struct dtTileCacheMeshProcess;

namespace mf {

class SceneObject;
class World;

// Defaults suit human-sized agents.
struct NavBuildSettings {
    float cell_size = 0.15f;
    float cell_height = 0.1f;
    float agent_height = 1.8f;
    float agent_radius = 0.4f;
    float agent_max_climb = 0.4f;
    float agent_max_slope = 45.f;  // degrees
    int tile_size = 48;            // cells per tile side
    float edge_max_error = 1.3f;   // cells
    int max_obstacles = 256;

    bool operator==(const NavBuildSettings&) const = default;
};

// What the bake produces: tile cache layers plus the grid they sit on, in
// Recast's coordinates. Immutable once built, so it can be shared.
struct NavMeshBake {
    NavBuildSettings settings;
    std::array<float, 3> origin{};  // Recast space
    int tiles_x = 0, tiles_z = 0;
    int max_layers_per_tile = 1;
    std::vector<std::vector<unsigned char>> layers;
    double bake_ms = 0;
};

class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // nullptr when the bake holds no walkable surface or Detour refuses it.
    static std::unique_ptr<NavMesh> create(std::shared_ptr<const NavMeshBake> bake);

    const NavMeshBake& bake() const { return *bake_; }
    const NavBuildSettings& settings() const { return bake_->settings; }
    // True when this mesh was served from the per-template cache.
    bool from_cache() const { return from_cache_; }
    void set_from_cache(bool on) { from_cache_ = on; }

    dtNavMesh& detour() { return *mesh_; }
    dtTileCache& tile_cache() { return *cache_; }

    // Box obstacles carve at once: the touched tiles are rebuilt inside the call.
    // `yaw_deg` turns the box about Y the way our transforms do. 0 on failure.
    std::uint32_t add_box_obstacle(Vec3 center, Vec3 half_extents, float yaw_deg);
    void remove_obstacle(std::uint32_t ref);
    // Rebuilds tiles that still wait for obstacle changes.
    void update();

private:
    NavMesh();
    bool init();
    void flush();

    struct Parts;
    std::shared_ptr<const NavMeshBake> bake_;
    std::unique_ptr<Parts> parts_;  // allocator, compressor, mesh process
    std::vector<std::vector<unsigned char>> layer_copies_;  // the tile cache reads these in place
    std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh_;
    std::unique_ptr<dtTileCache, void (*)(dtTileCache*)> cache_;
    bool from_cache_ = false;
};

// Bakes the Primitive geometry under `level_root` on layer 0: walkable
// Primitives give floor, the others only block. Bakes of template instances
// are cached for the process, per template, pose and settings.
std::unique_ptr<NavMesh> bake_navmesh(World& world, const SceneObject& level_root,
                                      const NavBuildSettings& settings = {});
// The raw bake (no cache), for tools and benchmarks.
std::shared_ptr<const NavMeshBake> bake_navmesh_data(const SceneObject& level_root, const NavBuildSettings& settings);
void clear_navmesh_cache();
std::size_t navmesh_cache_size();

}  // namespace mf
