// The state objects of one device: a map per descriptor kind, keyed by the descriptor's bytes,
// whose values carry the GL values the device's own translation tables give. Equal descriptors
// yield the same object for the device's whole life.
#pragma once

#include <cstring>
#include <map>

#include "gfx/GfxDeviceTypes.h"

template <class T>
struct MemoryLess {
  bool operator()(const T& a, const T& b) const { return std::memcmp(&a, &b, sizeof(T)) < 0; }
};

class RenderStateCache {
 public:
  // compare: GL function per CompareFunction (kFuncCount entries); stencilOp: GL operation per
  // StencilOp (kStencilOpCount entries).
  RenderStateCache(const unsigned* compare, const unsigned* stencilOp)
      : m_Compare(compare), m_StencilOp(stencilOp) {}

  DeviceBlendState* Blend(const GfxBlendState& state);
  DeviceDepthState* Depth(const GfxDepthState& state);
  DeviceStencilState* Stencil(const GfxStencilState& state);
  DeviceRasterState* Raster(const GfxRasterState& state);
  // Objects of a kind: 0 blend, 1 depth, 2 stencil, 3 raster.
  size_t Count(int kind) const;

 private:
  unsigned Compare(int f) const { return m_Compare[f >= 0 && f < kFuncCount ? f : 0]; }
  unsigned StencilOp(int op) const { return m_StencilOp[op >= 0 && op < kStencilOpCount ? op : 0]; }

  const unsigned* m_Compare;
  const unsigned* m_StencilOp;
  std::map<GfxBlendState, DeviceBlendState, MemoryLess<GfxBlendState>> m_Blend;
  std::map<GfxDepthState, DeviceDepthState, MemoryLess<GfxDepthState>> m_Depth;
  std::map<GfxStencilState, DeviceStencilState, MemoryLess<GfxStencilState>> m_Stencil;
  std::map<GfxRasterState, DeviceRasterState, MemoryLess<GfxRasterState>> m_Raster;
};

// Culling and polygon offset of a raster descriptor, each sent only when it differs from the
// shadow values (culling: the last CullMode sent, -1 unknown), which are then updated.
void ApplyRasterStateGL(const GfxRasterState& state, int& culling, float& offsetFactor,
                        float& offsetUnits);
