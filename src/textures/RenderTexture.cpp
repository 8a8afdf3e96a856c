/*
 * Manages textures that the device can draw into, from their description to the color and depth
 * surfaces behind it. The description can be changed through the setters only while no surfaces
 * exist; Create checks it against the device, may shrink it and makes the surfaces, and Release
 * destroys them but keeps the object, so SetActive can create them again. Binding goes through
 * SetActiveTargets, which also keeps viewport and projection flip in step with the target. A list
 * of awakened textures lets ReleaseAll reach them, and the device's frame statistics carry the
 * memory of the created ones.
 */
#include "textures/RenderTexture.h"

#include "core/Logging.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "image/TextureFormat.h"
#include "math/ColorSpace.h"

IMPLEMENT_OBJECT_CLASS(RenderTexture, false)

namespace {

const LogSite kSite{"Runtime/Graphics/RenderTexture", 0};

// A function-local static is constructed on first use, so the list exists whenever the first
// texture asks for it.
List<RenderTexture>& AllRenderTextures() {
  static List<RenderTexture> list;
  return list;
}

RenderTexture::WindowRectFunc gWindowRect = nullptr;

constexpr int kColorBytes[kRenderTextureFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8};
constexpr int kDepthBytes[3] = {0, 2, 4};

// Zero passes this test, so Create rejects sizes below 1 before relying on it.
bool IsRenderTexturePowerOfTwoSide(int v) { return (v & (v - 1)) == 0; }

void Fail(const char* message, int instanceID) { LogAt(kLogModeError, message, kSite, instanceID); }

}  // namespace

// Estimates the bytes from the description alone. A 256 x 256 target with 4-byte color and depth
// format 2 takes 262144 bytes of color, 87381 more for mips (a third) and 262144 of depth, 611669
// in all. The six faces of a cube multiply the color only, as they share one depth surface.
int ComputeRenderTextureMemory(int width, int height, int colorFormat, int depthFormat, bool cube,
                               bool mipMap) {
  int colorBpp =
      colorFormat >= 0 && colorFormat < kRenderTextureFormatCount ? kColorBytes[colorFormat] : 4;
  // The same condition in Create gives the texture's ID to the depth surface, so no color memory
  // is counted.
  if ((colorFormat == RenderTexture::kFormatDepth && gGraphicsCaps.hasNativeDepthTexture) ||
      (colorFormat == RenderTexture::kFormatShadowMap && gGraphicsCaps.hasSecondDepthTexture))
    colorBpp = 0;
  int color = width * height * colorBpp;
  if (cube) color *= 6;
  if (mipMap && gGraphicsCaps.hasRenderTextureMipMaps) color += color / 3;
  const int depth =
      width * height * (depthFormat >= 0 && depthFormat <= 2 ? kDepthBytes[depthFormat] : 0);
  return color + depth;
}

RenderTexture::RenderTexture(MemoryLabel label, ObjectCreationMode mode)
    : Texture(label, mode), m_DepthTextureID(GfxDevice::NextUniqueID()), m_ListNode(this) {
  m_TextureSettings.m_WrapMode = 1;
}

// Release comes first because it needs the surface handles and clears the device's active pointer
// if it is this texture. Leaving the list then keeps ReleaseAll from reaching a destroyed object.
RenderTexture::~RenderTexture() {
  Release();
  m_ListNode.RemoveFromList();
  if (IsGfxDevice()) GetGfxDevice().ReleaseTextureID(m_DepthTextureID);
}

int RenderTexture::GetRuntimeMemorySize() const { return GetMemoryFootprint(); }

// Create adds this to the frame statistics, and Release or a repeated Create subtracts it. Both
// results must agree, which is one reason the size and format setters refuse to work while
// surfaces exist.
int RenderTexture::GetMemoryFootprint() const {
  return ComputeRenderTextureMemory(m_Width, m_Height, m_ColorFormat, m_DepthFormat, m_IsCubemap,
                                    m_MipMap) +
         static_cast<int>(sizeof(RenderTexture));
}

