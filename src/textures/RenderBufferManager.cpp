/*
 * Lends out render textures and takes them back for reuse, tracking them by instance ID instead of
 * by pointer. A texture is either in the sorted m_Taken or has an entry in m_Free, which is kept
 * in release order; requests and releases move it between the two. DestroyStaleBuffers has to run
 * once per frame, since its counter is the only clock by which free buffers age.
 */
#include "textures/RenderBufferManager.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "baseclasses/PPtr.h"
#include "core/Logging.h"
#include "gfx/GfxDevice.h"
#include "math/ColorSpace.h"
#include "textures/RenderTexture.h"

namespace {

RenderBufferManager* gManager = nullptr;
// Kept outside the manager, so the installed function survives deleting and recreating it.
RenderBufferManager::CameraPixelSizeFunc gCameraPixelSize = nullptr;

RenderTexture* Resolve(int instanceID) { return PPtr<RenderTexture>(instanceID).Dereference(); }

bool IsPositivePowerOfTwoSide(int v) { return v > 0 && (v & (v - 1)) == 0; }

}  // namespace

RenderBufferManager::RenderBufferManager()
    : m_EntryPool(false, "mempoolalloc", static_cast<int>(sizeof(Entry)), 32768) {}

// Only the pool entries are returned here; the textures themselves are destroyed by Cleanup or
// DestroyStaleBuffers.
RenderBufferManager::~RenderBufferManager() {
  while (!m_Free.empty()) RemoveEntry(m_Free.begin()->GetData());
}

void RenderBufferManager::SetCameraPixelSizeFunc(CameraPixelSizeFunc func) {
  gCameraPixelSize = func;
}

int RenderBufferManager::GetFreeCount() {
  int count = 0;
  for (auto it = m_Free.begin(); it != m_Free.end(); ++it) ++count;
  return count;
}

std::vector<int> RenderBufferManager::GetFreeInstanceIDs() {
  std::vector<int> ids;
  for (auto it = m_Free.begin(); it != m_Free.end(); ++it) ids.push_back(it->GetData()->instanceID);
  return ids;
}

// Entries are built with placement new in pool memory, so the destructor is called by hand before
// the memory goes back.
void RenderBufferManager::RemoveEntry(Entry* entry) {
  entry->~Entry();  // leaves the list
  m_EntryPool.Deallocate(entry);
}

RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, int depthFormat,
                                                  int colorFormat, bool cube, bool scriptOwned,
                                                  int readWriteMode) {
  colorFormat = RenderTexture::ResolveFormat(colorFormat);
  bool sRGB = readWriteMode != kReadWriteDefault ? readWriteMode == kReadWriteSRGB
                                                 : GetActiveColorSpace() == kLinearColorSpace;
  const int hdr = IsGfxDevice() ? GetGfxDevice().GetDefaultHDRRTFormat() : 2;
  // SetSRGBReadWrite never stores true for the HDR format, so a request that kept it true would
  // match no free buffer.
  if (sRGB && colorFormat == hdr) sRGB = false;
  if (width < 1 || height < 1) {
    if (cube) return nullptr;
    float cameraWidth = 0, cameraHeight = 0;
    if (gCameraPixelSize == nullptr || !gCameraPixelSize(&cameraWidth, &cameraHeight))
      return nullptr;
    // Only a side given as -1 takes the camera's size, rounded to the nearest pixel: 1023.6
    // becomes 1024.
    if (width == -1) width = static_cast<int>(cameraWidth + 0.5f);
    if (height == -1) height = static_cast<int>(cameraHeight + 0.5f);
  } else if (cube && (!IsPositivePowerOfTwoSide(width) || width != height)) {
    return nullptr;
  }

  // The first exact match wins, which is the one released longest ago. Entries whose texture no
  // longer exists are skipped and stay listed until they go stale.
  for (auto it = m_Free.begin(); it != m_Free.end(); ++it) {
    Entry* entry = it->GetData();
    RenderTexture* texture = Resolve(entry->instanceID);
    if (texture == nullptr || texture->GetDepthFormat() != depthFormat ||
        texture->GetColorFormat() != colorFormat || texture->IsCubemap() != cube ||
        texture->GetSRGBReadWrite() != sRGB || texture->GetWidth() != width ||
        texture->GetHeight() != height)
      continue;
    // The ID must be copied out before RemoveEntry destroys the entry, and inserted at its sorted
    // place because ReleaseTempBuffer finds it by binary search.
    m_Taken.insert(std::lower_bound(m_Taken.begin(), m_Taken.end(), entry->instanceID),
                   entry->instanceID);
    RemoveEntry(entry);
    texture->GetSettings().Reset();
    texture->GetSettings().m_WrapMode = 1;
    // The previous user may have changed the device texture's sampling; the setters only
    // reach the device on a change, so the defaults are applied here.
    if (texture->IsCreated()) texture->ApplySettings();
    texture->SetScriptOwned(scriptOwned);
    if (scriptOwned) texture->MarkContentsUndefined();
    return texture;
  }

  ++m_NameCounter;
  // No surfaces are made here; SetActive or GrabPixels creates them on first use. The color format
  // is set before the sRGB mode, which depends on it.
  RenderTexture* texture = NewObject<RenderTexture>(kMemBaseObject);
  texture->Reset();
  texture->SetHideFlags(4);
  char name[32];
  std::snprintf(name, sizeof(name), "TempBuffer %d", m_NameCounter);
  texture->SetName(name);
  texture->SetWidth(width);
  texture->SetHeight(height);
  texture->SetColorFormat(colorFormat);
  texture->SetDepthFormat(depthFormat);
  texture->SetIsCubemap(cube);
  texture->SetSRGBReadWrite(sRGB);
  texture->AwakeFromLoad(kAwakeCreatedAtRuntime);
  const int id = texture->GetInstanceID();
  m_Taken.insert(std::lower_bound(m_Taken.begin(), m_Taken.end(), id), id);
  return texture;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture) {
  if (texture == nullptr) return;
  const int id = texture->GetInstanceID();
  auto found = std::lower_bound(m_Taken.begin(), m_Taken.end(), id);
  // A second release of the same buffer also ends here, because the first one took its ID out of
  // m_Taken.
  if (found == m_Taken.end() || *found != id) {
    LogError("Attempting to release RenderTexture that were not gotten as a temp buffer", id);
    return;
  }
  m_Taken.erase(found);
  Entry* entry = new (m_EntryPool.Allocate()) Entry();
  entry->releaseFrame = m_Frame;
  entry->instanceID = id;
  entry->node.InsertBefore(*m_Free.end());
}

void RenderBufferManager::DestroyStaleBuffers() {
  ++m_Frame;
  for (auto it = m_Free.begin(); it != m_Free.end();) {
    Entry* entry = it->GetData();
    ++it;
    // A buffer released at frame 10 is kept through frame 25 and destroyed when the counter
    // reaches 26. The iterator has already moved on, since RemoveEntry unlinks the node it stood
    // on.
    if (m_Frame - entry->releaseFrame > kMaxUnusedFrames || m_Frame < entry->releaseFrame) {
      if (RenderTexture* texture = Resolve(entry->instanceID)) DestroyObjectNow(texture);
      RemoveEntry(entry);
    }
  }
}

void RenderBufferManager::Cleanup() {
  std::vector<int> taken;
  // Swapping first leaves m_Taken empty while the textures are destroyed, so the loop walks a list
  // that no call into the manager can change.
  taken.swap(m_Taken);
  for (int id : taken)
    if (RenderTexture* texture = Resolve(id)) DestroyObjectNow(texture);
  while (!m_Free.empty()) {
    Entry* entry = m_Free.begin()->GetData();
    if (RenderTexture* texture = Resolve(entry->instanceID)) DestroyObjectNow(texture);
    RemoveEntry(entry);
  }
}

void InitializeRenderBufferManager() {
  if (gManager == nullptr) gManager = new RenderBufferManager();
}

void CleanupRenderBufferManager() {
  delete gManager;
  gManager = nullptr;
}

// Creates the manager on demand, so a call after CleanupRenderBufferManager starts a new, empty
// pool. References obtained earlier are no longer valid then.
RenderBufferManager& GetRenderBufferManager() {
  InitializeRenderBufferManager();
  return *gManager;
}
