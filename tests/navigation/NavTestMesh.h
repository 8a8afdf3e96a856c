// Navigation meshes built by Recast for the navigation tests: a gently rolling square of ground
// (so that the detail triangles carry heights the polygons do not), optionally with one
// off-mesh connection.
#pragma once

#include <memory>

#include "math/Vector3f.h"

class dtNavMesh;

struct NavMeshDeleter {
  void operator()(dtNavMesh* mesh) const;
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

struct NavTestMeshOptions {
  float size = 20.0f;        // the ground spans [0, size] in x and z
  float waveHeight = 0.4f;   // amplitude of the rolling surface
  bool detail = true;        // build detail heights
  bool offMeshLink = false;  // a link from (2, 0, 2) up to (6, 3, 2)
};

// The ground's height at (x, z) as the test mesh was made.
float NavTestGroundHeight(const NavTestMeshOptions& options, float x, float z);
NavMeshPtr BuildNavTestMesh(const NavTestMeshOptions& options);
// The reference of the first off-mesh connection polygon, or 0.
unsigned FindOffMeshPolygon(const dtNavMesh& mesh);