// Turns the two default markers into a concrete format and passes others through. Without a device
// both become 0.
int RenderTexture::ResolveFormat(int format) {
  if (!IsGfxDevice()) return format == kFormatDefault || format == kFormatDefaultHDR ? 0 : format;
  if (format == kFormatDefault) format = GetGfxDevice().GetDefaultRTFormat();
  if (format == kFormatDefaultHDR) format = GetGfxDevice().GetDefaultHDRRTFormat();
  return format;
}

void RenderTexture::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  m_Width = std::max(m_Width, 1);
  m_Height = std::max(m_Height, 1);
  // Loaded assets may name the device defaults; the surfaces need a concrete format.
  m_ColorFormat = ResolveFormat(m_ColorFormat);
  // Tested only after the format is resolved, since a default marker says nothing about depth.
  // Depth formats lose mipmaps here and get wrap mode 1 below.
  const bool depth = IsDepthRTFormat(m_ColorFormat);
  if (depth) m_MipMap = false;
  if (m_IsCubemap) m_Height = m_Width;
  if (!IsPowerOfTwo() && m_TextureSettings.m_WrapMode == 0) m_TextureSettings.m_WrapMode = 1;
  if (depth) m_TextureSettings.m_WrapMode = 1;
  m_ListNode.InsertBefore(*AllRenderTextures().end());
  RefreshTexelSize();
}

bool RenderTexture::IsEnabled() { return gGraphicsCaps.hasRenderToTexture; }

bool RenderTexture::IsPowerOfTwo() const {
  return IsRenderTexturePowerOfTwoSide(m_Width) && IsRenderTexturePowerOfTwoSide(m_Height);
}

