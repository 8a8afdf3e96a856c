// Texture2D: a texture whose pixels the engine keeps in main memory (one format, optionally
// with mip chains, several images of one size for cubemaps), uploaded to the device and freed
// afterwards unless readable. Non-power-of-two images are uploaded scaled to power-of-two size
// and, padded, to a second device texture. Scripts read and write pixels and Apply changes.
#pragma once

#include <cstdint>

#include "geometry/TextureAtlas.h"
#include "gfx/GfxDeviceTypes.h"
#include "image/TextureFormat.h"
#include "textures/Texture.h"

struct ColorRGBA32;
struct ColorRGBAf;

class Texture2D : public Texture, public AtlasTexture {
  DECLARE_OBJECT_CLASS(Texture2D, Texture, 28)
 public:
  // The largest side InitTexture accepts.
  static constexpr int kMaxSide = 10000;
  enum InitFlags { kInitMipMap = 1, kInitKeepPrevious = 4 };

  Texture2D(MemoryLabel label, ObjectCreationMode mode);
  ~Texture2D() override;

  void AwakeFromLoad(int mode) override;
  void AwakeFromLoadThreaded(int mode) override;
  void Reset() override;
  int GetRuntimeMemorySize() const override;
  const char* GetName() const override { return NamedObject::GetName(); }

  // Texture slots.
  int GetDimension() const override { return m_TextureDimension; }
  bool ExtractImage(ImageView* destination, int imageIndex = 0) const override;
  int GetUnscaledTextureID() const override;
  int GetDataWidth() const override { return m_Width; }
  int GetDataHeight() const override { return m_Height; }
  int GetGLWidth() const override { return m_GLWidth; }
  int GetGLHeight() const override { return m_GLHeight; }
  void GetTexEnvValues(ShaderLab::TexEnvTextureValues& out) const override {
    out.textureID = static_cast<unsigned>(m_TextureID);
    out.dimension = GetDimension();  // the cube map and the 3D texture answer their own
    out.uvScaleX = m_UVScaleX;
    out.uvScaleY = m_UVScaleY;
    out.mipBias = m_TextureSettings.m_MipBias;
    out.texelSizeX = m_TexelSizeX;
    out.texelSizeY = m_TexelSizeY;
    out.deviceWidth = m_GLWidth;
    out.deviceHeight = m_GLHeight;
  }
  bool HasMipMap() const override { return m_MipMap; }
  void ApplySettings() override;
  void ReloadToDevice() override;

  // Own slots.
  virtual void UploadTexture(bool recreate);
  // New, uninitialised pixel memory: false (with an error) for a bad size or format, or when
  // the memory cannot be had. flags: kInitMipMap, kInitKeepPrevious.
  bool InitTexture(int width, int height, int format, int flags = 0, int imageCount = 1) override;
  virtual void UpdateImageData();
  virtual void UpdateImageDataDontTouchMipmaps();

