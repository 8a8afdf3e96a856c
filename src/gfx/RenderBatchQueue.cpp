/*
 * Gathers mesh-renderer draws until the channel bindings change or Flush is called, then issues
 * them together. Add either queues an item or draws it at once through DrawAlone, and Flush picks
 * between DrawAlone and the installed batch function by the number queued.
 */
#include "gfx/RenderBatchQueue.h"

#include "gfx/GfxDevice.h"

namespace {
DrawRenderBatchFunc gDrawRenderBatch = nullptr;
const int kMeshRendererType = 1;
}  // namespace

void SetDrawRenderBatchFunc(DrawRenderBatchFunc func) { gDrawRenderBatch = func; }

void RenderBatchQueue::DrawAlone(const RenderBatchItem& item, const ChannelBindings& channels) {
  GetGfxDevice().SetWorldMatrixAndType(item.worldMatrix, item.transformType);
  if (item.renderer != nullptr) item.renderer->Render(item.subMeshIndex, channels);
}

void RenderBatchQueue::Add(BatchRenderer* renderer, int subMeshIndex,
                           const ChannelBindings* channels, const Matrix4x4f& matrix,
                           int transformType) {
  // Bindings are compared by address. Flushing comes first because it draws with the old
  // m_Channels and then clears it.
  if (channels != m_Channels) Flush();
  m_Channels = channels;
  GfxDevice& device = GetGfxDevice();
  const bool batchable = !device.IsPositionRequiredForTexGen() &&
                         !device.IsNormalRequiredForTexGen() && channels != nullptr &&
                         (channels->targetMask & (1u << kVertexCompVertex)) != 0 &&
                         renderer != nullptr && renderer->GetRendererType() == kMeshRendererType;
  if (batchable) {
    // The slot may still hold an earlier item, so every field is overwritten.
    RenderBatchItem& item = PushBack();
    item.worldMatrix = matrix;
    item.renderer = renderer;
    item.subMeshIndex = subMeshIndex;
    item.transformType = transformType;
    return;
  }
  RenderBatchItem item;
  item.worldMatrix = matrix;
  item.renderer = renderer;
  item.subMeshIndex = subMeshIndex;
  item.transformType = transformType;
  static const ChannelBindings kNone;
  DrawAlone(item, channels != nullptr ? *channels : kNone);
}

void RenderBatchQueue::Flush() {
  if (m_Count == 1) {
    DrawAlone(m_Items[0], *m_Channels);
  } else if (m_Count >= 2 && gDrawRenderBatch != nullptr) {
    gDrawRenderBatch(m_Items.data(), static_cast<int>(m_Count), *m_Channels);
  }
  m_Count = 0;
  m_Channels = nullptr;
}

RenderBatchItem& RenderBatchQueue::PushBack() {
  // Capacity grows 1, 2, 4, 8; growth can move the items, so a returned reference lasts only until
  // the next one.
  if (m_Count == m_Items.size()) m_Items.resize(m_Items.empty() ? 1 : m_Items.size() * 2);
  return m_Items[m_Count++];
}

void RenderBatchQueue::Resize(size_t count, bool growByDoubling) {
  if (count > m_Items.size()) {
    // From 8 slots, a count of 9 gives 16 with doubling and 9 without; a count of 20 gives 20
    // either way.
    const size_t doubled = m_Items.size() * 2;
    m_Items.resize(growByDoubling && doubled > count ? doubled : count);
  }
  m_Count = count;
}
