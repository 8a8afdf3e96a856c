// Which vertex data channel feeds which shader input of a pass: the record the vertex buffers
// read to wire attributes, and that passes build from their channel declarations.
#pragma once

#include <cstdint>

// Source vertex channels (bit 1 << channel in channel masks).
enum ShaderChannel {
  kShaderChannelNone = -1,
  kShaderChannelVertex = 0,
  kShaderChannelNormal,
  kShaderChannelColor,
  kShaderChannelTexCoord0,
  kShaderChannelTexCoord1,
  kShaderChannelTangent,
  kShaderChannelCount
};

// Shader inputs: 1 vertex, 2 colour, 3 normal, 4 generic texture coordinates, 5-12 texture
// coordinates of units 0-7, 13-28 generic attributes 0-15. Target 0 is never bound.
enum VertexComponent {
  kVertexCompNone = 0,
  kVertexCompVertex = 1,
  kVertexCompColor = 2,
  kVertexCompNormal = 3,
  kVertexCompTexCoord = 4,
  kVertexCompTexCoord0 = 5,
  kVertexCompTexCoord7 = 12,
  kVertexCompAttrib0 = 13,
  kVertexCompAttrib15 = 28,
  kVertexCompCount = 29
};

enum {
  kShaderChannelMaskVertex = 1 << kShaderChannelVertex,
  kShaderChannelMaskNormal = 1 << kShaderChannelNormal,
  kShaderChannelMaskColor = 1 << kShaderChannelColor,
  kShaderChannelMaskTexCoord0 = 1 << kShaderChannelTexCoord0,
  kShaderChannelMaskTexCoord1 = 1 << kShaderChannelTexCoord1,
  kShaderChannelMaskTangent = 1 << kShaderChannelTangent,
  kShaderChannelMaskAll = (1 << kShaderChannelCount) - 1
};

struct ChannelBindings {
  uint32_t targetMask = 0;  // bit t: target t has a source
  uint32_t sourceMask = 0;  // bit s: source s is read
  int8_t sources[kVertexCompCount];
  bool standardMapping = true;

  ChannelBindings();
  void Bind(int source, int target);
  void Unbind(int target);
  void MergeFrom(const ChannelBindings& other);
  void RecomputeStandardMapping();
  int GetSourceForTarget(int target) const { return sources[target]; }
  // The bound targets less the standard targets of the missing source channels (a mask of
  // kShaderChannelMask* bits): the vertex buffer holds no data for those.
  uint32_t TargetsWithout(uint32_t missing) const;

  // Position to 1, normal to 3, colour to 2, texture coordinates 0 to 5 and 1 to 6, tangent to 7.
  static bool IsStandardPair(int source, int target);
};