  // The script Apply.
  void Apply(bool updateMipmaps, bool makeNoLongerReadable);
  // A view on one level of one image; false without data or for compressed formats.
  bool GetImageReference(ImageView* image, int imageIndex = 0, int mipLevel = 0) const;
  // Pixel access (rows bottom-up); see the script pixel API.
  bool GetPixels32(int mipLevel, ColorRGBA32* colors) const;
  bool GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBAf* colors,
                 int imageIndex = 0) const;
  void SetPixels(int x, int y, int width, int height, const ColorRGBAf* colors, int colorCount,
                 int mipLevel = 0, int imageIndex = 0);
  void SetPixel(int imageIndex, int x, int y, const ColorRGBAf& color);
  bool Resize(int width, int height, int format, bool mipmap);
  void RebuildMipMap() override;
  int CountDataMipmaps() const;  // levels of the stored chain (1 without mip maps)

  int GetTextureFormat() const override { return m_TextureFormat; }
  int GetImageCount() const { return m_ImageCount; }
  int GetCompleteImageSize() const { return m_CompleteImageSize; }
  uint8_t* GetRawImageData() override { return m_ImageData; }
  const uint8_t* GetRawImageData() const { return m_ImageData; }
  bool IsReadable() const { return m_IsReadable; }
  void SetIsReadable(bool readable) override { m_IsReadable = readable; }
  void SetIsUnreloadable(bool unreloadable) override { m_NoReload = unreloadable; }
  bool IsUploaded() const { return m_Uploaded; }
  bool IsUnscaledUploaded() const { return m_UnscaledUploaded; }
  bool IsPowerOfTwo() const { return m_PowerOfTwo; }

  // The atlas packer's view of the texture.
  int CountMipmaps() const override { return CountDataMipmaps(); }
  bool ExtractImage(int width, int height, uint8_t* rgba32) override;

  // Uploads the textures the loading thread queued; main thread.
  static void UploadPendingTextures();

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 protected:
  // Copies image imageIndex into the destination, scaled (or, padding, unscaled with its last
  // column and row repeated).
  bool ExtractImageInternal(const ImageView& destination, bool scale, int imageIndex) const;
  void DestroyTexture();  // the data and both device textures
  void DeleteDeviceTextures();
  bool AllocateImageData(int64_t bytes);
  void FreeImageData();
  void UpdateDerivedSizes();  // GL size, power-of-two flag and texel size
  // The error of a pixel operation that found no data.
  void ReportNoData() const;
  // Checks what a read gave before its image data is read: false when the stored size does
  // not fit the size, format and mip flag (or these are out of range).
  virtual bool IsStoredDataSizeConsistent(int64_t byteCount) const;

  uint8_t* m_ImageData = nullptr;
  int m_Width = 0;
  int m_Height = 0;
  int m_TextureFormat = kTexFormatARGB32;
  int m_CompleteImageSize = 0;
  int m_UnscaledTextureID;
  int m_ImageCount = 0;
  int m_TextureDimension = 2;
  int m_GLWidth = 0;
  int m_GLHeight = 0;
  bool m_MipMap = false;
  bool m_PowerOfTwo = true;
  bool m_Uploaded = false;
  bool m_UnscaledUploaded = false;
  bool m_IsReadable = true;
  bool m_ReadAllowed = true;
  bool m_NoReload = false;
};

template <class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Width, "m_Width", kNotEditableMask);
  transfer.Transfer(m_Height, "m_Height", kNotEditableMask);
  transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize", kNotEditableMask);
  transfer.Transfer(m_TextureFormat, "m_TextureFormat", kHideInEditorMask);
  transfer.Transfer(m_MipMap, "m_MipMap", kNotEditableMask);
  transfer.Transfer(m_IsReadable, "m_IsReadable");
  transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", kNotEditableMask);
  transfer.Align();
  transfer.Transfer(m_ImageCount, "m_ImageCount", kNotEditableMask);
  transfer.Transfer(m_TextureDimension, "m_TextureDimension", kHideInEditorMask);
  transfer.Transfer(m_TextureSettings, "m_TextureSettings");
  transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
  transfer.Transfer(m_ColorSpace, "m_ColorSpace");

  SInt32 byteCount = 0;
  if (!transfer.IsReading())
    byteCount = m_ImageData != nullptr ? m_CompleteImageSize * m_ImageCount : 0;
  transfer.TransferTypeless(&byteCount, "image data", kHideInEditorMask);
  if (transfer.IsReading()) {
    // A Texture2D is two-dimensional: a stored dimension of 1 (older files) or of anything
    // else (a damaged file) would reach materials and the device as a kind of texture that does
    // not exist.
    m_TextureDimension = kTexDim2D;
    DestroyTexture();
    // A stored size that does not fit the stored dimensions would let uploads and pixel reads
    // run past the buffer: the data is skipped and the texture has none.
    if (byteCount > 0 && IsStoredDataSizeConsistent(byteCount) && AllocateImageData(byteCount)) {
      transfer.TransferTypelessData(byteCount, m_ImageData);
    } else {
      transfer.TransferTypelessData(byteCount, nullptr);
      m_CompleteImageSize = 0;
    }
    UpdateDerivedSizes();
  } else {
    transfer.TransferTypelessData(byteCount, m_ImageData);
  }
}
