// RenderTexture: a texture the renderer draws into. It holds a serializable description (size,
// colour and depth formats, cube, mip and sRGB flags, sampling settings) and, once created,
// the device's colour and depth surfaces, made lazily on first use. Every awoken render texture
// is in one process-wide list so that all surfaces can be dropped at once.
#pragma once

#include "containers/LinkedList.h"
#include "gfx/GfxDeviceTypes.h"
#include "textures/Texture.h"

class RenderTexture : public Texture {
  DECLARE_OBJECT_CLASS(RenderTexture, Texture, 84)
 public:
  // RenderTextureFormat values stored in files and passed by scripts.
  enum {
    kFormatARGB32 = 0,
    kFormatDepth = 1,
    kFormatARGBHalf = 2,
    kFormatShadowMap = 3,
    kFormatRGB565 = 4,
    kFormatARGB4444 = 5,
    kFormatARGB1555 = 6,
    kFormatDefault = 7,
    kFormatDefaultHDR = 9,
  };

  RenderTexture(MemoryLabel label, ObjectCreationMode mode);
  ~RenderTexture() override;

  void AwakeFromLoad(int mode) override;
  int GetRuntimeMemorySize() const override;

  int GetDimension() const override { return m_IsCubemap ? kTexDimCUBE : kTexDim2D; }
  bool ExtractImage(ImageView*, int = 0) const override { return false; }
  int GetDataWidth() const override { return m_Width; }
  int GetDataHeight() const override { return m_Height; }
  bool HasMipMap() const override { return m_MipMap; }
  void ApplySettings() override;
  void ReloadToDevice() override {}

  // Makes the surfaces: false, with an error, when the description cannot be created.
  bool Create();
  void Release();
  bool IsCreated() const { return m_ColorSurface.IsValid() || m_DepthSurface.IsValid(); }
  // Binds the render texture (creating it first) or, for null, the back buffer. flags bit 0
  // keeps the viewport. False when the binding did not change.
  static bool SetActive(RenderTexture* texture, int face = -1, int flags = 0);
  static bool SetActiveTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                               RenderTexture* texture, int width, int height, int face, int flags);
  static RenderTexture* GetActive();
  // Releases every render texture's surfaces; their descriptions stay.
  static void ReleaseAll();
  static bool IsEnabled();
  // Copies a rectangle of the current target into the colour surface.
  void GrabPixels(int x, int y, int width, int height);
  bool IsPowerOfTwo() const;

  // Each refused, with an error, while the surfaces exist.
  void SetWidth(int width);
  void SetHeight(int height);
  void SetColorFormat(int format);
  void SetDepthFormat(int format);
  void SetIsCubemap(bool cube);
  void SetSRGBReadWrite(bool sRGB);
  void SetMipMap(bool mipMap) { m_MipMap = mipMap; }

  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  int GetColorFormat() const { return m_ColorFormat; }
  int GetDepthFormat() const { return m_DepthFormat; }
  bool IsCubemap() const { return m_IsCubemap; }
  bool GetSRGBReadWrite() const { return m_SRGB; }
  bool IsDepthSampled() const { return m_DepthIsSampled; }
  int GetDepthTextureID() const { return m_DepthTextureID; }
  RenderSurfaceHandle GetColorSurface() const { return m_ColorSurface; }
  RenderSurfaceHandle GetDepthSurface() const { return m_DepthSurface; }
  bool IsScriptOwned() const { return m_ScriptOwned; }
  void SetScriptOwned(bool owned) { m_ScriptOwned = owned; }

  void SetTexelSizeYSign(bool positive);
  void MarkContentsUndefined();
  static void SetSRGBWriteForTarget(RenderTexture* texture);
  void RefreshTexelSize();
  // The estimate renderTextureBytes is kept with, plus the object.
  int GetMemoryFootprint() const;

  // The device's default formats for 7 and 9; other formats unchanged.
  static int ResolveFormat(int format);

  // What the back buffer's viewport is set to when no target is bound: the render loops' window
  // rectangle in device coordinates. Until they install theirs, the viewport is left alone.
  using WindowRectFunc = bool (*)(int rect[4]);
  static void SetWindowRectFunc(WindowRectFunc func);

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    transfer.Transfer(m_IsCubemap, "m_IsCubemap");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_SRGB, "m_SRGB");
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
  }

 private:
  int m_Width = 256;
  int m_Height = 256;
  int m_ColorFormat = 0;
  int m_DepthFormat = 2;
  bool m_IsCubemap = false;
  bool m_MipMap = false;
  bool m_SRGB = false;
  int m_DepthTextureID;
  RenderSurfaceHandle m_ColorSurface;
  RenderSurfaceHandle m_DepthSurface;
  ListNode<RenderTexture> m_ListNode;
  bool m_DepthIsSampled = false;
  bool m_ScriptOwned = false;
};

// Bytes the surfaces of such a render texture take.
int ComputeRenderTextureMemory(int width, int height, int colorFormat, int depthFormat, bool cube,
                               bool mipMap);
