// The mesh combiner: one Mesh built from source meshes, each with a chosen submesh and a
// transform. Vertices of all channels are concatenated, indices offset and merged into one
// submesh or kept one per source, strips joined with degenerate triangles, and skins merged with
// their bone indices renumbered.
#pragma once

#include <vector>

#include "math/Matrix4x4f.h"

class Mesh;

struct MeshCombineEntry {
  Mesh* mesh = nullptr;  // null entries are skipped
  int subMeshIndex = 0;
  Matrix4x4f transform;
};

namespace MeshCombiner {

// Failures are logged and leave destination untouched.
void CombineMeshes(const std::vector<MeshCombineEntry>& entries, Mesh& destination,
                   bool mergeSubMeshes, bool useTransforms);

}  // namespace MeshCombiner
