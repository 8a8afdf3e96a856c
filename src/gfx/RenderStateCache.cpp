/*
 * Turns render-state descriptors into shared device objects and applies raster state to GL. Each
 * lookup creates an object the first time a descriptor's bytes are seen and afterwards returns
 * that same one, so callers can compare state by pointer. ApplyRasterStateGL works from
 * caller-held shadow values instead of the maps.
 */
#include "gfx/RenderStateCache.h"

#include "gfx/GLFunctions.h"

DeviceBlendState* RenderStateCache::Blend(const GfxBlendState& state) {
  // One search both finds and inserts; std::map never moves its nodes, so the address returned
  // stays valid as the map grows.
  auto [it, inserted] = m_Blend.try_emplace(state);
  if (inserted) it->second.sourceState = state;
  return &it->second;
}

DeviceDepthState* RenderStateCache::Depth(const GfxDepthState& state) {
  auto [it, inserted] = m_Depth.try_emplace(state);
  if (inserted) {
    it->second.sourceState = state;
    // A depthFunc outside the enumeration takes table entry 0.
    it->second.glFunc = Compare(state.depthFunc);
  }
  return &it->second;
}

DeviceStencilState* RenderStateCache::Stencil(const GfxStencilState& state) {
  auto [it, inserted] = m_Stencil.try_emplace(state);
  if (inserted) {
    DeviceStencilState& d = it->second;
    d.sourceState = state;
    d.stencilFuncFront = Compare(state.stencilFuncFront);
    d.stencilFailOpFront = StencilOp(state.stencilFailOpFront);
    d.depthFailOpFront = StencilOp(state.stencilZFailOpFront);
    d.depthPassOpFront = StencilOp(state.stencilPassOpFront);
    d.stencilFuncBack = Compare(state.stencilFuncBack);
    d.stencilFailOpBack = StencilOp(state.stencilFailOpBack);
    d.depthFailOpBack = StencilOp(state.stencilZFailOpBack);
    d.depthPassOpBack = StencilOp(state.stencilPassOpBack);
  }
  return &it->second;
}

DeviceRasterState* RenderStateCache::Raster(const GfxRasterState& state) {
  auto [it, inserted] = m_Raster.try_emplace(state);
  if (inserted) it->second.sourceState = state;
  return &it->second;
}

size_t RenderStateCache::Count(int kind) const {
  switch (kind) {
    case 0:
      return m_Blend.size();
    case 1:
      return m_Depth.size();
    case 2:
      return m_Stencil.size();
    default:
      return m_Raster.size();
  }
}

void ApplyRasterStateGL(const GfxRasterState& d, int& culling, float& offsetFactor,
                        float& offsetUnits) {
  // A shadow of -1 equals no CullMode, so the first call reaches GL.
  if (d.cullMode != culling) {
    if (d.cullMode == kCullFront || d.cullMode == kCullBack) {
      gGL.CullFace(d.cullMode == kCullFront ? GL_FRONT : GL_BACK);
      gGL.Enable(GL_CULL_FACE);
    } else {
      gGL.Disable(GL_CULL_FACE);
    }
    culling = d.cullMode;
  }
  const float units = static_cast<float>(d.depthBias);
  // One GL call carries both values, so a change in either resends both. Bias 0 with slope 0 turns
  // the offset off; either one non-zero turns it on.
  if (d.slopeScaledDepthBias != offsetFactor || units != offsetUnits) {
    gGL.PolygonOffset(d.slopeScaledDepthBias, units);
    if (d.slopeScaledDepthBias != 0.0f || units != 0.0f)
      gGL.Enable(GL_POLYGON_OFFSET_FILL);
    else
      gGL.Disable(GL_POLYGON_OFFSET_FILL);
    offsetFactor = d.slopeScaledDepthBias;
    offsetUnits = units;
  }
}
