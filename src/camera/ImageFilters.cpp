/*
 * Runs a camera's chain of full-screen filters and provides the quad blits they draw with. Prepare
 * takes two pooled textures before the camera draws. Render then passes the picture from filter to
 * filter, alternating between textures and ending in the destination, separately for the
 * after-opaque list and the final list; the final run gives the camera's textures back. While a
 * chain runs, its source and destination are published in globals, which lets SetBlitDestination
 * recognise a write to the chain's end and keep the source's depth surface.
 */
#include "camera/ImageFilters.h"

#include <algorithm>

#include "baseclasses/GameObject.h"
#include "camera/CameraUtility.h"
#include "core/Log.h"
#include "core/Logging.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "math/ColorSpace.h"
#include "math/Vector2f.h"
#include "resources/BuiltinResourceManager.h"
#include "shaderlab/PropertyName.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

namespace {

const char* const kImageFiltersSource = "Runtime/Camera/ImageFilters";

// Published while a chain runs; the in-chain flag only while one filter's function runs. Used on
// the rendering thread only.
RenderTexture* gChainSource = nullptr;
RenderTexture* gChainDestination = nullptr;
bool gInChain = false;
bool gWarnedNoRenderTextures = false;
PPtr<Korva::Material> gBlitCopyMaterial;

// The position of a behaviour among its object's components, which orders the filters. Null, an
// object that is not a component, or a component without a game object gives -1.
int ComponentIndex(Object* behaviour) {
  auto* component = dynamic_cast<Korva::Component*>(behaviour);
  Korva::GameObject* go = component != nullptr ? component->GetGameObjectPtr() : nullptr;
  return go != nullptr ? go->GetComponentIndex(component) : -1;
}

bool IsLinear() { return GetActiveColorSpace() == kLinearColorSpace; }

const ShaderLab::PropertyName& MainTexName() {
  static const ShaderLab::PropertyName name("_MainTex");
  return name;
}

// The corners of the full-screen quad in drawing order, as (x, y) with their u.
constexpr float kCorners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

void DrawQuad(bool flip) {
  GfxDevice& device = GetGfxDevice();
  // The quad spans 0 to 1 on both axes and relies on the unit projection its caller loads. A flip
  // swaps v only: the corners at y = 0 read v = 1.
  const float v0 = flip ? 1.0f : 0.0f, v1 = flip ? 0.0f : 1.0f;
  device.ImmediateBegin(kPrimitiveQuads);
  device.ImmediateColor(1, 1, 1, 1);
  for (const auto& c : kCorners) {
    device.ImmediateTexCoordAll(c[0], c[1] == 0 ? v0 : v1, 0);
    device.ImmediateVertex(c[0], c[1], 0.1f);
  }
  device.ImmediateEnd();
}

// "_MainTex" = source when the material has it; the flip of a source stored upside down.
bool BindSource(Texture* source, Korva::Material& material) {
  if (source == nullptr) return false;
  if (material.HasProperty(MainTexName())) material.SetTexture(MainTexName(), source);
  return source->GetTexelSizeY() < 0;
}

}  // namespace

bool CanUseImageFilters() {
  if (RenderTexture::IsEnabled() && gGraphicsCaps.hasRenderToTexture && gGraphicsCaps.npotLevel > 0)
    return true;
  if (!gWarnedNoRenderTextures) {
    gWarnedNoRenderTextures = true;
    LogAt(kLogModeError,
          "can't use image filters (npot-RT are not supported or RT are disabled completely)",
          LogSite{kImageFiltersSource, __LINE__});
  }
  return false;
}

ImageFilters::~ImageFilters() {
  // A camera that goes mid-frame gives its temporaries back.
  ReleaseTemporary(m_FirstTarget);
  ReleaseTemporary(m_SecondTarget);
}

void ImageFilters::AddImageFilter(const ImageFilter& filter) {
  std::vector<ImageFilter>& list = filter.afterOpaque ? m_OpaqueFilters : m_FinalFilters;
  const int index = ComponentIndex(filter.behaviour);
  auto at = list.begin();
  // Equal indices go behind those already there, so one component's filters keep the order they
  // were added in. With 0, 2, 2, 5 in the list, a new 2 lands before the 5.
  for (auto it = list.begin(); it != list.end(); ++it)
    if (ComponentIndex(it->behaviour) <= index) at = it + 1;
  list.insert(at, filter);
}

