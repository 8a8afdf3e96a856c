// HeightMeshQuery: precise ground heights for the navigation crowd, from the navigation mesh's
// detail triangles, its off-mesh connections and the level's terrain heightmaps.
#pragma once

#include <vector>

#include "math/Vector3f.h"

class dtNavMesh;
class TerrainData;

// A terrain the navigation mesh was built over: its world position and its data.
struct NavMeshTerrainRecord {
  Vector3f position;
  TerrainData* terrain = nullptr;
};

class HeightMeshQuery {
 public:
  // Detour's status words.
  static constexpr unsigned kSuccess = 0x40000000u;
  static constexpr unsigned kFailure = 0x80000000u;

  // The mesh, the terrains and the mesh's walkable climb (the query raises points by 1.05 x it).
  void Init(const dtNavMesh* mesh, const std::vector<NavMeshTerrainRecord>& terrains,
            float walkableClimb);

  // The ground height under position on the polygon: the mesh's detail height or the highest
  // terrain below the raised point, whichever is closer to it (the mesh only when strictly
  // closer). Neither found: height = position.y and failure.
  unsigned GetHeight(unsigned polygon, const Vector3f& position, float* height) const;

  float GetClimbAllowance() const { return m_ClimbAllowance; }
  const std::vector<NavMeshTerrainRecord>& GetTerrains() const { return m_Terrains; }

 private:
  bool GetMeshHeight(unsigned polygon, const Vector3f& q, float* height) const;
  bool GetTerrainHeight(const Vector3f& q, float* height) const;

  const dtNavMesh* m_Mesh = nullptr;
  std::vector<NavMeshTerrainRecord> m_Terrains;
  float m_ClimbAllowance = 0.0f;
};
