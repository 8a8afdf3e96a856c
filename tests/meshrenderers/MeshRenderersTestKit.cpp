/*
 * Turns draws into text and builds the meshes and scene objects that the tests draw. The device
 * owns one list of strings; its static and dynamic buffers hold a reference to that list and
 * append to it, so a test reads draws from both in the order they were made. Vertex data goes
 * through a real interleaving step into memory, which lets tests read back what was uploaded or
 * written through a mapping. The fixture remembers what its helpers create and destroys the
 * objects first, then the meshes.
 */
#include "MeshRenderersTestKit.h"

#include <algorithm>

#include "ObjectModelTestSetup.h"
#include "camera/CameraClasses.h"
#include "graphics/GraphicsClasses.h"
#include "math/Vector2f.h"
#include "mesh/MeshClasses.h"
#include "meshrenderers/MeshRenderersClasses.h"
#include "renderer/RendererClasses.h"
#include "settings/SettingsClasses.h"
#include "shaders/ShadersClasses.h"
#include "textures/TexturesClasses.h"

namespace {

// Joins two calls into one record: GetChunk notes the room asked for and DrawChunk adds the
// triangle count. Room for 8 vertices and 12 indices followed by a draw of 4 triangles gives
// "dynamic 8 12 4".
class DrawRecordingDynamicVBO : public DynamicVBO {
 public:
  explicit DrawRecordingDynamicVBO(std::vector<std::string>& draws) : m_Draws(draws) {}
  bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices,
                DynamicVBORenderMode, void** outVertices, void** outIndices) override {
    m_Asked = std::to_string(maxVertices) + " " + std::to_string(maxIndices);
    // Refilling may move the storage, so pointers handed out for an earlier chunk must not be used
    // after the next GetChunk.
    m_Vertices.assign(static_cast<size_t>(GetVertexStride(channelMask)) * maxVertices, 0);
    m_Indices.assign(maxIndices, 0);
    *outVertices = m_Vertices.data();
    *outIndices = m_Indices.data();
    return true;
  }
  void ReleaseChunk(uint32_t, uint32_t) override {}
  void DrawChunk(const ChannelBindings&, uint32_t triangles) override {
    m_Draws.push_back("dynamic " + m_Asked + " " + std::to_string(triangles));
  }

 private:
  std::vector<std::string>& m_Draws;
  std::string m_Asked;
  std::vector<uint8_t> m_Vertices;
  std::vector<uint16_t> m_Indices;
};

void RegisterTestClasses() {
  RegisterGraphicsClasses();
  RegisterSettingsClasses();
  RegisterTexturesClasses();
  RegisterShadersClasses();
  RegisterMeshClasses();
  RegisterRendererClasses();
  RegisterCameraClasses();
  RegisterMeshRenderersClasses();
}

}  // namespace

void DrawRecordingVBO::UpdateVertexData(const VertexBufferData& buffer) {
  const uint32_t mask = GetPresentChannels(buffer);
  m_VertexStride = ::GetVertexStride(mask);
  // The storage may move here, so the channel pointers in m_Layout have to be rebuilt below.
  vertices.assign(static_cast<size_t>(m_VertexStride) * buffer.vertexCount, 0);
  InterleaveVertexData(buffer, vertices.data());
  m_Layout = VertexBufferData();
  size_t offset = 0;
  // Channels lie one after another in index order inside a vertex, so each offset is the sum of
  // the sizes before it. With a 12-byte position and a 12-byte normal, the next present channel
  // starts at byte 24.
  for (int c = 0; c < kShaderChannelCount; ++c) {
    if (!(mask & (1u << c))) continue;
    m_Layout.channels[c] = vertices.data() + offset;
    offset += static_cast<size_t>(::GetVertexStride(1u << c));
  }
  m_Layout.sourceStride = m_VertexStride;
  m_Layout.vertexCount = buffer.vertexCount;
  ++vertexUploads;
}

void DrawRecordingVBO::DrawVBO(const ChannelBindings&, uint32_t, uint32_t, bool, uint32_t triangles,
                               uint32_t, uint32_t, uint32_t) {
  m_Draws.push_back("mesh " + std::to_string(triangles));
}