// Runs the checks, picks texture IDs and flags, makes both surfaces and applies the sampling
// settings. Calling it on a created texture rebuilds the surfaces; false means that nothing usable
// was made.
bool RenderTexture::Create() {
  if (!IsEnabled() || !IsGfxDevice()) return false;
  GfxDevice& device = GetGfxDevice();
  if (IsCreated()) {
    // Subtracted before anything else changes, because the resolved format and the halving below
    // alter the values the footprint is computed from.
    device.GetFrameStats().renderTextureBytes -= GetMemoryFootprint();
    device.DestroyRenderSurface(m_ColorSurface);
    device.DestroyRenderSurface(m_DepthSurface);
  }
  if (m_Width < 1 || m_Height < 1) {
    Fail("RenderTexture.Create failed: width & height must be larger than 0", GetInstanceID());
    return false;
  }
  if (m_IsCubemap && (!IsPowerOfTwo() || m_Width != m_Height)) {
    Fail("RenderTexture.Create failed: cube maps must be power of two and width must match height",
         GetInstanceID());
    return false;
  }
  m_ColorFormat = ResolveFormat(m_ColorFormat);
  // Power-of-two sizes are halved until the device accepts them, with 4 as the smallest side: 8192
  // x 1024 becomes 4096 x 512. Other sizes fail at once. The smaller size is stored, so callers
  // must read the width and height again after Create.
  while (!device.IsRenderTargetSizeSupported(m_Width, m_Height, m_ColorFormat, m_DepthFormat)) {
    if (!IsPowerOfTwo()) {
      Fail("RenderTexture.Create failed: requested size is too large.", GetInstanceID());
      return false;
    }
    if (gGraphicsCaps.maxRenderTextureSize <= 3) {
      Fail("RenderTexture.Create failed: maxRenderTextureSize is too small", GetInstanceID());
      return false;
    }
    m_Width = std::max(m_Width / 2, 4);
    m_Height = std::max(m_Height / 2, 4);
  }
  // The range test must stay in front, as the format is used as an index right after it.
  if (m_ColorFormat < 0 || m_ColorFormat >= kRenderTextureFormatCount ||
      !gGraphicsCaps.supportedRenderTextureFormats[m_ColorFormat]) {
    Fail("RenderTexture.Create failed: format unsupported.", GetInstanceID());
    return false;
  }
  if (!IsPowerOfTwo() && gGraphicsCaps.npotLevel == 0) {
    Fail("RenderTexture.Create failed: non-power-of-two sizes not supported.", GetInstanceID());
    return false;
  }
  if (m_IsCubemap && (!gGraphicsCaps.hasRenderToCubemap || !gGraphicsCaps.hasCubemaps ||
                      IsDepthRTFormat(m_ColorFormat))) {
    Fail("RenderTexture.Create failed: cubemap not supported.", GetInstanceID());
    return false;
  }
  int colorID = 0, depthID = 0;
  m_DepthIsSampled = false;
  // Here the depth surface itself is what shaders sample under the texture's main ID, and the
  // color surface gets ID 0. Otherwise the color surface takes the main ID, and depth gets its own
  // ID if the device can sample it.
  if ((m_ColorFormat == kFormatDepth && gGraphicsCaps.hasNativeDepthTexture) ||
      (m_ColorFormat == kFormatShadowMap && gGraphicsCaps.hasSecondDepthTexture)) {
    depthID = m_TextureID;
  } else {
    colorID = m_TextureID;
    if (!m_IsCubemap && m_DepthFormat != 0 && gGraphicsCaps.hasNativeShadowMap) {
      depthID = m_DepthTextureID;
      m_DepthIsSampled = true;
    }
  }
  // The bits add up: a mip-mapped sRGB target gets 2 + 4 = 6, and a cube of that kind 7. Mips are
  // left out, without an error, for sizes that are not powers of two.
  unsigned colorFlags = 0;
  if (gGraphicsCaps.hasRenderTextureMipMaps && IsPowerOfTwo() && m_MipMap) colorFlags |= 2;
  if (m_IsCubemap) colorFlags |= 1;
  if (m_SRGB) colorFlags |= 4;
  m_ColorSurface =
      device.CreateRenderColorSurface(colorID, m_Width, m_Height, m_ColorFormat, colorFlags);
  m_DepthSurface = device.CreateRenderDepthSurface(depthID, m_Width, m_Height, m_DepthFormat,
                                                   m_ColorFormat == kFormatShadowMap ? 8 : 0);
  // One valid surface is enough, so creation fails only when both are missing.
  if (!m_ColorSurface.IsValid() && !m_DepthSurface.IsValid()) {
    Fail("RenderTexture.Create failed", GetInstanceID());
    return false;
  }
  // Counted only after success and with the final size, so failed attempts leave the statistics
  // unchanged.
  device.GetFrameStats().renderTextureBytes += GetMemoryFootprint();
  // Only stored here; the ApplySettings call that follows covers it. That call also needs
  // m_DepthIsSampled, which was decided above.
  SetStoredColorSpaceNoApply(m_SRGB ? 1 : 0);
  ApplySettings();
  RefreshTexelSize();
  return true;
}

