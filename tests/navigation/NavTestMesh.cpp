/*
 * Builds the ground that the navigation tests walk on. A wavy square of triangles goes through
 * Recast, from heightfield to compact field, regions, contours and polygons, and Detour packs the
 * outcome into a mesh of one tile. Later steps read earlier results, so an intermediate is freed
 * only after its last reader. One height function both shapes the ground and places the ends of
 * the optional link.
 */
#include "NavTestMesh.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "recastnavigation/DetourNavMesh.h"
#include "recastnavigation/DetourNavMeshBuilder.h"
#include "recastnavigation/Recast.h"

// Detour allocates the mesh with its own allocator, so a plain delete would not match.
void NavMeshDeleter::operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }

float NavTestGroundHeight(const NavTestMeshOptions& options, float x, float z) {
  return options.waveHeight * std::sin(x * 0.5f) * std::cos(z * 0.4f);
}

NavMeshPtr BuildNavTestMesh(const NavTestMeshOptions& o) {
  const int n = 40;
  std::vector<float> verts;
  std::vector<int> tris;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const float x = o.size * i / n, z = o.size * j / n;
      verts.insert(verts.end(), {x, NavTestGroundHeight(o, x, z), z});
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // c and d lie one step further in x than a and b. Both triangles wind so that their normals
      // point up; wound the other way, rcMarkWalkableTriangles would find nothing walkable.
      const int a = i * (n + 1) + j, b = a + 1, c = a + n + 1, d = c + 1;
      tris.insert(tris.end(), {a, b, d, a, d, c});
    }
  const int nv = static_cast<int>(verts.size() / 3), nt = static_cast<int>(tris.size() / 3);

  rcContext context(false);
  rcConfig cfg;
  std::memset(&cfg, 0, sizeof(cfg));
  cfg.cs = 0.25f;
  cfg.ch = 0.1f;
  cfg.walkableSlopeAngle = 45.0f;
  // These limits are in cells: a height of 2.0 becomes 20, a climb of 0.4 becomes 4 and a radius
  // of 0.5 becomes 2. Height and radius round up and climb rounds down, so the grid is not laxer
  // than the agent.
  cfg.walkableHeight = static_cast<int>(std::ceil(2.0f / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(0.4f / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(0.5f / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = 6.0f * cfg.cs;
  cfg.detailSampleMaxError = 0.2f * cfg.ch;
  rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
  cfg.bmax[1] += 4.0f;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  rcHeightfield* solid = rcAllocHeightfield();
  rcCreateHeightfield(&context, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
  // Zero means not walkable; the next call marks only the triangles within the slope limit.
  std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
  rcMarkWalkableTriangles(&context, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt,
                          areas.data());
  rcRasterizeTriangles(&context, verts.data(), nv, tris.data(), areas.data(), nt, *solid,
                       cfg.walkableClimb);
  rcFilterLowHangingWalkableObstacles(&context, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&context, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&context, cfg.walkableHeight, *solid);
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  rcBuildCompactHeightfield(&context, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf);
  rcFreeHeightField(solid);
  // Pulls the walkable area 2 cells, or 0.5, in from its borders. It must precede the distance
  // field and the regions, which are built from what is left.
  rcErodeWalkableArea(&context, cfg.walkableRadius, *chf);
  rcBuildDistanceField(&context, *chf);
  rcBuildRegions(&context, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
  rcContourSet* contours = rcAllocContourSet();
  rcBuildContours(&context, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours);
  rcPolyMesh* polys = rcAllocPolyMesh();
  rcBuildPolyMesh(&context, *contours, cfg.maxVertsPerPoly, *polys);
  rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
  rcBuildPolyMeshDetail(&context, *polys, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError,
                        *detail);
  rcFreeCompactHeightfield(chf);
  rcFreeContourSet(contours);
  for (int i = 0; i < polys->npolys; ++i) {
    // Detour's query filter passes only polygons that share a flag with it, so with flags left at
    // 0 no path would be found.
    polys->flags[i] = 1;
    if (polys->areas[i] == RC_WALKABLE_AREA) polys->areas[i] = 0;
  }

  dtNavMeshCreateParams params;
  std::memset(&params, 0, sizeof(params));
  params.verts = polys->verts;
  params.vertCount = polys->nverts;
  params.polys = polys->polys;
  params.polyAreas = polys->areas;
  params.polyFlags = polys->flags;
  params.polyCount = polys->npolys;
  params.nvp = polys->nvp;
  if (o.detail) {
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
  }
  // These values stand outside the if because params keeps pointers to them until
  // dtCreateNavMeshData has run.
  const float link[6] = {2.0f, NavTestGroundHeight(o, 2, 2),        2.0f,
                         6.0f, NavTestGroundHeight(o, 6, 2) + 3.0f, 2.0f};
  const float radius = 0.5f;
  const unsigned short linkFlags = 1;
  const unsigned char linkArea = 0, linkDir = 1;
  const unsigned linkID = 7;
  if (o.offMeshLink) {
    params.offMeshConVerts = link;
    params.offMeshConRad = &radius;
    params.offMeshConFlags = &linkFlags;
    params.offMeshConAreas = &linkArea;
    params.offMeshConDir = &linkDir;
    params.offMeshConUserID = &linkID;
    params.offMeshConCount = 1;
  }
  params.walkableHeight = 2.0f;
  params.walkableRadius = 0.5f;
  params.walkableClimb = 0.4f;
  rcVcopy(params.bmin, polys->bmin);
  rcVcopy(params.bmax, polys->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  // The data is a packed copy, so Recast's meshes can be freed whether or not this succeeded.
  const bool built = dtCreateNavMeshData(&params, &data, &size);
  rcFreePolyMesh(polys);
  rcFreePolyMeshDetail(detail);
  if (!built) return nullptr;
  NavMeshPtr mesh(dtAllocNavMesh());
  // On success DT_TILE_FREE_DATA makes the mesh the owner of data; on failure it still has to be
  // freed here.
  if (dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    return nullptr;
  }
  return mesh;
}

unsigned FindOffMeshPolygon(const dtNavMesh& mesh) {
  // The mesh is set up from one block of data, so tile 0 is all of it. A reference is the tile's
  // base with the polygon's index in the low bits.
  const dtMeshTile* tile = mesh.getTile(0);
  if (tile == nullptr || tile->header == nullptr) return 0;
  for (int i = 0; i < tile->header->polyCount; ++i)
    if (tile->polys[i].getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
      return mesh.getPolyRefBase(tile) | static_cast<unsigned>(i);
  return 0;
}
