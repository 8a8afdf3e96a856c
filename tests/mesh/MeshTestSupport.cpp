/*
 * Makes and destroys the meshes the tests use and moves whole objects to and from bytes. NewMesh
 * gives an awake, empty mesh and MakeMesh fills one through the setters; the owning pointer ends
 * in MeshDeleter. WriteObject and ReadObject both go through VirtualTransfer, so the object's
 * class picks the fields. The mesh classes have to be registered first, which SetUpTestSuite does
 * before the suite's first test.
 */
#include "MeshTestSupport.h"

#include "ObjectModelTestSetup.h"
#include "baseclasses/GameObject.h"
#include "mesh/MeshClasses.h"

void MeshTest::SetUpTestSuite() { StartObjectModelForTests(&RegisterMeshClasses); }

void MeshDeleter::operator()(Mesh* mesh) const { DestroyObjectNow(mesh); }

MeshPtr NewMesh() {
  Mesh* mesh = NewObject<Mesh>();
  mesh->Reset();
  mesh->AwakeFromLoad(kAwakeCreatedAtRuntime);
  return MeshPtr(mesh);
}

MeshPtr MakeMesh(const std::vector<Vector3f>& positions, const std::vector<int>& triangles,
                 const std::vector<Vector3f>& normals, const std::vector<Vector2f>& uvs) {
  MeshPtr mesh = NewMesh();
  // Positions go in first because they set the vertex count that the other channels and the
  // indices refer to.
  mesh->SetVertices(positions.data(), static_cast<UInt32>(positions.size()));
  if (!normals.empty())
    mesh->SetChannelArray(kVertexChannelNormal, normals.data(), static_cast<UInt32>(normals.size()),
                          "normals");
  if (!uvs.empty())
    mesh->SetChannelArray(kVertexChannelUV, uvs.data(), static_cast<UInt32>(uvs.size()), "uv");
  if (!triangles.empty())
    mesh->SetTriangles(triangles.data(), static_cast<UInt32>(triangles.size()));
  return mesh;
}

transfer_test::Bytes WriteObject(Object& object) {
  BlockMemoryCacheWriter writer(kMemSerializationTemp);
  BinaryWriteTransfer transfer;
  transfer.GetCachedWriter().InitWrite(writer);
  object.VirtualTransfer(transfer);
  // Writing is completed before CopyWritten takes the bytes out of the writer.
  transfer.GetCachedWriter().CompleteWriting();
  return transfer_test::CopyWritten(writer);
}

void ReadObject(const transfer_test::Bytes& bytes, Object& object) {
  // Blocks of 256 bytes make longer objects cross a block edge while being read.
  transfer_test::BlockedBytes blocks(bytes, 256);
  BinaryReadTransfer transfer;
  transfer.GetCachedReader().Init(blocks.Reader(), 0, bytes.size());
  object.VirtualTransfer(transfer);
  transfer.GetCachedReader().End();
}