void ImageFilters::RemoveImageFilter(Object* behaviour, ImageFilter::Invoker invoker) {
  auto same = [&](const ImageFilter& f) {
    return f.behaviour == behaviour && f.invoker == invoker;
  };
  std::erase_if(m_OpaqueFilters, same);
  std::erase_if(m_FinalFilters, same);
}

RenderTexture* ImageFilters::GetTargetTexture(bool opaquePath, bool filtersActive) const {
  // Must agree with the destination Render picks in its after-opaque branch. With one opaque and
  // one final filter and both flags false, that branch writes the second target, so the final
  // chain has to start there.
  if (m_OpaqueFilters.empty() || (m_FinalFilters.empty() && !opaquePath) ||
      (filtersActive && !opaquePath))
    return m_FirstTarget;
  return m_SecondTarget;
}

RenderTexture* ImageFilters::GetTemporaryTarget(bool withDepth, bool hdr, bool linear) {
  GfxDevice& device = GetGfxDevice();
  const int format = hdr ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat();
  const int readWrite = (!linear || hdr) ? RenderBufferManager::kReadWriteLinear
                                         : RenderBufferManager::kReadWriteSRGB;
  RenderTexture* texture = GetRenderBufferManager().GetTempBuffer(-1, -1, withDepth ? 2 : 0, format,
                                                                  false, false, readWrite);
  if (texture != nullptr) texture->SetTexelSizeYSign(true);
  return texture;
}

void ImageFilters::ReleaseTemporary(RenderTexture* texture) {
  if (texture == nullptr) return;
  GetRenderBufferManager().ReleaseTempBuffer(texture);
  // Clearing the field that names the texture keeps a later release from handing the same one back
  // twice.
  if (texture == m_FirstTarget) m_FirstTarget = nullptr;
  if (texture == m_SecondTarget) m_SecondTarget = nullptr;
}

void ImageFilters::Prepare(bool force, bool hdr) {
  if (!HasImageFilters() && !force) return;
  if (!CanUseImageFilters()) return;
  // Targets still held from a frame whose final stage did not run go back first.
  ReleaseTemporary(m_FirstTarget);
  ReleaseTemporary(m_SecondTarget);
  const bool linear = IsLinear();
  m_FirstTarget = GetTemporaryTarget(true, hdr, linear);
  // The second target receives the after-opaque chain's result, so a single filter there that ends
  // in low range makes it low range. The first is taken before this loop and keeps the camera's
  // own range.
  for (const ImageFilter& f : m_OpaqueFilters)
    if (f.transformsToLDR) hdr = false;
  m_SecondTarget = GetTemporaryTarget(false, hdr, linear);
}

