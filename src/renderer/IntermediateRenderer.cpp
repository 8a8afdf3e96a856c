#include "renderer/IntermediateRenderer.h"

#include <cstddef>
#include <new>

#include "containers/MemoryPool.h"

namespace {
constexpr int kPoolBubbleSize = 0x10000;
// Blocks follow each other in a bubble, so each is as aligned as the heap's allocations only if
// its size is a multiple of that alignment: 236 bytes, rounded up.
constexpr int kHeapAlignment = static_cast<int>(alignof(std::max_align_t));
constexpr int kPoolBlockSize = (236 + kHeapAlignment - 1) / kHeapAlignment * kHeapAlignment;
MemoryPool* gPool = nullptr;
}  // namespace

IntermediateRenderer::IntermediateRenderer(const Matrix4x4f& matrix, const AABB& localBounds,
                                           PPtr<Korva::Material> material, int layer)
    : BaseRenderer(kRendererIntermediate), m_Material(material), m_Layer(layer) {
  m_TransformInfo.worldMatrix = matrix;
  m_TransformInfo.localAABB = localBounds;
}

IntermediateRenderer::~IntermediateRenderer() = default;

void IntermediateRenderer::UpdateTransformInfo() {
  TransformInfo& info = m_TransformInfo;
  info.worldAABB = TransformAABBByMatrix(info.localAABB, info.worldMatrix);
}

void IntermediateRenderer::InitializePool() {
  if (gPool == nullptr)
    gPool = new MemoryPool(true, "IntermediateRenderer", kPoolBlockSize, kPoolBubbleSize);
}

void IntermediateRenderer::CleanupPool() {
  delete gPool;
  gPool = nullptr;
}

// Each allocation starts with a 16-byte header saying where it came from (the header keeps the
// renderer as aligned as its block), so a derived renderer too large for a block takes the heap
// and is freed there.
void* IntermediateRenderer::operator new(size_t size) {
  constexpr size_t kHeader = 16;
  char* block = nullptr;
  bool fromPool = false;
  if (gPool != nullptr && size + kHeader <= static_cast<size_t>(gPool->GetBlockSize())) {
    block = static_cast<char*>(gPool->Allocate(size + kHeader));
    fromPool = block != nullptr;
  }
  if (block == nullptr) block = static_cast<char*>(::operator new(size + kHeader));
  *reinterpret_cast<size_t*>(block) = fromPool ? 1 : 0;
  return block + kHeader;
}

void IntermediateRenderer::operator delete(void* pointer) {
  if (pointer == nullptr) return;
  char* block = static_cast<char*>(pointer) - 16;
  if (*reinterpret_cast<size_t*>(block) == 0)
    ::operator delete(block);
  else if (gPool != nullptr)
    gPool->Deallocate(block);  // a block outliving its pool went with the pool
}

void IntermediateRenderers::ClearFrom(size_t index) {
  if (index >= m_Renderers.size()) return;
  for (size_t i = index; i < m_Renderers.size(); ++i) delete m_Renderers[i];
  m_Renderers.resize(index);
}
