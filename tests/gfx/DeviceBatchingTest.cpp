/*
 * Exercises the ways the device merges and feeds geometry on a 32x32 surface: dynamic and static
 * batches, skinning into a vertex buffer, frame statistics, the render batch queue and mesh subset
 * drawing. A batch is opened, given its meshes and ended. Results are judged by pixels read back,
 * by the frame statistics, and by the GL calls a GLCallRecorder sees from the moment it is
 * constructed. The skinning job functions and the queue's batch function are installed through
 * free functions, so the tests that set them put them back to null at their end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DeviceTestContext.h"
#include "TestProgramGLES20.h"
#include "gfx/MeshSubsetDrawing.h"
#include "gfx/RenderBatchQueue.h"
#include "gfx/VBO.h"

struct SkinMeshInfo {  // the test's skinning job: fills the output with a colour
  uint8_t color[4];
  int vertexCount;
  bool released = false;
};

namespace {

// Interleaved vertex of 16 bytes: 12 of position, then 4 of colour. The static batch passes
// sizeof(V) as its stride, and the skinning job writes this same layout straight into the mapped
// stream.
struct V {
  float p[3];
  uint8_t c[4];
};

ChannelBindings PositionAndColor() {
  ChannelBindings b;
  b.Bind(kShaderChannelVertex, kVertexCompVertex);
  b.Bind(kShaderChannelColor, kVertexCompColor);
  return b;
}

class DeviceBatching : public DeviceTestContext {};

}  // namespace

TEST_F(DeviceBatching, DynamicBatchBakesMeshesIntoOneDraw) {
  TestProgramGLES20 program;
  // Both quads span 0 to 1 in their own space, so only the matrix given with each mesh can
  // separate them on screen.
  QuadMesh red(0, 0, 1, 1, 255, 0, 0), green(0, 0, 1, 1, 0, 255, 0);
  const uint32_t mask = kShaderChannelMaskVertex | kShaderChannelMaskColor;
  // The room asked for is exactly what the two quads fill: 2 x 4 vertices and 2 x 6 indices.
  m_Device->BeginDynamicBatching(PositionAndColor(), mask, 8, 12, false);
  Matrix4x4f left, right;
  left.SetPosition(Vector3f(-1, -1, 0));  // lower-left quarter of clip space
  right.SetPosition(Vector3f(0, 0, 0));   // upper-right quarter
  m_Device->DynamicBatchMesh(left, red.Vertices(), 0, 4, red.Indices(), 0, 6);
  m_Device->DynamicBatchMesh(right, green.Vertices(), 0, 4, green.Indices(), 0, 6);
  ClearTo(0, 0, 0, 1);
  // Cleared after both meshes were added and still expected to show two objects below, so the
  // batch is counted when it ends, not as meshes come in.
  m_Device->ClearFrameStats();
  m_Device->EndDynamicBatching(kTransformNonUniformScale, 4);
  // Clip range -1 to 0 covers pixels 0 to 15, so (8, 8) lies inside the red quad and (24, 24)
  // inside the green one; (8, 24) is the untouched upper-left quarter.
  EXPECT_EQ(Pixel(8, 8), RGBA(255, 0, 0, 255));
  EXPECT_EQ(Pixel(24, 24), RGBA(0, 255, 0, 255));
  EXPECT_EQ(Pixel(8, 24), RGBA(0, 0, 0, 255));
  const DeviceFrameStats& s = m_Device->GetFrameStats();
  EXPECT_EQ(s.drawCalls, 1);
  EXPECT_EQ(s.batches, 1);
  EXPECT_EQ(s.batchedObjects, 2);
  EXPECT_EQ(s.batchedTriangles, 4);
  EXPECT_EQ(s.batchedVertices, 8);
  // The world matrix is identity again after the batch.
  const Matrix4x4f& world = m_Device->GetWorldMatrix();
  // Element 12 is the x translation.
  EXPECT_EQ(world[12], 0.0f);
}

TEST_F(DeviceBatching, EmptyDynamicBatchStillCountsOneBatch) {
  m_Device->ClearFrameStats();
  m_Device->BeginDynamicBatching(PositionAndColor(), kShaderChannelMaskVertex, 8, 12, false);
  // Constructed after the batch is opened, so it sees just the calls made by ending it.
  GLCallRecorder rec;
  m_Device->EndDynamicBatching(0, 0);
  EXPECT_EQ(rec.Count("DrawElements"), 0);
  const DeviceFrameStats& s = m_Device->GetFrameStats();
  EXPECT_EQ(s.batches, 1);
  EXPECT_EQ(s.batchedObjects, 0);
  EXPECT_EQ(s.batchedTriangles, 0);
}

TEST_F(DeviceBatching, StaticBatchGathersRangesOfTheCombinedMesh) {
  TestProgramGLES20 program;
  // Combined mesh: 16 vertices, two strips of four at vertices 10 and 2 (the rest unused).
  std::vector<V> vertices(16, V{{0, 0, 0}, {0, 0, 255, 255}});
  // Strip order: lower left, lower right, upper left, upper right. Four vertices give the two
  // triangles of a quad; the second strip is the same shape moved by +1 in x and y.
  const float xs[4] = {-1, 0, -1, 0};
  const float ys[4] = {-1, -1, 0, 0};
  for (int i = 0; i < 4; ++i) {
    vertices[10 + i] = V{{xs[i], ys[i], 0}, {255, 255, 0, 255}};
    vertices[2 + i] = V{{xs[i] + 1, ys[i] + 1, 0}, {255, 255, 0, 255}};
  }
  uint16_t indices[8] = {10, 11, 12, 13, 2, 3, 4, 5};
  VertexBufferData data;
  data.channels[kShaderChannelVertex] = &vertices[0].p;
  data.channels[kShaderChannelColor] = &vertices[0].c;
  data.sourceStride = sizeof(V);
  data.vertexCount = 16;
  VBO* vbo = m_Device->CreateVBO();
  vbo->UpdateVertexData(data);
  IndexBufferData indexData;
  indexData.indices = indices;
  indexData.count = 8;
  ClearTo(0, 0, 0, 1);
  m_Device->ClearFrameStats();
  m_Device->SetReverseBackfacing(false);
  GLCallRecorder rec;
  m_Device->BeginStaticBatching(PositionAndColor(), true);
  m_Device->StaticBatchMesh(10, 4, indexData, 0, 4);
  // The index offset is in bytes: the second strip starts at index 4, and 4 x 2 bytes is 8.
  m_Device->StaticBatchMesh(2, 4, indexData, 8, 4);
  m_Device->EndStaticBatching(*vbo, Matrix4x4f(), 0, 4, 0);
  // 4 + 2 stitching + 4 indices, one strip draw.
  EXPECT_EQ(rec.Named("DrawElements"), std::vector<std::string>{GLCallRecorder::Text(
                                           "DrawElements", GL_TRIANGLE_STRIP, 10, GL_UNSIGNED_SHORT,
                                           static_cast<const void*>(nullptr))});
  EXPECT_EQ(Pixel(8, 8), RGBA(255, 255, 0, 255));
  EXPECT_EQ(Pixel(24, 24), RGBA(255, 255, 0, 255));
  const DeviceFrameStats& s = m_Device->GetFrameStats();
  // A strip of 10 indices makes 10 - 2 = 8 triangles. The two quads need four of them; the rest
  // come from the stitching.
  EXPECT_EQ(s.batchedTriangles, 8);
  EXPECT_EQ(s.batchedObjects, 2);
  EXPECT_EQ(s.batchedVertices, 8);
  m_Device->DeleteVBO(vbo);
}

TEST_F(DeviceBatching, SkinningWritesIntoTheMappedStreamAndReleasesEveryJob) {
  TestProgramGLES20 program;
  // The first function fills the output for a job, the second is told that the job is finished
  // with.
  SetSkinningJobFuncs(
      [](SkinMeshInfo& job, void* out) {
        // Writes whole interleaved vertices: a full-screen quad in the job's colour.
        V* v = static_cast<V*>(out);
        const float xs[4] = {-1, 1, 1, -1};
        const float ys[4] = {-1, -1, 1, 1};
        for (int i = 0; i < job.vertexCount; ++i)
          v[i] = V{{xs[i], ys[i], 0}, {job.color[0], job.color[1], job.color[2], 255}};
      },
      [](SkinMeshInfo& job) { job.released = true; });
  // Black, and covering only the upper-right quarter, so any of the job's colour seen later must
  // come from the skinned vertices.
  QuadMesh quad(0, 0, 1, 1, 0, 0, 0);
  VBO* vbo = m_Device->CreateVBO();
  SkinMeshInfo job{{0, 128, 255, 255}, 4};
  // Not uploaded yet: the stream cannot be mapped; the job is released anyway.
  m_Device->BeginSkinning(1);
  EXPECT_FALSE(m_Device->SkinMesh(job, vbo));
  EXPECT_TRUE(job.released);
  vbo->SetStreamMode(1);
  vbo->MarkForSkinning();
  vbo->UpdateVertexData(quad.Vertices());
  vbo->UpdateIndexData(quad.Indices());
  // Reset so that the next check proves a release by the second, successful call rather than by
  // the first.
  job.released = false;
  EXPECT_TRUE(m_Device->SkinMesh(job, vbo));
  EXPECT_TRUE(job.released);
  m_Device->EndSkinning();
  ClearTo(0, 0, 0, 1);
  vbo->DrawVBO(PositionAndColor(), 0, 6, false, 2, 0, 4, 0);
  // The uploaded quad would be black at this pixel; the job's colour shows that its output
  // replaced those vertices.
  EXPECT_EQ(Pixel(16, 16), RGBA(0, 128, 255, 255));
  SetSkinningJobFuncs(nullptr, nullptr);
  m_Device->DeleteVBO(vbo);
}

TEST_F(DeviceBatching, StatisticsSaveAndRestore) {
  // A live reference into the device: the expectations below read whatever the latest call left
  // there.
  DeviceFrameStats& s = m_Device->GetFrameStats();
  s.renderTextureBytes = 500;
  RecordDeviceDrawStats(*m_Device, 10, 30, 5, -1);
  m_Device->SaveFrameStats();
  RecordDeviceDrawStats(*m_Device, 4, 8, 1, 2);
  EXPECT_EQ(s.trianglesDrawn, 12);  // -1 counts the triangles, 2 counts itself
  s.renderTextureBytes = 700;
  // Draw counts go back to the saved one call and 10 triangles, but renderTextureBytes keeps its
  // current 700 instead of the saved 500. Clearing leaves it alone too.
  m_Device->RestoreFrameStats();
  EXPECT_EQ(s.drawCalls, 1);
  EXPECT_EQ(s.triangles, 10);
  EXPECT_EQ(s.renderTextureBytes, 700);
  m_Device->ClearFrameStats();
  EXPECT_EQ(s.drawCalls, 0);
  EXPECT_EQ(s.renderTextureBytes, 700);
}

// Corrupt counts: a mesh whose vertex count wraps the chunk check is skipped, and counts that
// add past the int range leave the statistics at their limit.
TEST_F(DeviceBatching, CorruptCountsNeitherWrapTheBatchNorOverflowTheStatistics) {
  QuadMesh red(0, 0, 1, 1, 255, 0, 0);
  m_Device->ClearFrameStats();
  m_Device->BeginDynamicBatching(PositionAndColor(), kShaderChannelMaskVertex, 8, 12, false);
  m_Device->DynamicBatchMesh(Matrix4x4f(), red.Vertices(), 0, 4, red.Indices(), 0, 6);
  // In 32 bits 4 + 0xFFFFFFFE wraps to 2, which would pass a plain comparison of the sum with the
  // limit.
  m_Device->DynamicBatchMesh(Matrix4x4f(), red.Vertices(), 0, 0xFFFFFFFEu, red.Indices(), 0, 6);
  // The same for indices: 6 + 0xFFFFFFFC wraps to 2, and the count is still a multiple of 3. Only
  // the first mesh may be counted.
  m_Device->DynamicBatchMesh(Matrix4x4f(), red.Vertices(), 0, 4, red.Indices(), 0, 0xFFFFFFFCu);
  m_Device->EndDynamicBatching(0, 2);
  const DeviceFrameStats& s = m_Device->GetFrameStats();
  EXPECT_EQ(s.batchedObjects, 1);
  EXPECT_EQ(s.batchedVertices, 4);

  // Each count is 15 below the int maximum, so the second call would overflow a plain sum; the
  // totals must stop at 0x7FFFFFFF.
  RecordDeviceDrawStats(*m_Device, 0x7FFFFFF0, 0x7FFFFFF0, 0, -1);
  RecordDeviceDrawStats(*m_Device, 0x7FFFFFF0, 0x7FFFFFF0, 0, 0x7FFFFFF0);
  EXPECT_EQ(s.triangles, 0x7FFFFFFF);
  EXPECT_EQ(s.vertices, 0x7FFFFFFF);
  EXPECT_EQ(s.trianglesDrawn, 0x7FFFFFFF);
  m_Device->ClearFrameStats();
}

namespace {

struct FakeRenderer : BatchRenderer {
  int type = 1;
  std::vector<std::string>* log = nullptr;
  std::string name;
  int GetRendererType() const override { return type; }
  // Logs the world x translation found at the time of the call, which shows that the queue has set
  // the item's own matrix before rendering it.
  void Render(int subMesh, const ChannelBindings&) override {
    log->push_back(name + " alone " + std::to_string(subMesh) +
                   " x=" + std::to_string(static_cast<int>(GetGfxDevice().GetWorldMatrix()[12])));
  }
};

// The batch function below captures nothing, so it reaches the test's log through this pointer. It
// points to a local of that test and is valid only while the test runs.
std::vector<std::string>* gBatchLog = nullptr;

}  // namespace

TEST_F(DeviceBatching, BatchQueueFlushesOnAPassChangeAndDrawsASingleItemAlone) {
  std::vector<std::string> log;
  gBatchLog = &log;
  SetDrawRenderBatchFunc([](const RenderBatchItem*, int count, const ChannelBindings&) {
    gBatchLog->push_back("batch of " + std::to_string(count));
  });
  const ChannelBindings passA = PositionAndColor();
  ChannelBindings passB;
  passB.Bind(kShaderChannelVertex, kVertexCompVertex);
  FakeRenderer a, b, skinned;
  a.log = b.log = skinned.log = &log;
  a.name = "a";
  b.name = "b";
  skinned.name = "skinned";
  skinned.type = 2;
  Matrix4x4f m;
  m.SetPosition(Vector3f(7, 0, 0));
  RenderBatchQueue queue;
  queue.Add(&a, 0, &passA, m, 0);
  queue.Add(&b, 1, &passA, m, 0);
  queue.Add(&skinned, 2, &passA, m, 0);  // not a mesh renderer: drawn at once
  queue.Add(&a, 3, &passB, m, 0);        // new pass: the two queued go as one batch
  queue.Flush();                         // one item: drawn alone
  queue.Flush();                         // empty: nothing
  // The skinned item comes first although it was added third: drawing it at once does not flush
  // the two items already waiting.
  EXPECT_EQ(log, (std::vector<std::string>{"skinned alone 2 x=7", "batch of 2", "a alone 3 x=7"}));
  EXPECT_EQ(queue.size(), 0u);
  // Flushing empties the queue but keeps the storage for the two items it held at its fullest.
  EXPECT_EQ(queue.capacity(), 2u);
  SetDrawRenderBatchFunc(nullptr);
}

namespace {

// A mesh whose buffer records which submesh ranges were drawn.
struct RecordingMesh : SubsetDrawableMesh {
  // Submesh i starts at byte 12 * i, which is six 16-bit indices further on for each one. The
  // buffer is borrowed: the test that created it deletes it.
  explicit RecordingMesh(VBO* vbo, int submeshes) : vbo(vbo) {
    for (int i = 0; i < submeshes; ++i) {
      SubMesh s;
      s.firstIndexByte = 12 * i;
      s.indexCount = 6;
      s.triangleCount = 2;
      s.vertexCount = 4;
      subMeshes.push_back(s);
    }
  }
  VBO* GetVBOForChannels(uint32_t, uint32_t* available) override {
    *available = kShaderChannelMaskVertex | kShaderChannelMaskColor;
    return vbo;
  }
  int GetSubMeshCount() const override { return static_cast<int>(subMeshes.size()); }
  const SubMesh& GetSubMesh(int index) const override { return subMeshes[index]; }
  VBO* vbo;
  std::vector<SubMesh> subMeshes;
};

}  // namespace

TEST_F(DeviceBatching, MeshSubsetsClampTheIndexAndRestoreTheMatrices) {
  TestProgramGLES20 program;
  QuadMesh quad(0, 0, 1, 1, 255, 255, 255);
  // The three submeshes repeat the same six indices, so a recorded draw can be told from another
  // only by its byte offset.
  uint16_t indices[18] = {0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3};
  VBO* vbo = m_Device->CreateVBO();
  vbo->UpdateVertexData(quad.Vertices());
  IndexBufferData data;
  data.indices = indices;
  data.count = 18;
  vbo->UpdateIndexData(data);
  RecordingMesh mesh(vbo, 3);
  Matrix4x4f view;
  view.SetPosition(Vector3f(0.5f, 0, 0));
  m_Device->SetViewMatrix(view);
  Matrix4x4f world;
  world.SetPosition(Vector3f(0, 0.25f, 0));
  // Set after the view matrix, because setting the view resets the world matrix.
  m_Device->SetWorldMatrix(world);
  GLCallRecorder rec;
  DrawMeshSubset(PositionAndColor(), mesh, 7);   // past the end: the last
  DrawMeshSubset(PositionAndColor(), mesh, -1);  // -1 unsigned: the last as well
  std::vector<std::string> draws = rec.Named("DrawElements");
  ASSERT_EQ(draws.size(), 2u);
  // Index 7 falls back to submesh 2, whose indices start at byte 2 x 12 = 24.
  EXPECT_EQ(draws[0], GLCallRecorder::Text("DrawElements", GL_TRIANGLES, 6, GL_UNSIGNED_SHORT,
                                           reinterpret_cast<const void*>(uintptr_t{24})));
  rec.Clear();
  Matrix4x4f placed;
  placed.SetPosition(Vector3f(-1, -1, 0));
  // Here -1 means every submesh, unlike in DrawMeshSubset: three draws follow, the second at byte
  // 12.
  DrawMeshWithMatrix(PositionAndColor(), mesh, placed, -1);
  draws = rec.Named("DrawElements");
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[1], GLCallRecorder::Text("DrawElements", GL_TRIANGLES, 6, GL_UNSIGNED_SHORT,
                                           reinterpret_cast<const void*>(uintptr_t{12})));
  // Element 12 is the view's x and element 13 the world's y; the placement matrix must not remain
  // in either.
  EXPECT_EQ(m_Device->GetViewMatrix()[12], 0.5f);
  EXPECT_EQ(m_Device->GetWorldMatrix()[13], 0.25f);
  m_Device->DeleteVBO(vbo);
}
