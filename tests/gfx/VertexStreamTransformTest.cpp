/*
 * Checks the CPU routines that transform vertex streams into one interleaved block and that copy,
 * rebase and join 16-bit index runs. They work on plain memory, so no GL context is needed.
 * Expected values are small enough to follow by hand, and strips are compared index by index
 * because the repeated indices between them decide the winding.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/VertexStreamTransform.h"
#include "math/Matrix4x4f.h"

namespace {

// The members add up to 52 bytes without padding, so the struct's size can serve as the stride.
struct Vertex {  // an interleaved source: position, normal, colour, uv0, tangent
  float p[3];
  float n[3];
  uint8_t c[4];
  float uv[2];
  float t[4];
};

}  // namespace

TEST(VertexStreamTransform, BakesPositionsAndScalesDirectionsUnnormalised) {
  Matrix4x4f m;
  m.SetScale(Vector3f(2, 2, 2));
  // Positions become p * 2 + (10, 20, 30), so the second vertex (0, 1, 2) ends at (10, 22, 34).
  m.SetPosition(Vector3f(10, 20, 30));
  const Vertex source[2] = {{{1, 0, 0}, {0, 1, 0}, {1, 2, 3, 4}, {0.5f, 0.25f}, {1, 0, 0, -1}},
                            {{0, 1, 2}, {0, 0, 1}, {5, 6, 7, 8}, {1, 1}, {0, 1, 0, 1}}};
  // The same vertices as separate tightly packed streams.
  std::vector<float> positions, normals, uvs, tangents;
  std::vector<uint8_t> colors;
  for (const Vertex& v : source) {
    positions.insert(positions.end(), v.p, v.p + 3);
    normals.insert(normals.end(), v.n, v.n + 3);
    colors.insert(colors.end(), v.c, v.c + 4);
    uvs.insert(uvs.end(), v.uv, v.uv + 2);
    tangents.insert(tangents.end(), v.t, v.t + 4);
  }
  // The stride stays at its default, which stands for streams that are each tightly packed.
  VertexStreamSource separate;
  separate.channels[kShaderChannelVertex] = positions.data();
  separate.channels[kShaderChannelNormal] = normals.data();
  separate.channels[kShaderChannelColor] = colors.data();
  separate.channels[kShaderChannelTexCoord0] = uvs.data();
  separate.channels[kShaderChannelTangent] = tangents.data();
  VertexStreamSource interleaved;
  interleaved.stride = sizeof(Vertex);
  interleaved.channels[kShaderChannelVertex] = &source[0].p;
  interleaved.channels[kShaderChannelNormal] = &source[0].n;
  interleaved.channels[kShaderChannelColor] = &source[0].c;
  interleaved.channels[kShaderChannelTexCoord0] = &source[0].uv;
  interleaved.channels[kShaderChannelTangent] = &source[0].t;
  // The output is packed in the same channel order, at offsets 0, 12, 24, 28 and 36, with 52 bytes
  // in all.
  const int outStride = 12 + 12 + 4 + 8 + 16;
  for (const VertexStreamSource* s : {&separate, &interleaved}) {
    uint8_t out[outStride] = {};
    // Only the second vertex: firstVertex moves every stream.
    ASSERT_EQ(TransformVertexStreams(out, m, *s, 1, 1), 1);
    float f[3];
    std::memcpy(f, out, 12);
    EXPECT_EQ(f[0], 10.0f);
    EXPECT_EQ(f[1], 22.0f);
    EXPECT_EQ(f[2], 34.0f);
    std::memcpy(f, out + 12, 12);
    EXPECT_EQ(f[2], 2.0f);  // normal doubled, not renormalised, no translation
    // Colour bytes are copied untouched, and checking the first and last of them fixes their
    // order.
    EXPECT_EQ(out[24], 5);
    EXPECT_EQ(out[27], 8);
    float uv[2];
    std::memcpy(uv, out + 28, 8);
    EXPECT_EQ(uv[0], 1.0f);
    float t[4];
    std::memcpy(t, out + 36, 16);
    // The tangent's direction is scaled like the normal, from 1 to 2, while w keeps its value of
    // 1.
    EXPECT_EQ(t[1], 2.0f);
    EXPECT_EQ(t[3], 1.0f);  // w copied
  }
}

TEST(VertexStreamTransform, OffsetIndicesJoinStripsAndKeepParity) {
  const uint16_t first[] = {0, 1, 2};
  const uint16_t second[] = {0, 1, 2, 3};
  uint16_t out[16] = {};
  int n = CopyOffsetIndices16(out, first, 0, 3, 0, 0, true);
  // The second strip is moved up by 3 and must start at an even position to keep its winding.
  // After three indices, one repeat at each end would start it at position 5, so 2 is repeated
  // once more and it starts at 6.
  n += CopyOffsetIndices16(out + n, second, 0, 4, 0, 3, true);
  EXPECT_EQ(std::vector<uint16_t>(out, out + n),
            (std::vector<uint16_t>{0, 1, 2, 2, 2, 3, 3, 4, 5, 6}));
  // A list is only rebased; the byte offset picks the range and negative deltas work.
  const uint16_t list[] = {9, 9, 10, 11, 12};
  // Byte 4 is the third index, so 10, 11, 12 are taken and moved by 4 - 10 = -6.
  EXPECT_EQ(CopyOffsetIndices16(out, list, 4, 3, 10, 4, false), 3);
  EXPECT_EQ(std::vector<uint16_t>(out, out + 3), (std::vector<uint16_t>{4, 5, 6}));
  // Whole words of four: a wrap in one index carries into none of its neighbours.
  const uint16_t wide[] = {0xFFFF, 1, 0xFFFF, 2, 0x7FFF, 0x8000, 9};
  // Seven indices make one group of four and three left over, so both ways of copying are covered.
  // The shift is 6 - 5 = 1, and 0xFFFF wraps to 0.
  EXPECT_EQ(CopyOffsetIndices16(out, wide, 0, 7, 5, 6, false), 7);
  EXPECT_EQ(std::vector<uint16_t>(out, out + 7),
            (std::vector<uint16_t>{0, 2, 0, 3, 0x8000, 0x8001, 10}));
  EXPECT_EQ(CopyOffsetIndices16(out, wide, 0, 4, 6, 5, false), 4);
  EXPECT_EQ(std::vector<uint16_t>(out, out + 4), (std::vector<uint16_t>{0xFFFE, 0, 0xFFFE, 1}));
}

TEST(VertexStreamTransform, AppendedStripsAreStitched) {
  const uint16_t a[] = {0, 1, 2, 3};
  const uint16_t b[] = {4, 5, 6, 7};
  uint16_t out[16];
  int count = 0;
  AppendIndices16(out, count, a, 4, true);
  AppendIndices16(out, count, b, 4, true);
  // Four indices are already an even count, so repeating 3 and 4 is enough: the second strip
  // starts at position 6. The rest of the array is uninitialised and left out.
  EXPECT_EQ(std::vector<uint16_t>(out, out + count),
            (std::vector<uint16_t>{0, 1, 2, 3, 3, 4, 4, 5, 6, 7}));
  count = 0;
  AppendIndices16(out, count, a, 3, false);
  AppendIndices16(out, count, b, 3, false);
  // Lists are joined without repeats, so 3 + 3 indices stay 6 and the second list begins at
  // position 3.
  EXPECT_EQ(count, 6);
  EXPECT_EQ(out[3], 4);
}