void ImageFilters::Render(RenderTexture* destination, bool opaquePath, bool afterOpaque,
                          bool filtersActive, bool hdr) {
  if (!CanUseImageFilters()) return;
  const bool linear = IsLinear();
  m_FinalTarget = RenderTexture::GetActive();

  const std::vector<ImageFilter>* list;
  RenderTexture* source;
  if (afterOpaque) {
    list = &m_OpaqueFilters;
    source = m_FirstTarget;
    if (opaquePath || (!m_FinalFilters.empty() && !filtersActive)) destination = m_SecondTarget;
  } else {
    list = &m_FinalFilters;
    source = GetTargetTexture(opaquePath, filtersActive);
  }
  gChainSource = source;
  gChainDestination = destination;

  // Temporaries of the chain go back to the pool; the destination belongs to the caller (the
  // camera's target or the second target), the first and second targets to the camera.
  auto releaseIntermediate = [&](RenderTexture* texture) {
    if (texture != nullptr && texture != destination && texture != m_FirstTarget &&
        texture != m_SecondTarget)
      ReleaseTemporary(texture);
  };
  // A copy of the list: a filter may add or remove filters while it runs.
  const std::vector<ImageFilter> filters = *list;
  // Filters alternate between two textures. With three filters and source S the steps are S to T,
  // T to S, S to destination, so one extra temporary is enough while the range stays the same.
  RenderTexture* current = source;
  RenderTexture* spare = nullptr;
  bool hdrNow = hdr;
  const size_t count = filters.size();
  for (size_t i = 0; i < count; ++i) {
    const ImageFilter& filter = filters[i];
    RenderTexture* target = destination;
    if (i + 1 < count) {
      if (filter.transformsToLDR && hdrNow) {
        if (spare != nullptr) {
          // The high-range spare goes back to the pool; its field names the low-range one.
          RenderTexture* fresh = GetTemporaryTarget(false, false, linear);
          // Noted before the release, because ReleaseTemporary clears the matching field and the
          // comparison would then fail.
          const bool wasFirst = spare == m_FirstTarget, wasSecond = spare == m_SecondTarget;
          ReleaseTemporary(spare);
          if (wasFirst) m_FirstTarget = fresh;
          if (wasSecond) m_SecondTarget = fresh;
          spare = fresh;
        }
        hdrNow = false;
      }
      if (spare == nullptr) spare = GetTemporaryTarget(false, hdrNow, linear);
      target = spare;
    }
    gInChain = true;
    if (filter.invoker != nullptr) filter.invoker(filter.behaviour, current, target);
    gInChain = false;
    // After the switch to low range, the high-range input must not become the next spare, or a
    // later filter would write into it. It goes back to the pool, and the next filter that needs a
    // spare takes a low-range one.
    if (filter.transformsToLDR && hdr && !hdrNow && current != nullptr && current != destination) {
      ReleaseTemporary(current);
      current = nullptr;
    }
    if (current != nullptr) current->SetTexelSizeYSign(true);
    // The last filter writes the destination, so the spare it did not use is dropped here.
    if (spare != nullptr && spare != target && spare != current) releaseIntermediate(spare);
    spare = current;
    current = target;
  }

  bool copied = false;
  // An empty final list leaves current at source, so on the opaque path the picture still sits in
  // a temporary and has to be copied out.
  if (!afterOpaque && opaquePath && m_FinalFilters.empty()) {
    BlitCopy(current, destination);
    copied = true;
  }
  if (count > 0 || copied) m_FinalTarget = destination;

  releaseIntermediate(spare);
  if (current != spare) releaseIntermediate(current);

  if (!afterOpaque) {
    // Compared before the release clears m_SecondTarget; otherwise m_FinalTarget would go on
    // naming a texture already back in the pool.
    const bool secondWasFinal = m_SecondTarget != nullptr && m_SecondTarget == m_FinalTarget;
    ReleaseTemporary(m_FirstTarget);
    ReleaseTemporary(m_SecondTarget);
    if (secondWasFinal) m_FinalTarget = nullptr;
  }
  gChainSource = gChainDestination = nullptr;
  // SetBlitDestination sets sRGB writing per target, so it is turned off for whatever draws after
  // the chain.
  GetGfxDevice().SetSRGBWrite(false);
}

void SetBlitDestination(RenderTexture* destination) {
  // The sizes must agree because the destination's colour surface is bound together with the depth
  // surface of the chain's source. A null destination takes the plain path.
  if (gInChain && destination != nullptr && destination == gChainDestination &&
      gChainSource != nullptr && destination->GetWidth() == gChainSource->GetWidth() &&
      destination->GetHeight() == gChainSource->GetHeight()) {
    if (!destination->IsCreated()) destination->Create();
    if (!gChainSource->IsCreated()) gChainSource->Create();
    RenderSurfaceHandle color = destination->GetColorSurface();
    RenderTexture::SetActiveTargets(1, &color, gChainSource->GetDepthSurface(), destination,
                                    destination->GetWidth(), destination->GetHeight(), -1, 0);
  } else {
    RenderTexture::SetActive(destination);
  }
  RenderTexture::SetSRGBWriteForTarget(destination);
}

