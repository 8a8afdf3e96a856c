/*
 * Supplies the device-independent half of the graphics layer: default render-state descriptors,
 * frame statistics, per-renderer property storage, texture IDs and the process-wide pointers and
 * hooks. Draw and upload code reports through the RecordDevice functions, which add to the
 * device's running totals with clamped counts. Those totals are cleared per frame and can be saved
 * and restored around other work. Hooks start out null and are installed from outside, as is the
 * current device, which is only pointed to here and not owned.
 */
#include "gfx/GfxDevice.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "core/Logging.h"
#include "core/Ticks.h"
#include "gfx/GraphicsCaps.h"

GfxBlendState::GfxBlendState() {
  // Clears padding bytes too: descriptors are matched byte for byte, so stray padding would make
  // equal states look different. It must come before the field values, which it would wipe.
  std::memset(this, 0, sizeof *this);
  // One and zero with add means the source colour simply replaces the target.
  srcBlend = kBlendOne;
  dstBlend = kBlendZero;
  srcBlendAlpha = kBlendOne;
  dstBlendAlpha = kBlendZero;
  blendOp = kBlendOpAdd;
  blendOpAlpha = kBlendOpAdd;
  renderTargetWriteMask = kColorWriteAll;
  alphaTest = kFuncDisabled;
}

GfxDepthState::GfxDepthState() {
  std::memset(this, 0, sizeof *this);
  depthWrite = 1;
  depthFunc = kFuncLEqual;
}

GfxStencilState::GfxStencilState() {
  std::memset(this, 0, sizeof *this);
  readMask = 255;
  writeMask = 255;
  stencilFuncFront = kFuncAlways;
  stencilFuncBack = kFuncAlways;
}

GfxRasterState::GfxRasterState() {
  std::memset(this, 0, sizeof *this);
  cullMode = kCullBack;
}

// Leaves renderTextureBytes, renderTime and the timer fields alone, so a timer running across this
// call still measures from its own start.
void DeviceFrameStats::ClearPerFrame() {
  renderTargetChanges = 0;
  vertexUploads = vertexUploadBytes = indexUploads = indexUploadBytes = 0;
  drawCalls = triangles = trianglesDrawn = vertices = 0;
  drawTime = 0;
  batches = batchedObjects = batchedTriangles = batchedVertices = 0;
  batchTime = 0;
  clearTime = 0;
}

// Serves both saving and restoring. The three kept fields describe what is true now, not what was
// counted: taking over an old start time, for instance, would make EndRenderTimer add a wrong
// span.
void DeviceFrameStats::CopySavedFrom(const DeviceFrameStats& o) {
  const int32_t keepBytes = renderTextureBytes;
  const double keepStart = renderTimeStart;
  const bool keepRunning = renderTimerRunning;
  *this = o;
  renderTextureBytes = keepBytes;
  renderTimeStart = keepStart;
  renderTimerRunning = keepRunning;
}

void RendererPropertyBlock::AddVector(int nameIndex, const float v[4]) {
  // Stores an index into values, not a pointer, because values may move as it grows. The index
  // must be taken before the insert: a vector followed by a matrix get 0 and 4, and values ends
  // with 20 floats.
  entries.push_back({nameIndex, kVector, static_cast<int32_t>(values.size())});
  values.insert(values.end(), v, v + 4);
}

void RendererPropertyBlock::AddMatrix(int nameIndex, const float m[16]) {
  entries.push_back({nameIndex, kMatrix, static_cast<int32_t>(values.size())});
  values.insert(values.end(), m, m + 16);
}

namespace {

std::atomic<int> gTextureIDCounter{0};
// Null until installed, so callers of the getters must be ready for null.
ApplyTextureStageFunc gApplyTextureStage = nullptr;
PresentFrameFunc gPresentFrame = nullptr;
ReloadDeviceResourcesFunc gReloadDeviceResources = nullptr;

double NowSeconds() { return static_cast<double>(TicksToNanoseconds(GetTicks())) * 1e-9; }

}  // namespace

void SetApplyTextureStageFunc(ApplyTextureStageFunc func) { gApplyTextureStage = func; }
ApplyTextureStageFunc GetApplyTextureStageFunc() { return gApplyTextureStage; }
void SetPresentFrameFunc(PresentFrameFunc func) { gPresentFrame = func; }
void SetReloadDeviceResourcesFunc(ReloadDeviceResourcesFunc func) { gReloadDeviceResources = func; }
ReloadDeviceResourcesFunc GetReloadDeviceResourcesFunc() { return gReloadDeviceResources; }

namespace {

BuiltinShaderParamValues& SharedBuiltinParamValues() {
  // Allocated once and not deleted, so pointers into it stay good even while other statics are
  // destroyed at exit.
  static BuiltinShaderParamValues& values = *new BuiltinShaderParamValues();
  return values;
}

}  // namespace

// A new device starts from the default values, at the same addresses as the last one's.
GfxDevice::GfxDevice() : m_BuiltinParamValues(SharedBuiltinParamValues()) {
  // Assigns into the shared store through the reference; the member cannot be made to refer to
  // another object.
  m_BuiltinParamValues = BuiltinShaderParamValues();
  m_FrameStats.renderTextureBytes = 0;
  m_SavedFrameStats.renderTextureBytes = 0;
  m_CurrentBindings = m_DefaultBindings;
  m_FrameStats.ClearPerFrame();
  m_SavedFrameStats.ClearPerFrame();
}