// Destroys the surfaces but leaves the description, so a later SetActive can build them again.
// Without surfaces it only clears the active target, and a second call does not subtract the
// memory twice.
void RenderTexture::Release() {
  if (!IsGfxDevice()) return;
  GfxDevice& device = GetGfxDevice();
  if (device.GetActiveRenderTexture() == this) {
    Fail("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
    // The device must not keep a pointer to a texture whose surfaces are about to go.
    device.SetActiveRenderTexture(nullptr);
  }
  if (!IsCreated()) return;
  device.GetFrameStats().renderTextureBytes -= GetMemoryFootprint();
  device.DestroyRenderSurface(m_ColorSurface);
  device.DestroyRenderSurface(m_DepthSurface);
}

void RenderTexture::ApplySettings() {
  if (IsDepthRTFormat(m_ColorFormat) || m_DepthIsSampled) m_TextureSettings.m_Aniso = 0;
  Texture::ApplySettings();
  // The sampled depth surface has a texture ID of its own, which the base class call does not
  // cover, so the same settings are applied to it separately.
  if (m_DepthIsSampled)
    m_TextureSettings.Apply(m_DepthTextureID, GetDimension(), HasMipMap(),
                            GetActiveTextureColorSpace());
}

// Creates missing surfaces on first use. A null texture, or one that cannot be created, binds
// empty handles, which selects the window instead of leaving the previous target in place.
bool RenderTexture::SetActive(RenderTexture* texture, int face, int flags) {
  RenderSurfaceHandle none;
  if (!IsEnabled() || texture == nullptr)
    return SetActiveTargets(1, &none, RenderSurfaceHandle(), nullptr, 0, 0, face, flags);
  if (!texture->IsCreated()) texture->Create();
  if (!texture->IsCreated())
    return SetActiveTargets(1, &none, RenderSurfaceHandle(), nullptr, 0, 0, face, flags);
  RenderSurfaceHandle color = texture->m_ColorSurface;
  return SetActiveTargets(1, &color, texture->m_DepthSurface, texture, texture->m_Width,
                          texture->m_Height, face, flags);
}

// Binds the surfaces and returns true if the target changed. The colors array must hold at least
// one handle, because the first one is read whatever the count is.
bool RenderTexture::SetActiveTargets(int count, RenderSurfaceHandle* colors,
                                     RenderSurfaceHandle depth, RenderTexture* texture, int width,
                                     int height, int face, int flags) {
  if (!IsGfxDevice()) return false;
  GfxDevice& device = GetGfxDevice();
  if (!IsEnabled()) {
    for (int i = 0; i < count; ++i) colors[i].Reset();
    depth.Reset();
  }
  // Read before SetRenderTargets, so that the comparison below is with the targets of the previous
  // call.
  const RenderSurfaceHandle previousColor = device.GetActiveRenderColorSurface();
  const RenderSurfaceHandle previousDepth = device.GetActiveRenderDepthSurface();
  device.SetRenderTargets(count, colors, depth, face < 0 ? 0 : face);
  // The surfaces are already bound again at this point, so a new cube face still takes effect;
  // only the viewport and projection updates are skipped. Empty handles never return here, so
  // going back to the window always sets its state.
  if (colors[0] == previousColor && depth == previousDepth && colors[0].IsValid()) return false;
  device.SetActiveRenderTexture(texture);
  const bool bound = colors[0].IsValid() || depth.IsValid();
  // Bit 0 of the flags leaves the viewport to the caller, but the projection flip is still updated
  // because it depends on the kind of target.
  if (flags & 1) {
    device.SetInvertProjectionMatrix(bound && !device.TextureOriginMatchesScreen());
  } else if (bound) {
    device.SetViewport(0, 0, width, height);
    device.SetInvertProjectionMatrix(!device.TextureOriginMatchesScreen());
  } else {
    int rect[4];
    // Without a window function, or when it returns false, the viewport stays as it was.
    if (gWindowRect != nullptr && gWindowRect(rect))
      device.SetViewport(rect[0], rect[1], rect[2], rect[3]);
    device.SetInvertProjectionMatrix(false);
  }
  return true;
}

RenderTexture* RenderTexture::GetActive() {
  return IsGfxDevice() ? GetGfxDevice().GetActiveRenderTexture() : nullptr;
}

void RenderTexture::ReleaseAll() {
  // Unbinding first keeps Release from reporting the active texture as an error.
  SetActive(nullptr, -1, 0);
  for (auto& node : AllRenderTextures()) node->Release();
}

void RenderTexture::GrabPixels(int x, int y, int width, int height) {
  if (!m_ColorSurface.IsValid()) {
    // A depth-only texture has surfaces but no color to copy into, so it must not be created
    // again.
    if (m_DepthSurface.IsValid()) return;
    Create();
    if (!m_ColorSurface.IsValid()) return;
  }
  // The part left of or below zero is cut off: x = -10 with width 100 becomes x = 0 with width 90.
  // The size is then limited to this texture's own.
  if (x < 0) {
    width += x;
    x = 0;
  }
  if (y < 0) {
    height += y;
    y = 0;
  }
  width = std::min(width, m_Width);
  height = std::min(height, m_Height);
  GfxDevice& device = GetGfxDevice();
  device.GrabIntoRenderTexture(m_ColorSurface, m_DepthSurface, x, y, width, height);
  ++device.GetFrameStats().renderTargetChanges;
}

// Refused while surfaces exist, since they would keep the old size and the memory count would no
// longer match. Release the texture first.
void RenderTexture::SetWidth(int width) {
  if (IsCreated()) {
    Fail("Resizing of render texture that is loaded not supported!", GetInstanceID());
    return;
  }
  m_Width = width;
  RefreshTexelSize();
}

void RenderTexture::SetHeight(int height) {
  if (IsCreated()) {
    Fail("Resizing of render texture that is loaded not supported!", GetInstanceID());
    return;
  }
  m_Height = height;
  RefreshTexelSize();
}

void RenderTexture::SetColorFormat(int format) {
  if (IsCreated()) {
    Fail("Changing format of render texture that is loaded not supported!", GetInstanceID());
    return;
  }
  // Both device defaults are resolved here: no later step passes 9 on to the device.
  m_ColorFormat = ResolveFormat(format);
  if (IsDepthRTFormat(m_ColorFormat)) m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDepthFormat(int format) {
  if (IsCreated()) {
    Fail("Setting depth of render texture that is loaded not supported!", GetInstanceID());
    return;
  }
  m_DepthFormat = format;
}

void RenderTexture::SetIsCubemap(bool cube) {
  if (IsCreated()) {
    Fail("Setting cubemap mode of render texture that is loaded not supported!", GetInstanceID());
    return;
  }
  m_IsCubemap = cube;
}

void RenderTexture::SetSRGBReadWrite(bool sRGB) {
  if (IsCreated()) {
    Fail("Changing srgb mode of render texture that is loaded not supported!", GetInstanceID());
    return;
  }
  const int hdr = IsGfxDevice() ? GetGfxDevice().GetDefaultHDRRTFormat() : kFormatARGBHalf;
  // Depends on the color format, so SetColorFormat has to be called before this. The request is
  // dropped without a message outside linear color space and for the HDR format.
  m_SRGB = sRGB && GetActiveColorSpace() == kLinearColorSpace && m_ColorFormat != hdr;
}

// Takes the absolute value first, so repeated calls do not toggle the sign. RefreshTexelSize makes
// it positive again, so a negative sign must be set anew after a resize or Create.
void RenderTexture::SetTexelSizeYSign(bool positive) {
  if (!IsGfxDevice() || GetGfxDevice().TextureOriginMatchesScreen()) return;
  const float y = std::abs(m_TexelSizeY);
  m_TexelSizeY = positive ? y : -y;
}

void RenderTexture::MarkContentsUndefined() {
  if (!IsCreated() || !IsGfxDevice()) return;
  GetGfxDevice().DiscardContents(m_ColorSurface);
  GetGfxDevice().DiscardContents(m_DepthSurface);
}

// A null texture stands for the window, which is written as sRGB whenever the color space is
// linear; a texture also needs its own sRGB flag.
void RenderTexture::SetSRGBWriteForTarget(RenderTexture* texture) {
  if (!IsGfxDevice()) return;
  GetGfxDevice().SetSRGBWrite(GetActiveColorSpace() == kLinearColorSpace &&
                              (texture == nullptr || texture->m_SRGB));
}

void RenderTexture::RefreshTexelSize() {
  SetUVScale(1.0f, 1.0f);
  NotifyUVScaleChanged();
  // A 256 x 128 texture gets 0.00390625 and 0.0078125. The setters accept a size of 0, which would
  // divide by zero here, so the old texel size stays.
  if (m_Width != 0 && m_Height != 0)
    SetTexelSize(1.0f / static_cast<float>(m_Width), 1.0f / static_cast<float>(m_Height));
}

void RenderTexture::SetWindowRectFunc(WindowRectFunc func) { gWindowRect = func; }
