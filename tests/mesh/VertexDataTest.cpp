/*
 * Checks where VertexData puts each channel inside its block and that values survive a change of
 * layout. Resize takes the vertex count, the channel mask and optionally a layout of four streams;
 * without one the channels are interleaved in stream 0. Iterators are taken again after each
 * Resize, since the block and the stride may have changed.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "math/Vector3f.h"
#include "mesh/VertexData.h"

namespace {

TEST(VertexData, LaysOutInterleavedChannelsInChannelOrder) {
  VertexData data;
  data.Resize(3, kPositionMask | kNormalMask | kUVMask);
  // Position 12, normal 12 and uv 8 bytes make 32, and three vertices make 96.
  EXPECT_EQ(data.GetStream(0).stride, 32u);
  EXPECT_EQ(data.GetChannel(kVertexChannelNormal).offset, 12);
  EXPECT_EQ(data.GetChannel(kVertexChannelUV).offset, 24);
  // An offset of -1 marks a channel that is absent.
  EXPECT_EQ(data.GetChannel(kVertexChannelColor).offset, -1);
  EXPECT_EQ(data.GetDataSize(), 96u);
  EXPECT_EQ(data.GetVertexSize(), 32u);
  // The block keeps its 32-byte alignment.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(data.GetDataPtr()) % 32, 0u);
}

TEST(VertexData, SecondStreamStartsAtItsAlignment) {
  const StreamInfo layout[4] = {StreamInfo(kPositionMask | kNormalMask, 16),
                                StreamInfo(kUVMask, 16), StreamInfo(0, 16), StreamInfo(0, 16)};
  VertexData data;
  data.Resize(5, kPositionMask | kNormalMask | kUVMask, layout);
  EXPECT_EQ(data.GetStream(0).stride, 24u);
  EXPECT_EQ(data.GetStream(0).offset, 0u);
  EXPECT_EQ(data.GetStream(1).offset, 128u);  // 120 rounded up to 16
  EXPECT_EQ(data.GetStream(1).stride, 8u);
  // The second stream adds 5 * 8 = 40 bytes to its start at 128; its end is not padded.
  EXPECT_EQ(data.GetDataSize(), 168u);
  // With two streams in use no single stride covers a whole vertex, which is reported as 0.
  EXPECT_EQ(data.GetInterleavedStride(), 0u);
}

TEST(VertexData, ResizeKeepsValuesOfChannelsThatStay) {
  VertexData data;
  data.Resize(4, kPositionMask);
  StrideIterator<Vector3f> p = data.GetChannelIterator<Vector3f>(kVertexChannelPosition);
  // Each component has its own multiple of i, so a mixed-up vertex or component shows.
  for (int i = 0; i < 4; ++i) p[i] = Vector3f(float(i), float(i) * 2, float(i) * 3);
  data.Resize(6, kPositionMask | kNormalMask | kColorMask);
  p = data.GetChannelIterator<Vector3f>(kVertexChannelPosition);
  // The stride grows from 12 to 12 + 12 + 4 = 28, so the kept positions had to be moved apart.
  EXPECT_EQ(p.GetStride(), 28);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i].z, float(i) * 3);
  // Growing in place (same channels, one stream) keeps them too.
  data.Resize(9, kPositionMask | kNormalMask | kColorMask);
  p = data.GetChannelIterator<Vector3f>(kVertexChannelPosition);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i].y, float(i) * 2);
  // Shrinking to other channels in two streams copies element by element.
  const StreamInfo layout[4] = {StreamInfo(kNormalMask, 16), StreamInfo(kPositionMask, 16),
                                StreamInfo(0, 16), StreamInfo(0, 16)};
  data.Resize(3, kPositionMask | kNormalMask, layout);
  p = data.GetChannelIterator<Vector3f>(kVertexChannelPosition);
  // Normals now fill stream 0 with 3 * 12 = 36 bytes, and the position stream starts at the next
  // multiple of 16.
  EXPECT_EQ(data.GetChannel(kVertexChannelPosition).offset, 48);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i].x, float(i));
}

}  // namespace
