// One Detour tile over a triangle soup, for the references that compare our navigation with
// Detour's: three vertices per polygon on a centimetre grid, and the triangle across each edge
// where the caller knows it. Owns the mesh and its query.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "recastnavigation/DetourAlloc.h"
#include "recastnavigation/DetourNavMesh.h"
#include "recastnavigation/DetourNavMeshBuilder.h"
#include "recastnavigation/DetourNavMeshQuery.h"

struct DetourTriangleMesh {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtPolyRef base = 0;  // the tile's first polygon reference: triangle i is base | i

  DetourTriangleMesh() = default;
  DetourTriangleMesh(const DetourTriangleMesh&) = delete;
  DetourTriangleMesh& operator=(const DetourTriangleMesh&) = delete;
  ~DetourTriangleMesh() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }

  // verts: x, y, z of each vertex in centimetres; polys: per triangle its three vertex indices,
  // then the triangle across each edge (corner i to corner i + 1; 0xffff for none); bmax: the
  // upper corner in world units (the lower one is the origin); maxNodes: the query's search
  // nodes. False when Detour refuses the mesh.
  bool Build(const std::vector<unsigned short>& verts, const std::vector<unsigned short>& polys,
             const float bmax[3], int maxNodes) {
    const int nt = static_cast<int>(polys.size() / 6);
    std::vector<unsigned short> flags(nt, 1);
    std::vector<unsigned char> areas(nt, 0);
    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof params);
    params.verts = verts.data();
    params.vertCount = static_cast<int>(verts.size() / 3);
    params.polys = polys.data();
    params.polyFlags = flags.data();
    params.polyAreas = areas.data();
    params.polyCount = nt;
    params.nvp = 3;
    std::copy(bmax, bmax + 3, params.bmax);
    params.walkableHeight = 2.0f;
    params.walkableRadius = 0.3f;
    params.walkableClimb = 0.5f;
    params.cs = 0.01f;
    params.ch = 0.01f;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return false;
    mesh = dtAllocNavMesh();
    query = dtAllocNavMeshQuery();
    // The mesh frees the data only once it has taken the tile.
    if (dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
      dtFree(data);
      return false;
    }
    if (dtStatusFailed(query->init(mesh, maxNodes))) return false;
    base = mesh->getPolyRefBase(mesh->getTileAt(0, 0, 0));
    return true;
  }
};
