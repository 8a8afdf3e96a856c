// CompressedMesh: the stored form of a mesh whose compression level is 1 to 3. Every vertex
// channel, the indices and the skin are quantised into packed bit vectors and restored on read.
#pragma once

#include "serialize/PackedBitVector.h"

class Mesh;

class CompressedMesh {
 public:
  // Fills the vectors from mesh at level (1, 2 and 3 use the same bit sizes; other levels 0).
  void Compress(Mesh& mesh, int level);
  // Rebuilds indices, vertex data, bind poses (when stored), normals, tangents, colours and skin.
  // False, with the mesh left as it was, when the vectors do not hold what their counts promise.
  bool Decompress(Mesh& mesh) const;

  static const char* GetTypeString() { return "CompressedMesh"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(m_Vertices, "m_Vertices");
    transfer.Transfer(m_UV, "m_UV");
    transfer.Transfer(m_BindPoses, "m_BindPoses");
    transfer.Transfer(m_Normals, "m_Normals");
    transfer.Transfer(m_Tangents, "m_Tangents");
    transfer.Transfer(m_Weights, "m_Weights");
    transfer.Transfer(m_NormalSigns, "m_NormalSigns");
    transfer.Transfer(m_TangentSigns, "m_TangentSigns");
    transfer.Transfer(m_BoneIndices, "m_BoneIndices");
    transfer.Transfer(m_Triangles, "m_Triangles");
    transfer.Transfer(m_Colors, "m_Colors");
  }

  PackedFloatVector m_Vertices;
  PackedFloatVector m_UV;
  PackedFloatVector m_BindPoses;
  PackedFloatVector m_Normals;
  PackedIntVector m_NormalSigns;
  PackedFloatVector m_Tangents;
  PackedIntVector m_TangentSigns;
  PackedIntVector m_Weights;
  PackedIntVector m_BoneIndices;
  PackedIntVector m_Triangles;
  PackedIntVector m_Colors;
};
