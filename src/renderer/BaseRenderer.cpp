#include "renderer/BaseRenderer.h"

#include "core/Logging.h"
#include "gfx/GfxDeviceTypes.h"
#include "renderer/Culler.h"

BaseRenderer::BaseRenderer(uint8_t rendererType) : m_RendererType(rendererType) {}

BaseRenderer::~BaseRenderer() {
  // A renderer destroyed by a script while a camera culls or draws must not stay behind in any
  // camera's visible list.
  Culler::ForgetRendererEverywhere(this);
  delete m_CustomProperties;
}

const AABB& BaseRenderer::GetWorldAABB() { return GetTransformInfo().worldAABB; }

const TransformInfo& BaseRenderer::GetTransformInfo() {
  if (m_TransformDirty || m_BoundsDirty) {
    UpdateTransformInfo();
    ClearDirtyFlags();
  }
  return m_TransformInfo;
}

void BaseRenderer::SetLightmapIndex(int index) {
  if (index == -1) {
    m_LightmapIndex = 255;
  } else if (index >= 0 && index < 256) {
    m_LightmapIndex = static_cast<uint8_t>(index);
  } else {
    LogError("Lightmap index must be less than 256");
    m_LightmapIndex = 255;
  }
}

void BaseRenderer::SetCustomProperties(RendererPropertyBlock* block) {
  if (block == m_CustomProperties) return;
  delete m_CustomProperties;
  m_CustomProperties = block;
}
