/*
 * Checks the parts of the device interface that need no GL context: ID allocation, descriptor
 * defaults, small conversions, frame statistics and vertex channel bindings. Each test works on
 * plain values and needs no fixture. Only the ID counter is shared across the process, so its test
 * compares against the first ID it receives.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/ChannelBindings.h"
#include "gfx/GfxDevice.h"

// A fresh process per test (ctest runs each on its own), so the counter starts here.
// IDs count up from 1 (0 names no texture) and none is handed out twice, whatever the tests
// before this one in the process took.
TEST(GfxDeviceIDs, FirstTextureIDIsOneAndNoneIsReused) {
  const int first = GfxDevice::NextUniqueID();
  EXPECT_GE(first, 1);
  // Consecutive values hold only while nothing else in the process takes an ID between these
  // calls.
  EXPECT_EQ(GfxDevice::NextUniqueID(), first + 1);
  EXPECT_EQ(GfxDevice::NextUniqueID(), first + 2);
}

TEST(GfxDeviceTypes, DescriptorDefaultsAndZeroedPadding) {
  GfxBlendState blend;
  EXPECT_EQ(blend.srcBlend, kBlendOne);
  EXPECT_EQ(blend.dstBlend, kBlendZero);
  EXPECT_EQ(blend.renderTargetWriteMask, 15);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&blend);
  // Bytes from offset 33 on are padding after the last field. They must be zero because code that
  // compares or hashes the raw bytes would otherwise see equal descriptors as different.
  for (size_t i = 33; i < sizeof blend; ++i) EXPECT_EQ(bytes[i], 0) << i;
  GfxStencilState stencil;
  EXPECT_EQ(stencil.readMask, 255);
  EXPECT_EQ(stencil.stencilFuncFront, kFuncAlways);
  EXPECT_EQ(stencil.stencilFuncBack, kFuncAlways);
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(&stencil)[3], 0);
}

TEST(GfxDeviceTypes, Conversions) {
  EXPECT_EQ(DepthBitsToDepthFormat(-1), 0);
  EXPECT_EQ(DepthBitsToDepthFormat(0), 0);
  EXPECT_EQ(DepthBitsToDepthFormat(16), 1);
  EXPECT_EQ(DepthBitsToDepthFormat(24), 2);
  EXPECT_EQ(TrianglesFromIndexCount(2, true), 0);
  // A strip yields two triangles fewer than its indices, so 10 gives 8, and 2 gives 0. A list
  // takes three indices for each triangle, so 36 gives 12.
  EXPECT_EQ(TrianglesFromIndexCount(10, true), 8);
  EXPECT_EQ(TrianglesFromIndexCount(36, false), 12);
}

TEST(GfxDeviceTypes, SavedStatsLeaveRenderTextureBytesAlone) {
  DeviceFrameStats stats, saved;
  stats.drawCalls = 3;
  stats.renderTime = 0.5f;
  stats.renderTextureBytes = 100;
  saved.CopySavedFrom(stats);
  stats.drawCalls = 9;
  stats.renderTextureBytes = 200;
  // Copying back restores drawCalls from 9 to 3 but leaves renderTextureBytes at 200, because that
  // field tracks memory in use and is not part of the saved set.
  stats.CopySavedFrom(saved);
  EXPECT_EQ(stats.drawCalls, 3);
  EXPECT_EQ(stats.renderTime, 0.5f);
  EXPECT_EQ(stats.renderTextureBytes, 200);
  stats.ClearPerFrame();
  EXPECT_EQ(stats.drawCalls, 0);
  EXPECT_EQ(stats.renderTextureBytes, 200);
  EXPECT_EQ(stats.renderTime, 0.5f);
}

TEST(ChannelBindings, StandardMappingFollowsTheBoundPairs) {
  ChannelBindings b;
  EXPECT_TRUE(b.standardMapping);
  b.Bind(kShaderChannelVertex, kVertexCompVertex);
  b.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
  EXPECT_TRUE(b.standardMapping);
  // Targets set bits 1 and 5, while sources set bits 0 and 3, so the two masks number their
  // channels differently.
  EXPECT_EQ(b.targetMask, (1u << 1) | (1u << 5));
  EXPECT_EQ(b.sourceMask, 1u | 8u);
  b.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0 + 1);
  EXPECT_FALSE(b.standardMapping);
  // The flag is worked out again from the remaining pairs, so removing the odd one makes it true
  // again. The texture coordinate source bit stays, as another target still reads that channel.
  b.Unbind(kVertexCompTexCoord0 + 1);
  EXPECT_TRUE(b.standardMapping);
  EXPECT_EQ(b.sourceMask, 1u | 8u);
  b.Bind(-1, kVertexCompNormal);  // sets the target bit, no source bit
  EXPECT_EQ(b.sourceMask, 1u | 8u);
}