Korva::Material* GetBlitCopyMaterial() {
  // Nothing is stored when the shader is missing, so the next call looks for it again.
  if (Korva::Material* material = gBlitCopyMaterial.Dereference()) return material;
  Shader* shader = GetBuiltinResourceManager().GetResource<Shader>("Internal-BlitCopy.shader");
  if (shader == nullptr) return nullptr;
  Korva::Material* material = Korva::Material::CreateMaterial(*shader, 13);
  gBlitCopyMaterial = PPtr<Korva::Material>(material);
  return material;
}

void BlitMaterial(Texture* source, RenderTexture* destination, Korva::Material* material, int pass,
                  bool setTarget) {
  // Binding comes before the material check, so the destination becomes active even when there is
  // nothing to draw with.
  if (setTarget) SetBlitDestination(destination);
  if (material == nullptr) return;
  const bool flip = BindSource(source, *material);
  SavedDeviceMatrices saved;
  SaveDeviceMatrices(saved);
  LoadUnitOrthoProjection(-1.0f, 100.0f);
  const int passCount = material->GetPassCount();
  // With three passes, -1 draws all three in order, 0 to 2 draw one, and 3 or -2 only log. Every
  // branch goes on to the restore below.
  if (pass == -1) {
    for (int p = 0; p < passCount; ++p)
      if (material->SetPass(p) != nullptr) DrawQuad(flip);
  } else if (pass < 0 || pass >= passCount) {
    LogError("Invalid pass number for Graphics.Blit");
  } else if (material->SetPass(pass) != nullptr) {
    DrawQuad(flip);
  }
  RestoreDeviceMatrices(saved);
}

void BlitCopy(Texture* source, RenderTexture* destination) {
  SetBlitDestination(destination);
  if (Korva::Material* material = GetBlitCopyMaterial())
    BlitMaterial(source, destination, material, -1, false);
}

void BlitMultiTap(Texture* source, RenderTexture* destination, Korva::Material* material,
                  const Vector2f* offsets, int offsetCount) {
  SetBlitDestination(destination);
  if (material == nullptr) return;
  const bool flip = BindSource(source, *material);
  // Scales tap offsets from texels to texture coordinates: an offset of 2 on a source 256 wide
  // moves u by 2/256. A null or zero-width source gives 0 instead of a division by zero.
  const float texelX =
      source != nullptr && source->GetDataWidth() > 0 ? 1.0f / source->GetDataWidth() : 0;
  const float texelY =
      source != nullptr && source->GetDataHeight() > 0 ? 1.0f / source->GetDataHeight() : 0;
  static const ShaderLab::PropertyName blurOffsets("_BlurOffsets");
  SavedDeviceMatrices saved;
  SaveDeviceMatrices(saved);
  LoadUnitOrthoProjection(-1.0f, 100.0f);
  GfxDevice& device = GetGfxDevice();
  const int taps = std::max(0, offsetCount);
  const float first[2] = {taps > 0 ? offsets[0].x : 0.0f, taps > 0 ? offsets[0].y : 0.0f};
  const float v0 = flip ? 1.0f : 0.0f, v1 = flip ? 0.0f : 1.0f;
  // On a flipped source v runs the other way, so y offsets turn with it. With height 100 and a y
  // offset of 1, the corner at y = 0 reads 1 - 0.01 = 0.99 rather than 0.01.
  const float ySign = flip ? -1.0f : 1.0f;
  for (int p = 0; p < material->GetPassCount(); ++p) {
    // Set before SetPass so that the pass is applied with these values: the first tap's offset,
    // and 1 in the last component when the source is flipped.
    material->SetColor(blurOffsets, ColorRGBAf(first[0], first[1], 0, flip ? 1.0f : 0.0f));
    if (material->SetPass(p) == nullptr) continue;
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1, 1, 1, 1);
    for (const auto& c : kCorners) {
      const float u = c[0], v = c[1] == 0 ? v0 : v1;
      for (int t = 0; t < taps; ++t)
        device.ImmediateTexCoord(t, u + texelX * offsets[t].x, v + texelY * offsets[t].y * ySign,
                                 0);
      device.ImmediateVertex(c[0], c[1], 0.1f);
    }
    device.ImmediateEnd();
  }
  RestoreDeviceMatrices(saved);
}
