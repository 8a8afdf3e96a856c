// Copying for batching: baking one mesh's vertices into world space while copying them into a
// batch's vertex buffer, and appending one mesh's 16-bit indices to a batch's index list, joining
// triangle strips with degenerate triangles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/ChannelBindings.h"

class Matrix4x4f;

// Six channel base pointers (position, normal, colour, uv0, uv1, tangent; null when absent) and
// a common stride (0: every channel is its own tightly packed stream).
struct VertexStreamSource {
  const void* channels[kShaderChannelCount] = {};
  int stride = 0;
};

// Writes vertexCount vertices from firstVertex, packed in channel order (present channels only):
// position by m, normal and tangent xyz by its upper 3x3 (not normalised), the rest copied.
// The position channel must be present. Returns vertexCount.
int TransformVertexStreams(void* destination, const Matrix4x4f& m, const VertexStreamSource& source,
                           int firstVertex, int vertexCount);

// Appends count indices from (sourceBase + sourceByteOffset) rebased by newBase - oldBase. With
// strip, a mesh after the first (newBase != 0) is joined by repeating the index before
// destination and the first new index, and an odd count repeats its last index. Returns the
// indices written.
int CopyOffsetIndices16(uint16_t* destination, const void* sourceBase, size_t sourceByteOffset,
                        int count, int oldBase, int newBase, bool strip);

// Appends count indices unchanged at destination + destinationCount (advanced), joining strips
// as CopyOffsetIndices16 does when the destination already holds indices.
void AppendIndices16(uint16_t* destination, int& destinationCount, const uint16_t* source,
                     int count, bool strip);
