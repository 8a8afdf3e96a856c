/*
 * Keeps the record of which vertex channel feeds which shader input, as a source per target and a
 * mask of bound targets. MergeFrom replays another record through Bind. The standardMapping flag
 * tells whether the bound pairs are ones IsStandardPair accepts; Bind can only clear it, and
 * RecomputeStandardMapping works it out again from the sources.
 */
#include "gfx/ChannelBindings.h"

#include <cstring>

// Filling with 0xFF bytes gives -1, no source, because the elements are one byte wide.
ChannelBindings::ChannelBindings() { std::memset(sources, -1, sizeof sources); }

bool ChannelBindings::IsStandardPair(int source, int target) {
  switch (source) {
    case kShaderChannelVertex:
      return target == kVertexCompVertex;
    case kShaderChannelNormal:
      return target == kVertexCompNormal;
    case kShaderChannelColor:
      return target == kVertexCompColor;
    case kShaderChannelTexCoord0:
      return target == kVertexCompTexCoord0;
    case kShaderChannelTexCoord1:
      return target == kVertexCompTexCoord0 + 1;
    case kShaderChannelTangent:
      return target == kVertexCompTexCoord0 + 2;
    default:
      return false;
  }
}

// With targets 1, 3 and 5 bound (0x2A), a missing normal channel clears bit 3 and leaves 0x22.
uint32_t ChannelBindings::TargetsWithout(uint32_t missing) const {
  uint32_t targets = targetMask;
  if (missing & kShaderChannelMaskVertex) targets &= ~(1u << kVertexCompVertex);
  if (missing & kShaderChannelMaskNormal) targets &= ~(1u << kVertexCompNormal);
  if (missing & kShaderChannelMaskColor) targets &= ~(1u << kVertexCompColor);
  if (missing & kShaderChannelMaskTexCoord0) targets &= ~(1u << kVertexCompTexCoord0);
  if (missing & kShaderChannelMaskTexCoord1) targets &= ~(1u << (kVertexCompTexCoord0 + 1));
  return targets;
}

void ChannelBindings::Bind(int source, int target) {
  if (target < 0 || target >= kVertexCompCount) return;
  sources[target] = static_cast<int8_t>(source);
  targetMask |= 1u << target;
  if (source >= 0 && source < 32) sourceMask |= 1u << source;
  if (standardMapping) standardMapping = IsStandardPair(source, target);
}

void ChannelBindings::Unbind(int target) {
  if (target < 0 || target >= kVertexCompCount) return;
  targetMask &= ~(1u << target);
  sources[target] = -1;
  // The removed pair may have been the only non-standard one, so the flag needs a full rescan.
  RecomputeStandardMapping();
}

// On a target both records bind, the source from other wins.
void ChannelBindings::MergeFrom(const ChannelBindings& other) {
  for (int t = 0; t < kVertexCompCount; ++t)
    if (other.sources[t] != -1) Bind(other.sources[t], t);
}

void ChannelBindings::RecomputeStandardMapping() {
  standardMapping = true;
  for (int t = 0; t < kVertexCompCount; ++t)
    if (sources[t] != -1 && !IsStandardPair(sources[t], t)) standardMapping = false;
}
