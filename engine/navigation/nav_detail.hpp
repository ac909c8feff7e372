#pragma once
// Internal to the navigation module: the one place where our coordinates meet
// Recast/Detour's, and owning pointers for Recast's build-time objects.
//
// We are left-handed (Z forward); Recast/Detour are right-handed. Mirroring Z
// converts a point; a triangle also swaps two corners so that its computed
// normal still points out of the solid after the mirror.
#include <array>
#include <memory>

#include "DetourCrowd.h"
#include "DetourNavMesh.h"
#include "DetourNavMeshQuery.h"
#include "DetourTileCache.h"
#include "Recast.h"
#include "engine/math/math.hpp"

namespace mf::nav_detail {

using RcVec = std::array<float, 3>;

inline RcVec to_rc(Vec3 v) { return {v.x, v.y, -v.z}; }
inline Vec3 from_rc(const float* v) { return {v[0], v[1], -v[2]}; }
// Sizes and half extents are unsigned: no mirror.
inline RcVec extents_rc(Vec3 e) { return {e.x, e.y, e.z}; }

struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct LayerSetDeleter {
    void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
};

// The flag every walkable poly carries; the default query filter accepts it.
constexpr unsigned short kWalkFlag = 1;

}  // namespace mf::nav_detail
