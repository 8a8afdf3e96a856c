/*
 * Copies what the active camera has drawn so far into temporary textures and publishes them as
 * global shader properties. A grab picks a size and format, takes a pooled texture, fills it and
 * binds it with a matrix that projects the image back onto the screen. The textures stay in
 * file-level state until they are released at the end of the camera's rendering, or merely
 * forgotten when the pool is gone.
 */
#include "camera/GrabPass.h"

#include <utility>
#include <vector>

#include "camera/Camera.h"
#include "camera/RenderManager.h"
#include "gfx/GfxDevice.h"
#include "math/Matrix4x4f.h"
#include "math/VectorKernels.h"
#include "shaderlab/Pass.h"
#include "shaderlab/PropertyName.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/TexEnv.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

namespace {

constexpr int kDefaultFormat = 7, kDefaultHDRFormat = 9, kDepth24 = 2, kBilinear = 1;

// Grabs of the current camera render: the unnamed one and the named ones (each name grabbed
// once per render; a name whose grab found no texture keeps a null one).
RenderTexture* gUnnamedGrab = nullptr;
std::vector<std::pair<int, RenderTexture*>> gNamedGrabs;

// May return null, so callers check before filling. The texture belongs to the pool and goes back
// through ReleaseTempBuffer.
RenderTexture* TakeTexture(int width, int height, int format) {
  return GetRenderBufferManager().GetTempBuffer(width, height, kDepth24, format, false, false, 0);
}

void Fill(RenderTexture& texture, ShaderLab::PropertyName name, const Camera& camera) {
  const Rectf r = camera.GetScreenViewportRect();
  texture.GrabPixels(static_cast<int>(r.x + 0.5f), static_cast<int>(r.y + 0.5f),
                     static_cast<int>(r.width + 0.5f), static_cast<int>(r.height + 0.5f));
  texture.SetTexelSizeYSign(false);
  texture.SetFilterMode(kBilinear);
  if (ShaderLab::g_GlobalProperties == nullptr) return;
  ShaderLab::TexEnv* env = ShaderLab::g_GlobalProperties->SetTexture(name, &texture);
  if (env == nullptr) return;
  // Clip space to texture space: the grabbed image is sampled where each pixel lies on screen.
  GfxDevice& device = GetGfxDevice();
  // With -0.5 the vertical axis is turned over: clip y 1 maps to 0 instead of 1.
  const float s =
      device.GetInvertProjectionMatrix() || device.TextureOriginMatchesScreen() ? 0.5f : -0.5f;
  Matrix4x4f toTexture;
  toTexture.SetIdentity();
  toTexture.Get(0, 0) = 0.5f;
  toTexture.Get(1, 1) = s;
  toTexture.Get(2, 2) = 0.5f;
  // The halves sit in the translation column, so they are multiplied by w and survive the
  // perspective divide: clip x -1 ends at 0 and 1 ends at 1.
  toTexture.Get(0, 3) = toTexture.Get(1, 3) = toTexture.Get(2, 3) = 0.5f;
  Matrix4x4f matrix;
  // The projection is applied first, then the texture mapping, so the matrix takes eye-space
  // positions, as the eye-linear generation set below supplies.
  MultiplyMatrices4x4(&toTexture, &camera.GetProjectionMatrix(), &matrix);
  env->SetMatrix(matrix);
  env->SetTexGen(kTexGenEyeLinear);
}

}  // namespace

void FillGrabPassTexture(ShaderLab::Pass& pass) {
  RenderManager* manager = GetRenderManagerPtr();
  Camera* camera = manager != nullptr ? manager->GetActiveCamera() : nullptr;
  if (camera == nullptr) return;
  int width, height;
  // With a render texture active the grab is as large as that whole texture, even if the camera's
  // viewport covers only part of it.
  if (RenderTexture* active = RenderTexture::GetActive()) {
    width = active->GetWidth();
    height = active->GetHeight();
  } else {
    const Rectf r = camera->GetScreenViewportRect();
    width = static_cast<int>(r.width + 0.5f);
    height = static_cast<int>(r.height + 0.5f);
  }
  const int format = camera->GetHDR() && camera->IsHDRActive() ? kDefaultHDRFormat : kDefaultFormat;
  const int name = pass.GetGrabTextureName();
  if (name == -1) {
    // An unnamed grab is redone for each pass that asks, so it shows everything drawn up to then.
    // The old texture goes back first, which lets the pool reuse it.
    if (gUnnamedGrab != nullptr) GetRenderBufferManager().ReleaseTempBuffer(gUnnamedGrab);
    gUnnamedGrab = TakeTexture(width, height, format);
    static const ShaderLab::PropertyName grabTexture("_GrabTexture");
    if (gUnnamedGrab != nullptr) Fill(*gUnnamedGrab, grabTexture, *camera);
    return;
  }
  for (const auto& [grabbed, texture] : gNamedGrabs)
    if (grabbed == name) return;  // grabbed once per camera render
  RenderTexture* texture = TakeTexture(width, height, format);
  // Recorded even when null, so a failed name is not tried again during this render.
  gNamedGrabs.emplace_back(name, texture);
  if (texture != nullptr) Fill(*texture, ShaderLab::PropertyName(name), *camera);
}

void ReleaseGrabTextures() {
  RenderBufferManager& buffers = GetRenderBufferManager();
  if (gUnnamedGrab != nullptr) buffers.ReleaseTempBuffer(gUnnamedGrab);
  for (const auto& [name, texture] : gNamedGrabs)
    if (texture != nullptr) buffers.ReleaseTempBuffer(texture);
  // Clearing the pointers keeps a second call from returning the same textures twice, and lets
  // each name be grabbed again in the next render.
  ForgetGrabTextures();
}

void ForgetGrabTextures() {
  gUnnamedGrab = nullptr;
  gNamedGrabs.clear();
}
