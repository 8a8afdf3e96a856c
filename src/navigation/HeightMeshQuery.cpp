/*
 * Finds the ground height for a point on a given navigation polygon. GetHeight lifts the point by
 * the climb allowance, asks the mesh and the terrains separately with that lifted point, and keeps
 * the candidate nearer to it. Init has to run first, since both lookups read what it stores; with
 * no mesh and no terrains they find nothing.
 */
#include "navigation/HeightMeshQuery.h"

#include <cmath>

#include "recastnavigation/DetourCommon.h"
#include "recastnavigation/DetourNavMesh.h"
#include "terrain/TerrainData.h"

static_assert(sizeof(dtPolyRef) == sizeof(unsigned), "polygon references are 32-bit here");

// The terrain list is copied, but the mesh and each TerrainData are held by bare pointer, so they
// must stay alive while queries are made.
void HeightMeshQuery::Init(const dtNavMesh* mesh, const std::vector<NavMeshTerrainRecord>& terrains,
                           float walkableClimb) {
  m_Mesh = mesh;
  m_Terrains = terrains;
  m_ClimbAllowance = walkableClimb * 1.05f;
}

bool HeightMeshQuery::GetMeshHeight(unsigned polygon, const Vector3f& q, float* height) const {
  if (m_Mesh == nullptr) return false;
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  if (dtStatusFailed(m_Mesh->getTileAndPolyByRef(polygon, &tile, &poly))) return false;
  const float point[3] = {q.x, q.y, q.z};
  if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION) {
    const float* v0 = &tile->verts[poly->verts[0] * 3];
    const float* v1 = &tile->verts[poly->verts[1] * 3];
    // The height is interpolated between the two end points by distance. With distances 1 and 3
    // and end heights 2 and 6 it is 2 + 4 * 1 / 4 = 3.
    const float d0 = dtVdist(point, v0), d1 = dtVdist(point, v1);
    *height = d0 + d1 > 0.0f ? v0[1] + (v1[1] - v0[1]) * d0 / (d0 + d1) : v0[1];
    return true;
  }
  if (tile->detailMeshes == nullptr) return false;
  const unsigned index = static_cast<unsigned>(poly - tile->polys);
  const dtPolyDetail& detail = tile->detailMeshes[index];
  bool found = false;
  for (int j = 0; j < detail.triCount; ++j) {
    const unsigned char* triangle = &tile->detailTris[(detail.triBase + j) * 4];
    const float* v[3];
    for (int k = 0; k < 3; ++k) {
      // Indices below vertCount name the polygon's own corners; the rest count into the detail
      // vertices from vertBase. With 5 corners, index 7 is detail vertex vertBase + 2.
      v[k] = triangle[k] < poly->vertCount
                 ? &tile->verts[poly->verts[triangle[k]] * 3]
                 : &tile->detailVerts[(detail.vertBase + (triangle[k] - poly->vertCount)) * 3];
    }
    float h = 0.0f;
    if (!dtClosestHeightPointTriangle(point, v[0], v[1], v[2], h)) continue;
    // The triangle closest to the point wins; ties keep the earlier one.
    if (!found || std::fabs(h - q.y) < std::fabs(*height - q.y)) *height = h;
    found = true;
  }
  return found;
}

bool HeightMeshQuery::GetTerrainHeight(const Vector3f& q, float* height) const {
  bool found = false;
  for (const NavMeshTerrainRecord& record : m_Terrains) {
    if (record.terrain == nullptr) continue;
    const Heightmap& map = record.terrain->GetHeightmap();
    if (map.GetWidth() < 2 || map.GetHeight() < 2) continue;
    const Vector3f scale = map.GetScale();
    // The samples span one cell fewer than their count: 513 samples at scale 2 cover 1024 units.
    const float u = (q.x - record.position.x) / ((map.GetWidth() - 1) * scale.x);
    const float v = (q.z - record.position.z) / ((map.GetHeight() - 1) * scale.z);
    // The negated form also rejects NaN, which fails every comparison.
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f)) continue;
    const float h = record.position.y + map.InterpolateHeight(u, v);
    // Ground above the raised point is out of climbing reach, so it must not pull the agent up.
    if (h > q.y) continue;
    if (!found || h > *height) *height = h;
    found = true;
  }
  return found;
}

unsigned HeightMeshQuery::GetHeight(unsigned polygon, const Vector3f& position,
                                    float* height) const {
  const Vector3f q(position.x, position.y + m_ClimbAllowance, position.z);
  float meshHeight = 0.0f, terrainHeight = 0.0f;
  const bool onMesh = GetMeshHeight(polygon, q, &meshHeight);
  const bool onTerrain = GetTerrainHeight(q, &terrainHeight);
  if (!onMesh && !onTerrain) {
    *height = position.y;
    return kFailure;
  }
  if (onMesh && onTerrain)
    *height =
        std::fabs(meshHeight - q.y) < std::fabs(terrainHeight - q.y) ? meshHeight : terrainHeight;
  else
    *height = onMesh ? meshHeight : terrainHeight;
  return kSuccess;
}
