// What the mesh renderer tests share: the object model with the mesh renderer classes, a device
// whose buffers record the draws made through them, meshes made by code and scene objects with
// a mesh filter and a mesh renderer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeGfxDevice.h"
#include "baseclasses/GameObject.h"
#include "gfx/VBO.h"
#include "graphics/Transform.h"
#include "mesh/Mesh.h"
#include "meshrenderers/MeshFilter.h"
#include "meshrenderers/MeshRenderer.h"

// A device buffer that keeps its interleaved vertices in memory (mapping hands them out), counts
// its vertex uploads and records its draws into the device's list.
class DrawRecordingVBO : public VBO {
 public:
  explicit DrawRecordingVBO(std::vector<std::string>& draws) : m_Draws(draws) {}
  void UpdateVertexData(const VertexBufferData& buffer) override;
  void UpdateIndexData(const IndexBufferData&) override {}
  void DrawVBO(const ChannelBindings&, uint32_t, uint32_t, bool, uint32_t triangles, uint32_t,
               uint32_t, uint32_t) override;
  void DrawCustomIndexed(const ChannelBindings&, void*, uint32_t indexCount, bool,
                         uint32_t triangles, uint32_t, uint32_t, uint32_t, uint32_t) override;
  bool MapVertexStream(VertexBufferData& out) override;
  void UnmapVertexStream() override { m_IsMapped = false; }
  bool IsVertexBufferLost() const override { return false; }
  int GetRuntimeMemorySize() const override { return 0; }

  std::vector<uint8_t> vertices;
  int vertexUploads = 0;

 private:
  std::vector<std::string>& m_Draws;
  VertexBufferData m_Layout;
};

// Every draw the device was asked for, as text: "mesh <triangles>" for a buffer draw,
// "static <indices> <triangles>" for a static batch and "dynamic <vertices> <indices>
// <triangles>" for a dynamic batch, with the totals the batch asked room for.
class DrawRecordingDevice : public FakeGfxDevice {
 public:
  DrawRecordingDevice();
  ~DrawRecordingDevice() override;
  VBO* CreateVBO() override;
  void DeleteVBO(VBO* vbo) override;
  DynamicVBO& GetDynamicVBO() override;

  std::vector<std::string> draws;

 private:
  std::unique_ptr<DynamicVBO> m_Dynamic;
};

class MeshRenderersTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  void TearDown() override;

  // A run-time mesh: positions (normals and uvs when asked) and one triangle list over
  // triangles; destroyed at teardown.
  Mesh* MakeMesh(const std::vector<Vector3f>& positions, const std::vector<int>& triangles,
                 bool normals = false, bool uvs = false);
  // A mesh of count vertices along x whose one triangle spans all of them.
  Mesh* MakeSpanMesh(int count, bool normalsAndUVs = true);
  Korva::GameObject& MakeObject(Mesh* mesh, bool withFilter = true, bool withRenderer = true);
  MeshRenderer& RendererOf(Korva::GameObject& go) {
    return *static_cast<MeshRenderer*>(go.QueryComponentExact(MeshRenderer::kClassID));
  }
  Transform& TransformOf(Korva::GameObject& go) {
    return *static_cast<Transform*>(go.QueryComponentExact(Transform::kClassID));
  }
  void DestroyGameObject(Korva::GameObject& go);

  DrawRecordingDevice device;
  std::vector<SInt32> meshes;  // by instance id: a test may destroy a mesh itself
  std::vector<Korva::GameObject*> objects;
};
