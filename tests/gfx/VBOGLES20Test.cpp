/*
 * Checks the GLES 2.0 vertex buffers and the dynamic chunk buffer at three levels: the memory
 * layout they report, the GL calls they issue and the pixels they draw. GLCallRecorder counts
 * calls from the moment it is made or cleared, so its place in a test decides what is measured.
 * Static buffers follow the path create, update vertices, update indices, draw, delete. Dynamic
 * chunks are obtained, filled, released with the amounts used and then drawn.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DeviceTestContext.h"
#include "TestProgramGLES20.h"
#include "gfx/gles20/VBOGLES20.h"

namespace {

// Two channels are bound, so a draw that sets its attributes afresh makes two VertexAttribPointer
// calls.
ChannelBindings PositionAndColorGLES20() {
  ChannelBindings b;
  b.Bind(kShaderChannelVertex, kVertexCompVertex);
  b.Bind(kShaderChannelColor, kVertexCompColor);
  return b;
}

class GLES2VBOTest : public DeviceTestContext {};
using Text = GLCallRecorder;

}  // namespace

TEST_F(GLES2VBOTest, InterleavesIntoAShadowCopyAfter32Bytes) {
  QuadMesh quad(-1, -1, 1, 1, 10, 20, 30);
  float normals[4][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  VertexBufferData data = quad.Vertices();
  // The normals come from an array of their own, so the buffer has to merge them with the quad's
  // position and colour.
  data.channels[kShaderChannelNormal] = normals;
  GLES2VBO* vbo = static_cast<GLES2VBO*>(m_Device->CreateVBO());
  vbo->UpdateVertexData(data);
  // Position 12, normal 12 and colour 4 bytes make 28. Four vertices and the 32 bytes in front of
  // them take 144 bytes.
  EXPECT_EQ(vbo->GetVertexStride(), 28);
  EXPECT_EQ(vbo->GetRuntimeMemorySize(), 28 * 4 + 32);
  const VertexBufferData& layout = vbo->GetDrawingLayout();
  // The layout's channel pointers are byte offsets into the buffer object, not addresses: 32, then
  // 32 + 12 = 44, then 44 + 12 = 56. As the first lies at 32, null is free to mean an absent
  // channel.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(layout.channels[kShaderChannelVertex]), 32u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(layout.channels[kShaderChannelNormal]), 44u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(layout.channels[kShaderChannelColor]), 56u);
  EXPECT_EQ(layout.channels[kShaderChannelTexCoord0], nullptr);
  const uint8_t* shadow = vbo->GetShadowCopy();
  float p[3];
  // Vertex 2 starts at 32 + 2 * 28 = 88.
  std::memcpy(p, shadow + 32 + 28 * 2, 12);  // vertex 2's position
  EXPECT_EQ(p[0], 1.0f);
  EXPECT_EQ(p[1], 1.0f);
  // Vertex 1 starts at 60 and its colour follows 24 bytes later, at 84.
  EXPECT_EQ(shadow[32 + 28 + 24], 10);  // vertex 1's red after position and normal
  EXPECT_EQ(m_Device->GetVBOList().size(), 1u);
  m_Device->DeleteVBO(vbo);
  EXPECT_TRUE(m_Device->GetVBOList().empty());
}

TEST_F(GLES2VBOTest, UploadsReplaceContentsOrReallocateAndCountInStatistics) {
  QuadMesh quad(-1, -1, 1, 1, 1, 2, 3);
  VBO* vbo = m_Device->CreateVBO();
  GLCallRecorder rec;
  vbo->UpdateVertexData(quad.Vertices());
  EXPECT_EQ(rec.Count("BufferData"), 1);
  rec.Clear();
  // The size is unchanged, so the storage is kept and its contents are replaced.
  vbo->UpdateVertexData(quad.Vertices());
  EXPECT_EQ(rec.Count("BufferData"), 0);
  EXPECT_EQ(rec.Count("BufferSubData"), 1);
  VertexBufferData three = quad.Vertices();
  three.vertexCount = 3;
  rec.Clear();
  // Three vertices need a different size, so the storage is allocated anew.
  vbo->UpdateVertexData(three);
  EXPECT_EQ(rec.Count("BufferData"), 1);
  EXPECT_EQ(m_Device->GetFrameStats().vertexUploads, 3);
  // With position and colour the stride is 16. Two uploads of 4 * 16 + 32 = 96 bytes and one of 3
  // * 16 + 32 = 80 add up to 272.
  EXPECT_EQ(m_Device->GetFrameStats().vertexUploadBytes, 2 * (16 * 4 + 32) + 16 * 3 + 32);
  vbo->UpdateIndexData(quad.Indices());
  // Six 16-bit indices.
  EXPECT_EQ(m_Device->GetFrameStats().indexUploadBytes, 12);
  m_Device->DeleteVBO(vbo);
}

TEST_F(GLES2VBOTest, StreamModeRotatesThreeBuffersAndMapsThem) {
  QuadMesh quad(-1, -1, 1, 1, 1, 2, 3);
  GLES2VBO* vbo = static_cast<GLES2VBO*>(m_Device->CreateVBO());
  vbo->SetStreamMode(1);
  vbo->UpdateVertexData(quad.Vertices());
  // Buffers are numbered from 0, so a name at index 2 means that all three were made.
  ASSERT_NE(vbo->GetVertexBufferName(2), 0u);
  VertexBufferData mapped;
  ASSERT_TRUE(vbo->MapVertexStream(mapped));
  // Mapping moves on from buffer 0 to buffer 1, so the caller writes to a buffer other than the
  // one just uploaded.
  EXPECT_EQ(vbo->GetCurrentBuffer(), 1);
  EXPECT_TRUE(vbo->IsMapped());
  EXPECT_EQ(mapped.vertexCount, 4);
  // Mapped channels are real addresses in one interleaved block, with colour right after the 12
  // bytes of position.
  EXPECT_EQ(static_cast<uint8_t*>(mapped.channels[kShaderChannelColor]) -
                static_cast<uint8_t*>(mapped.channels[kShaderChannelVertex]),
            12);
  // Four vertices of 16 bytes: the write covers the whole mapped vertex range.
  std::memset(mapped.channels[kShaderChannelVertex], 0, 16 * 4);
  vbo->UnmapVertexStream();
  EXPECT_FALSE(vbo->IsMapped());
  // Back to static: the extra buffers go on the next update.
  vbo->SetStreamMode(0);
  // Recording starts after the mode change, so the deletion counted below belongs to the update. A
  // single call frees both extra buffers.
  GLCallRecorder rec;
  vbo->UpdateVertexData(quad.Vertices());
  EXPECT_EQ(rec.Count("DeleteBuffers"), 1);
  EXPECT_EQ(vbo->GetVertexBufferName(1), 0u);
  m_Device->DeleteVBO(vbo);
}

TEST_F(GLES2VBOTest, MappingASingleBufferGivesRealMemory) {
  // A static buffer has one buffer object: mapping maps that one (not a layout of offsets, which
  // a caller would write through as addresses).
  QuadMesh quad(-1, -1, 1, 1, 1, 2, 3);
  GLES2VBO* vbo = static_cast<GLES2VBO*>(m_Device->CreateVBO());
  VertexBufferData mapped;
  // There is no buffer storage before the first upload, so mapping reports failure.
  EXPECT_FALSE(vbo->MapVertexStream(mapped));  // nothing uploaded yet
  vbo->UpdateVertexData(quad.Vertices());
  ASSERT_TRUE(vbo->MapVertexStream(mapped));
  EXPECT_EQ(vbo->GetCurrentBuffer(), 0);
  // An offset from the drawing layout would be a small number such as 32. A value above 4096 shows
  // that an address came back.
  EXPECT_GT(reinterpret_cast<uintptr_t>(mapped.channels[kShaderChannelVertex]), 4096u);
  // Write new colours through the mapping, draw, and see them.
  uint8_t* color = static_cast<uint8_t*>(mapped.channels[kShaderChannelColor]);
  for (int v = 0; v < 4; ++v) {
    const uint8_t green[4] = {0, 255, 0, 255};
    // Colours are a whole vertex apart, so the step is the mapped stride and not the 4 bytes of a
    // colour.
    std::memcpy(color + v * mapped.sourceStride, green, 4);
  }
  // GL refuses to draw from a buffer that is still mapped, so this must come before the draw.
  vbo->UnmapVertexStream();
  vbo->UpdateIndexData(quad.Indices());
  TestProgramGLES20 program;
  ASSERT_TRUE(program.linked());
  ClearTo(0, 0, 0, 1);
  // The arguments describe 6 indices from byte 0 as a list of 2 triangles over vertices 0 to 3.
  // The last one is the mask of missing channels, here empty.
  vbo->DrawVBO(PositionAndColorGLES20(), 0, 6, false, 2, 0, 4, 0);
  EXPECT_EQ(Pixel(16, 16), RGBA(0, 255, 0, 255));
  m_Device->DeleteVBO(vbo);
}

TEST_F(GLES2VBOTest, DrawsWithVertexColorsAndCachesVertexArrays) {
  TestProgramGLES20 program;
  ASSERT_TRUE(program.linked());
  QuadMesh left(-1, -1, 0, 1, 255, 0, 0);
  GLES2VBO* vbo = static_cast<GLES2VBO*>(m_Device->CreateVBO());
  vbo->UpdateVertexData(left.Vertices());
  vbo->UpdateIndexData(left.Indices());
  ClearTo(0, 0, 1, 1);
  const ChannelBindings bindings = PositionAndColorGLES20();
  vbo->DrawVBO(bindings, 0, 6, false, 2, 0, 4, 0);
  EXPECT_EQ(Pixel(4, 16), RGBA(255, 0, 0, 255));
  // The quad ends at x = 0, so the right half keeps the blue clear colour.
  EXPECT_EQ(Pixel(28, 16), RGBA(0, 0, 255, 255));
  EXPECT_FALSE(program.lastKey().useUniformInsteadOfVertexColor);
  EXPECT_EQ(m_Device->GetFrameStats().drawCalls, 1);
  EXPECT_EQ(m_Device->GetFrameStats().trianglesDrawn, 2);
  // Without the vertex array extension nothing is cached, and the expected counts below change
  // with it.
  const size_t vaos = gGraphicsCaps.hasVertexArrayObject ? 1 : 0;
  EXPECT_EQ(vbo->GetVAOCount(0), vaos);
  // The second draw reuses the vertex array: no attribute is pointed again.
  GLCallRecorder rec;
  vbo->DrawVBO(bindings, 0, 6, false, 2, 0, 4, 0);
  EXPECT_EQ(rec.Count("VertexAttribPointer"), gGraphicsCaps.hasVertexArrayObject ? 0 : 2);
  // Non-standard bindings never make vertex arrays.
  ChannelBindings swapped;
  swapped.Bind(kShaderChannelVertex, kVertexCompVertex);
  // Feeding the colour channel from a texture coordinate makes the bindings non-standard.
  swapped.Bind(kShaderChannelColor, kVertexCompTexCoord0);
  vbo->DrawVBO(swapped, 0, 6, false, 2, 0, 4, 0);
  EXPECT_EQ(vbo->GetVAOCount(0), vaos);
  // Without colours the draw tells the device, which then takes the uniform colour.
  rec.Clear();
  const float yellow[4] = {1, 1, 0, 1};
  m_Device->SetColor(yellow);
  // The buffer still holds red vertex colours, but the mask declares them missing, so the yellow
  // set on the device must win.
  vbo->DrawVBO(bindings, 0, 6, false, 2, 0, 4, kShaderChannelMaskColor);
  EXPECT_EQ(Pixel(4, 16), RGBA(255, 255, 0, 255));
  m_Device->DeleteVBO(vbo);
}

TEST_F(GLES2VBOTest, AMissingChannelDisablesItsLocation) {
  TestProgramGLES20 program;
  QuadMesh quad(-1, -1, 1, 1, 255, 255, 255);
  GLES2VBO* vbo = static_cast<GLES2VBO*>(m_Device->CreateVBO());
  vbo->UpdateVertexData(quad.Vertices());
  vbo->UpdateIndexData(quad.Indices());
  ChannelBindings withNormal = PositionAndColorGLES20();
  withNormal.Bind(kShaderChannelNormal, kVertexCompNormal);
  withNormal.standardMapping = false;  // no vertex arrays: see every enable
  // The empty mask makes this draw enable the normal's location too, which gives the next draw
  // something to turn off.
  vbo->DrawVBO(withNormal, 0, 6, false, 2, 0, 4, 0);
  GLCallRecorder rec;
  vbo->DrawVBO(withNormal, 0, 6, false, 2, 0, 4, kShaderChannelMaskNormal);
  // Position and colour are still enabled from the first draw, so no enable is repeated. Their
  // pointers are set again, since no vertex array holds them.
  EXPECT_EQ(rec.Count("EnableVertexAttribArray"), 0);
  EXPECT_EQ(rec.Named("DisableVertexAttribArray"),
            std::vector<std::string>{Text::Text("DisableVertexAttribArray", kGLES20AttribNormal)});
  EXPECT_EQ(rec.Count("VertexAttribPointer"), 2);
  m_Device->DeleteVBO(vbo);
}

TEST_F(GLES2VBOTest, RecreateRebuildsFromTheShadowCopy) {
  TestProgramGLES20 program;
  QuadMesh quad(-1, -1, 1, 1, 0, 0, 255);
  GLES2VBO* vbo = static_cast<GLES2VBO*>(m_Device->CreateVBO());
  vbo->UpdateVertexData(quad.Vertices());
  vbo->UpdateIndexData(quad.Indices());
  vbo->ReleaseGLObjects();  // what a context loss does to the names
  EXPECT_TRUE(vbo->IsVertexBufferLost());
  // No vertex or index data are passed in again, so the blue quad below can only come from copies
  // the buffer kept itself.
  m_Device->ResetDevice();
  EXPECT_FALSE(vbo->IsVertexBufferLost());
  ClearTo(0, 0, 0, 1);
  vbo->DrawVBO(PositionAndColorGLES20(), 0, 6, false, 2, 0, 4, 0);
  EXPECT_EQ(Pixel(16, 16), RGBA(0, 0, 255, 255));
  m_Device->DeleteVBO(vbo);
}

TEST_F(GLES2VBOTest, RingChoiceFollowsTheNextStorageSizes) {
  StreamingBufferRing small(GL_ARRAY_BUFFER, 8096, 2, false);
  StreamingBufferRing large(GL_ARRAY_BUFFER, 0x8000, 2, false);
  // Without a large ring the small one is chosen even for a megabyte.
  EXPECT_EQ(ChooseStreamingRing(&small, nullptr, 1 << 20), &small);
  EXPECT_EQ(ChooseStreamingRing(&small, &large, 1000), &small);
  // 16193 bytes is one more than twice the small ring's 8096, which is enough to move to the large
  // ring.
  EXPECT_EQ(ChooseStreamingRing(&small, &large, 2 * 8096 + 1), &large);
  // Once the small ring has grown to a quarter of the large one, the large one takes everything.
  void* p = small.Lock(0x2000);
  ASSERT_NE(p, nullptr);
  small.Unlock();
  p = small.Lock(0x2000);
  small.Unlock();
  EXPECT_EQ(ChooseStreamingRing(&small, &large, 100), &large);
}

TEST_F(GLES2VBOTest, DynamicChunksDrawQuadsAndEmptyChunksDrawNothing) {
  TestProgramGLES20 program;
  DynamicVBO& dynamic = m_Device->GetDynamicVBO();
  const uint32_t mask = kShaderChannelMaskVertex | kShaderChannelMaskColor;
  // Matches the chunk's interleaved layout for this mask: 12 bytes of position, then 4 of colour.
  struct V {
    float p[3];
    uint8_t c[4];
  };
  auto drawQuad = [&](float x0, float x1, uint8_t g) {
    void* vertices = nullptr;
    void* indices = nullptr;
    // Quads need no indices from the caller, since the device keeps a shared index buffer for
    // them.
    ASSERT_TRUE(dynamic.GetChunk(mask, 4, 0, kDrawQuads, &vertices, &indices));
    V* v = static_cast<V*>(vertices);
    // The corners run around the outline, as a quad expects, and not in the zigzag order of a
    // strip.
    const float xs[4] = {x0, x1, x1, x0};
    const float ys[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) v[i] = {{xs[i], ys[i], 0}, {0, g, 0, 255}};
    // The release states how many vertices were written and must come before the draw, which uses
    // those counts.
    dynamic.ReleaseChunk(4, 0);
    dynamic.DrawChunk(PositionAndColorGLES20(), 2);
  };
  ClearTo(0, 0, 0, 1);
  drawQuad(-1, 0, 200);
  EXPECT_EQ(Pixel(4, 16), RGBA(0, 200, 0, 255));
  EXPECT_EQ(Pixel(28, 16), RGBA(0, 0, 0, 255));
  // After a context loss the quad index buffer is made again.
  m_Device->ResetDevice();
  drawQuad(0, 1, 100);
  EXPECT_EQ(Pixel(28, 16), RGBA(0, 100, 0, 255));

  // Made after the quads, so that their draws are not counted.
  GLCallRecorder rec;
  void* vertices = nullptr;
  void* indices = nullptr;
  ASSERT_TRUE(dynamic.GetChunk(mask, 0, 6, kDrawIndexedTriangles, &vertices, &indices));
  dynamic.ReleaseChunk(3, 0);  // vertices but no indices
  dynamic.DrawChunk(PositionAndColorGLES20(), 1);
  ASSERT_TRUE(dynamic.GetChunk(mask, 0, 0, kDrawTriangleStrip, &vertices, &indices));
  dynamic.ReleaseChunk(0, 0);
  dynamic.DrawChunk(PositionAndColorGLES20(), 1);
  EXPECT_EQ(rec.Count("DrawElements") + rec.Count("DrawArrays"), 0);
}

TEST_F(GLES2VBOTest, CustomIndicesStreamThroughTheRings) {
  TestProgramGLES20 program;
  QuadMesh quad(-1, -1, 1, 1, 255, 0, 255);
  GLES2VBO* vbo = static_cast<GLES2VBO*>(m_Device->CreateVBO());
  // No index data are uploaded, because the strip below is passed from client memory with the
  // draw.
  vbo->UpdateVertexData(quad.Vertices());
  // A strip over the four corners, with back-face culling on: both triangles face the viewer.
  uint16_t strip[4] = {0, 1, 3, 2};
  GfxRasterState cull;
  cull.cullMode = kCullBack;
  m_Device->SetRasterState(m_Device->CreateRasterState(cull));
  ClearTo(0, 0, 0, 1);
  m_Device->SetReverseBackfacing(true);  // the strip winds counter-clockwise
  vbo->DrawCustomIndexed(PositionAndColorGLES20(), strip, 4, true, 2, 0, 4, 4, 0);
  // The two pixels lie on either side of the shared diagonal, one in each triangle. If one
  // triangle were culled, its pixel would stay black.
  EXPECT_EQ(Pixel(8, 8), RGBA(255, 0, 255, 255));
  EXPECT_EQ(Pixel(24, 24), RGBA(255, 0, 255, 255));
  m_Device->DeleteVBO(vbo);
}