GfxDevice::~GfxDevice() {
  // The buffers belong to their meshes: unlink them, do not delete them.
  m_VBOList.clear();
}

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType) {
  SetWorldMatrix(matrix);
  // Bit 3 of the type marks the odd negative scale. Type 10 (8 + 2) gives mode 2 with the front
  // face flipped.
  SetNormalizationMode(transformType & (kTransformUniformScale | kTransformNonUniformScale),
                       ((transformType >> 3) & 1) != 0);
}

void GfxDevice::DeleteTextureCombiners(TextureCombinersHandle*& combiners) {
  // Frees only the handle; the stages it points to belong to the pass. Null is fine.
  delete combiners;
  combiners = nullptr;
}

bool GfxDevice::IsRenderTargetSizeSupported(int width, int height, int, int) const {
  return width <= gGraphicsCaps.maxRenderTextureSize &&
         height <= gGraphicsCaps.maxRenderTextureSize;
}

int GfxDevice::NextUniqueID() {
  // fetch_add returns the old value, hence the + 1; 0 is therefore not handed out as the first ID,
  // and threads asking at once get different IDs.
  return gTextureIDCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
}

void GfxDevice::UploadTexture3D(int, const uint8_t*, int, int, int, int, int, int) {
  LogError("3D textures are not supported by OpenGLES!");
}

void GfxDevice::PresentFrame() {
  if (gPresentFrame != nullptr) gPresentFrame();
}

void GfxDevice::BeginRenderTimer() {
  m_FrameStats.renderTimerRunning = true;
  m_FrameStats.renderTimeStart = NowSeconds();
}

void GfxDevice::EndRenderTimer() {
  m_FrameStats.renderTimerRunning = false;
  // Adds to the total, so several begin/end pairs sum up. The subtraction is done in double first,
  // since a large clock value narrowed to float would lose the short span.
  m_FrameStats.renderTime += static_cast<float>(NowSeconds() - m_FrameStats.renderTimeStart);
}

namespace {

// Counts are added saturating at the int range: corrupt counts (or a very long frame) leave
// the statistics at their limit instead of overflowing them.
void AddCount(int32_t& total, int64_t amount) {
  // Widened before adding so the sum itself cannot overflow for int amounts: 2147483000 + 1000 is
  // clamped to 2147483647.
  const int64_t sum = static_cast<int64_t>(total) + amount;
  total = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

}  // namespace

void GfxDevice::RecordDrawStats(int triangles, int vertices, int64_t ticks, int trianglesDrawn) {
  DeviceFrameStats& s = m_FrameStats;
  AddCount(s.drawCalls, 1);
  AddCount(s.triangles, triangles);
  AddCount(s.vertices, vertices);
  s.drawTime += ticks;
  // With 100 triangles, a trianglesDrawn of -1 adds 100 to both totals, while 250 adds 100 to one
  // and 250 to the other.
  AddCount(s.trianglesDrawn, trianglesDrawn > 0 ? trianglesDrawn : triangles);
}

// Touches only the batch totals; drawCalls and the other draw totals change through
// RecordDrawStats alone.
void GfxDevice::RecordBatchStats(int triangles, int vertices, int meshes, int64_t ticks) {
  DeviceFrameStats& s = m_FrameStats;
  AddCount(s.batches, 1);
  AddCount(s.batchedObjects, meshes);
  AddCount(s.batchedTriangles, triangles);
  AddCount(s.batchedVertices, vertices);
  s.batchTime += ticks;
}

// A friend function, so that buffer code outside the class hierarchy can reach the protected
// recorder.
void RecordDeviceDrawStats(GfxDevice& device, int triangles, int vertices, int64_t ticks,
                           int trianglesDrawn) {
  device.RecordDrawStats(triangles, vertices, ticks, trianglesDrawn);
}

void RecordDeviceUploadStats(GfxDevice& device, bool vertices, int bytes) {
  DeviceFrameStats& s = device.m_FrameStats;
  if (vertices) {
    AddCount(s.vertexUploads, 1);
    AddCount(s.vertexUploadBytes, bytes);
  } else {
    AddCount(s.indexUploads, 1);
    AddCount(s.indexUploadBytes, bytes);
  }
}

namespace gfx_detail {
GfxDevice* gCurrentDevice = nullptr;
// Declared noreturn, so the report must not come back: GetGfxDevice would go on to dereference
// null.
void ReportNoGfxDevice() { ReportAssertionFailure("gDevice != nullptr", __FILE__, __LINE__); }
}  // namespace gfx_detail

// Only swaps the pointer; the previous device is not deleted, and null leaves no current device.
void SetGfxDevice(GfxDevice* device) { gfx_detail::gCurrentDevice = device; }

namespace {
// Merely a permission, off by default; a device has to ask for it before skipping work.
bool gTextureCombinerReuse = false;
}
void SetTextureCombinerReuseAllowed(bool allowed) { gTextureCombinerReuse = allowed; }
bool IsTextureCombinerReuseAllowed() { return gTextureCombinerReuse; }