void DrawRecordingVBO::DrawCustomIndexed(const ChannelBindings&, void*, uint32_t indexCount, bool,
                                         uint32_t triangles, uint32_t, uint32_t, uint32_t,
                                         uint32_t) {
  m_Draws.push_back("static " + std::to_string(indexCount) + " " + std::to_string(triangles));
}

// Fails until an upload has left at least one byte of vertices. The layout points into the
// vertices member, so writes through it show up there without counting as an upload.
bool DrawRecordingVBO::MapVertexStream(VertexBufferData& out) {
  if (vertices.empty()) return false;
  out = m_Layout;
  m_IsMapped = true;
  return true;
}

// The list is a base for the dynamic buffer's reference: draws is declared before m_Dynamic, so it
// is built earlier and destroyed later.
DrawRecordingDevice::DrawRecordingDevice()
    : m_Dynamic(std::make_unique<DrawRecordingDynamicVBO>(draws)) {}
DrawRecordingDevice::~DrawRecordingDevice() = default;
VBO* DrawRecordingDevice::CreateVBO() { return new DrawRecordingVBO(draws); }
void DrawRecordingDevice::DeleteVBO(VBO* vbo) { delete vbo; }
DynamicVBO& DrawRecordingDevice::GetDynamicVBO() { return *m_Dynamic; }

void MeshRenderersTest::SetUpTestSuite() { StartObjectModelForTests(&RegisterTestClasses); }

void MeshRenderersTest::TearDown() {
  // Goes backwards so that children made after their parents are destroyed before them.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) DestroyGameObject(**it);
  objects.clear();
  for (SInt32 id : meshes)
    if (Object* mesh = Object::LookupInstanceID(id)) DestroyObjectNow(mesh);
  meshes.clear();
}

Mesh* MeshRenderersTest::MakeMesh(const std::vector<Vector3f>& positions,
                                  const std::vector<int>& triangles, bool normals, bool uvs) {
  Mesh* mesh = NewObject<Mesh>();
  mesh->Reset();
  mesh->AwakeFromLoad(kAwakeCreatedAtRuntime);
  const UInt32 count = static_cast<UInt32>(positions.size());
  mesh->SetVertices(positions.data(), count);
  if (normals) {
    std::vector<Vector3f> n(positions.size(), Vector3f(0, 0, 1));
    mesh->SetChannelArray(kVertexChannelNormal, n.data(), count, "normals");
  }
  if (uvs) {
    std::vector<Vector2f> uv(positions.size(), Vector2f(0, 0));
    mesh->SetChannelArray(kVertexChannelUV, uv.data(), count, "uv");
  }
  if (!triangles.empty())
    mesh->SetTriangles(triangles.data(), static_cast<UInt32>(triangles.size()));
  meshes.push_back(mesh->GetInstanceID());
  return mesh;
}

// Uses corners 0, 1 and count - 1, so count has to be at least 3 for three different corners. The
// alternating y gives the triangle an area: count 5 makes (0, 0), (1, 1) and (4, 0).
Mesh* MeshRenderersTest::MakeSpanMesh(int count, bool normalsAndUVs) {
  std::vector<Vector3f> positions;
  for (int i = 0; i < count; ++i) positions.emplace_back(static_cast<float>(i), i % 2, 0);
  return MakeMesh(positions, {0, 1, count - 1}, normalsAndUVs, normalsAndUVs);
}

// Without a filter the mesh is ignored, so null is fine there. Tests that need another kind of
// renderer pass false twice and attach their own afterwards.
Korva::GameObject& MeshRenderersTest::MakeObject(Mesh* mesh, bool withFilter, bool withRenderer) {
  auto* go = NewObject<Korva::GameObject>();
  auto* transform = NewObject<Transform>();
  transform->Reset();
  go->AttachComponent(*transform);
  if (withFilter) {
    auto* filter = NewObject<MeshFilter>();
    filter->Reset();
    go->AttachComponent(*filter);
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
  }
  if (withRenderer) {
    auto* renderer = NewObject<MeshRenderer>();
    renderer->Reset();
    go->AttachComponent(*renderer);
  }
  go->Activate();
  go->UpdateSupportedMessages();
  objects.push_back(go);
  return *go;
}

// Leaves the entry in objects, which TearDown walks through raw pointers, so a caller that
// destroys an object early also has to remove its entry.
void MeshRenderersTest::DestroyGameObject(Korva::GameObject& go) { DestroySceneObjectNow(go); }
