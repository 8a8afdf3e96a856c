// ImageFilters: one camera's full-screen post-processing chain. Script behaviours with an
// OnRenderImage function become filters; the camera then renders into a temporary texture and
// the filters run one after another (after the opaque queue or at the end of the camera), each
// reading the previous result and writing the next, the last one the real target. The blits
// the filters and scripts draw with (a full-screen quad with a material) live here too.
#pragma once

#include <vector>

class Object;
class RenderTexture;
class Texture;
struct Vector2f;
namespace Korva {
class Material;
}

struct ImageFilter {
  // Calls the behaviour's filter function with the source and destination (null = back buffer).
  using Invoker = void (*)(Object* behaviour, RenderTexture* source, RenderTexture* destination);
  Object* behaviour = nullptr;  // a component of the camera's scene object
  Invoker invoker = nullptr;
  bool transformsToLDR = false;
  bool afterOpaque = false;
};

class ImageFilters {
 public:
  ImageFilters() = default;
  ~ImageFilters();
  ImageFilters(const ImageFilters&) = delete;
  ImageFilters& operator=(const ImageFilters&) = delete;

  // Into the opaque or final list, after the last filter whose component index is not greater.
  void AddImageFilter(const ImageFilter& filter);
  void RemoveImageFilter(Object* behaviour, ImageFilter::Invoker invoker);
  bool HasImageFilters() const { return !m_OpaqueFilters.empty() || !m_FinalFilters.empty(); }
  bool HasOpaqueFilters() const { return !m_OpaqueFilters.empty(); }
  const std::vector<ImageFilter>& GetOpaqueFilters() const { return m_OpaqueFilters; }
  const std::vector<ImageFilter>& GetFinalFilters() const { return m_FinalFilters; }

  RenderTexture* GetFirstTarget() const { return m_FirstTarget; }
  RenderTexture* GetSecondTarget() const { return m_SecondTarget; }
  RenderTexture* GetFinalTarget() const { return m_FinalTarget; }
  // The texture the chain of this stage starts from.
  RenderTexture* GetTargetTexture(bool opaquePath, bool filtersActive) const;

  // Before the camera renders: takes the first (with depth) and second temporaries.
  void Prepare(bool force, bool hdr);
  // Runs the after-opaque (afterOpaque set) or final chain into destination.
  void Render(RenderTexture* destination, bool opaquePath, bool afterOpaque, bool filtersActive,
              bool hdr);

 private:
  RenderTexture* GetTemporaryTarget(bool withDepth, bool hdr, bool linear);
  void ReleaseTemporary(RenderTexture* texture);

  std::vector<ImageFilter> m_OpaqueFilters;
  std::vector<ImageFilter> m_FinalFilters;
  RenderTexture* m_FirstTarget = nullptr;
  RenderTexture* m_SecondTarget = nullptr;
  RenderTexture* m_FinalTarget = nullptr;
};

// The device can draw image filters at all (render textures of any size); logs the error once
// per run when it cannot.
bool CanUseImageFilters();

// Binds a blit's destination: inside a filter call the published chain destination keeps the
// camera's depth surface; otherwise the texture (null = back buffer) is made active.
void SetBlitDestination(RenderTexture* destination);
// Draws a full-screen quad with the material's pass (-1 = every pass) reading source as
// "_MainTex"; with setTarget the destination is bound first. A pass outside the material logs
// "Invalid pass number for Graphics.Blit" and draws nothing.
void BlitMaterial(Texture* source, RenderTexture* destination, Korva::Material* material, int pass,
                  bool setTarget);
// Copies source to destination with the built-in copy material.
void BlitCopy(Texture* source, RenderTexture* destination);
// One quad per pass whose texture unit t reads source at the tap offset t (in texels).
void BlitMultiTap(Texture* source, RenderTexture* destination, Korva::Material* material,
                  const Vector2f* offsets, int offsetCount);
// The built-in copy material ("Internal-BlitCopy.shader"), made on first use; null without it.
Korva::Material* GetBlitCopyMaterial();
