// What the mesh tests share: the object model with the mesh classes, a device whose vertex
// buffers record what they are given, meshes built from arrays, and the binary passes run on a
// whole mesh.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FakeGfxDevice.h"
#include "TransferTestSupport.h"
#include "math/Vector2f.h"
#include "mesh/Mesh.h"

// A vertex buffer that keeps a copy of the last vertex and index data it was given.
class RecordingVBO : public VBO {
 public:
  int vertexUploads = 0, indexUploads = 0;
  bool lost = false;
  uint32_t channels = 0;
  int vertexCount = 0;
  std::vector<uint8_t> vertices;  // interleaved present channels
  std::vector<uint16_t> indices;
  std::vector<uint8_t> mapped;  // what MapVertexStream lends

  void UpdateVertexData(const VertexBufferData& buffer) override {
    ++vertexUploads;
    channels = GetPresentChannels(buffer);
    vertexCount = buffer.vertexCount;
    m_VertexStride = ::GetVertexStride(channels);
    vertices.assign(static_cast<size_t>(m_VertexStride) * buffer.vertexCount, 0);
    InterleaveVertexData(buffer, vertices.data());
    lost = false;
  }
  void UpdateIndexData(const IndexBufferData& buffer) override {
    ++indexUploads;
    const uint16_t* p = static_cast<const uint16_t*>(buffer.indices);
    indices.assign(p, p + buffer.count);
  }
  void DrawVBO(const ChannelBindings&, uint32_t, uint32_t, bool, uint32_t, uint32_t, uint32_t,
               uint32_t) override {}
  void DrawCustomIndexed(const ChannelBindings&, void*, uint32_t, bool, uint32_t, uint32_t,
                         uint32_t, uint32_t, uint32_t) override {}
  bool MapVertexStream(VertexBufferData& out) override {
    if (vertices.empty()) return false;
    mapped = vertices;
    out.channels[0] = mapped.data();
    m_IsMapped = true;
    return true;
  }
  void UnmapVertexStream() override { m_IsMapped = false; }
  bool IsVertexBufferLost() const override { return lost; }
  int GetRuntimeMemorySize() const override { return 0; }
};

class MeshTestDevice : public FakeGfxDevice {
 public:
  std::vector<RecordingVBO*> created;
  int deletedBuffers = 0;
  VBO* CreateVBO() override {
    created.push_back(new RecordingVBO());
    return created.back();
  }
  void DeleteVBO(VBO* vbo) override {
    if (vbo == nullptr) return;
    ++deletedBuffers;
    created.erase(std::remove(created.begin(), created.end(), vbo), created.end());
    delete vbo;
  }
};

class MeshTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  MeshTestDevice device;
};

// A run-time mesh (instance id, awake with mode 4): destroyed by the pointer's deleter.
struct MeshDeleter {
  void operator()(Mesh* mesh) const;
};
using MeshPtr = std::unique_ptr<Mesh, MeshDeleter>;
MeshPtr NewMesh();
// Positions and, where given, normals, uvs and triangles (a list in submesh 0).
MeshPtr MakeMesh(const std::vector<Vector3f>& positions, const std::vector<int>& triangles,
                 const std::vector<Vector3f>& normals = {}, const std::vector<Vector2f>& uvs = {});

// The binary passes on a whole object (its class's registered transfer functions).
transfer_test::Bytes WriteObject(Object& object);
void ReadObject(const transfer_test::Bytes& bytes, Object& object);
