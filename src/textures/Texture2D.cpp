/*
 * Holds a 2D texture's pixels in one block, m_ImageCount images of m_CompleteImageSize bytes, each
 * with its mip levels, and uploads them to the device. InitTexture allocates the block, the pixel
 * methods read and write it, and Apply and the load hooks end in UploadTexture. Sides that are not
 * powers of two give two device textures, one scaled and one padded. A texture that is not
 * readable loses its pixels after the upload, so a device reload reads its file again. Textures
 * loaded on another thread wait in a mutex-guarded list for UploadPendingTextures.
 */
#include "textures/Texture2D.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/Logging.h"
#include "core/MemoryManager.h"
#include "core/Mutex.h"
#include "gfx/GfxDevice.h"
#include "image/Image.h"
#include "image/ImagePixels.h"
#include "math/ColorRGBA.h"
#include "serialize/PersistentManager.h"

IMPLEMENT_OBJECT_CLASS(Texture2D, false)

namespace {

// Sizes come from stored data: the test runs on the bits, so no value can overflow it.
bool IsPowerOfTwoSize(int v) {
  // A power of two shares no bit with the number below it: 256 & 255 is 0, while 300 & 299 is 296.
  // Zero passes as well, so callers must deal with empty sizes themselves.
  const unsigned bits = static_cast<unsigned>(v);
  return (bits & (bits - 1u)) == 0;
}

int NextPowerOfTwoSize(int v) {
  // Rounds up, so 300 gives 512 and 256 stays 256. The bound of 1 << 30 stops the shift before it
  // would overflow an int.
  int p = 1;
  while (p < v && p < (1 << 30)) p <<= 1;
  return v <= 0 ? 0 : p;
}

// The exponent of the next power of two at or above v.
int CeilLog2(int v) {
  // 256 gives 8 and 300 gives 9; 1 and anything below it give 0.
  int e = 0;
  while ((1 << e) < v && e < 30) ++e;
  return e;
}

Mutex& PendingMutex() {
  // Built on first use, like the list below, so both exist however early the first texture is
  // queued or destroyed.
  static Mutex mutex;
  return mutex;
}
std::vector<Texture2D*>& PendingTextures() {
  static std::vector<Texture2D*> list;
  return list;
}

// Above this many queued bytes UploadPendingTextures keeps the mutex locked while it uploads.
constexpr SInt64 kPendingUploadLockBytes = 524288;

std::string Format(const char* pattern, const char* name) {
  char text[512];
  // The pattern must hold exactly one %s. A name too long for the buffer is cut off, and the text
  // still ends in a null.
  std::snprintf(text, sizeof(text), pattern, name);
  return text;
}

}  // namespace

Texture2D::Texture2D(MemoryLabel label, ObjectCreationMode mode)
    : Texture(label, mode), m_UnscaledTextureID(GfxDevice::NextUniqueID()) {}

Texture2D::~Texture2D() {
  {
    // A texture still queued must leave the list before its memory goes, or the next
    // UploadPendingTextures would call into a destroyed object.
    MutexLock lock(PendingMutex());
    auto& pending = PendingTextures();
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
  }
  DestroyTexture();
  if (IsGfxDevice()) GetGfxDevice().ReleaseTextureID(m_UnscaledTextureID);
}

void Texture2D::Reset() {
  Super::Reset();
  m_TextureSettings.Reset();
}

int Texture2D::GetRuntimeMemorySize() const { return static_cast<int>(sizeof(Texture2D)); }

int Texture2D::GetUnscaledTextureID() const {
  // With sides that are powers of two the main texture already has the original size, so its ID
  // serves for both.
  return m_UnscaledUploaded ? m_UnscaledTextureID : m_TextureID;
}

int Texture2D::CountDataMipmaps() const {
  // Counts the levels of the stored pixels, not of the device texture. The two can differ: a
  // longest side of 300 has 9 levels, but the device side of 512 has 10.
  return m_MipMap ? CalculateMipMapCount(m_Width, m_Height, 1) : 1;
}

bool Texture2D::AllocateImageData(int64_t bytes) {
  // Uncompressed data gets one pixel of spare bytes at its end, which m_CompleteImageSize does not
  // include. The size is taken from m_TextureFormat, so the format must be set before this call.
  const int64_t slack =
      IsAnyCompressedTextureFormat(m_TextureFormat) ? 0 : GetBytesPerPixel(m_TextureFormat);
  m_ImageData = static_cast<uint8_t*>(
      MallocAlignedWithLabel(static_cast<size_t>(bytes + slack), 32, GetMemoryLabel(),
                             kAllocateOptionMayFail, __FILE__, __LINE__));
  // The allocation is allowed to fail and return null. Null for a request of zero bytes does not
  // count as a failure.
  if (m_ImageData == nullptr && bytes + slack > 0) {
    LogError("Could not allocate " + std::to_string(bytes + slack) + " bytes of texture memory",
             GetInstanceID());
    return false;
  }
  return true;
}

void Texture2D::FreeImageData() {
  FreeWithLabel(m_ImageData, GetMemoryLabel());
  // A null pointer is how the other methods recognise that there are no pixels to use.
  m_ImageData = nullptr;
}

void Texture2D::DeleteDeviceTextures() {
  if (IsGfxDevice()) {
    // The IDs stay reserved until the destructor, so a later upload defines the textures again
    // under the same numbers and holders of an ID need not be told.
    if (m_Uploaded) GetGfxDevice().DeleteTexture(m_TextureID);
    if (m_UnscaledUploaded) GetGfxDevice().DeleteTexture(m_UnscaledTextureID);
  }
  m_Uploaded = false;
  m_UnscaledUploaded = false;
}

void Texture2D::DestroyTexture() {
  FreeImageData();
  DeleteDeviceTextures();
}

void Texture2D::UpdateDerivedSizes() {
  // Must run whenever the size changes, since UploadTexture chooses its path and its buffer sizes
  // from these fields. A 300 by 200 texture gets device sides of 512 and 256 and a texel size of
  // 1/512 by 1/256. An empty side keeps a texel size of 1 instead of dividing by zero.
  m_PowerOfTwo = IsPowerOfTwoSize(m_Width) && IsPowerOfTwoSize(m_Height);
  m_GLWidth = NextPowerOfTwoSize(m_Width);
  m_GLHeight = NextPowerOfTwoSize(m_Height);
  SetTexelSize(m_GLWidth > 0 ? 1.0f / m_GLWidth : 1.0f, m_GLHeight > 0 ? 1.0f / m_GLHeight : 1.0f);
}

bool Texture2D::IsStoredDataSizeConsistent(int64_t byteCount) const {
  // As unsigned, a negative side becomes huge and fails the same comparison. These limits are
  // tested first, so the size computations below run on sane values alone.
  bool ok = static_cast<unsigned>(m_Width) <= kMaxSide &&
            static_cast<unsigned>(m_Height) <= kMaxSide && IsValidTextureFormat(m_TextureFormat) &&
            m_ImageCount >= 1;
  if (ok) {
    const int64_t image = m_MipMap ? ComputeMipmapSize(m_Width, m_Height, m_TextureFormat)
                                   : ComputeImageSize(m_Width, m_Height, m_TextureFormat);
    // Both the size of one image and the total must match. At 64 by 64 with 4 bytes per pixel and
    // no mip maps, one image is 16384 bytes, so two images need a byteCount of 32768.
    ok = image == m_CompleteImageSize && image * m_ImageCount == byteCount;
  }
  if (!ok)
    LogError("Texture '" + std::string(GetName()) + "' has " + std::to_string(byteCount) +
                 " bytes of image data that do not match its size, format and mip maps; the "
                 "data is not used",
             GetInstanceID());
  return ok;
}

// Refusals before the old pixels are freed leave the texture untouched. A failed allocation comes
// later: the old pixels are gone by then, and the size fields still describe them. On success the
// new pixels are not filled in here, and nothing is uploaded.
bool Texture2D::InitTexture(int width, int height, int format, int flags, int imageCount) {
  if (static_cast<unsigned>(width) > kMaxSide || height < 0 || height > kMaxSide) {
    LogError("Texture has out of range widht / height", GetInstanceID());
    return false;
  }
  if (!IsValidTextureFormat(format)) {
    LogError("TextureFormat is invalid!", GetInstanceID());
    return false;
  }
  const bool mipMap = (flags & kInitMipMap) != 0;
  const int64_t imageSize =
      mipMap ? ComputeMipmapSize(width, height, format) : ComputeImageSize(width, height, format);
  const int64_t slack = IsAnyCompressedTextureFormat(format) ? 0 : GetBytesPerPixel(format);
  // The sum is made in 64 bits and must fit an int together with the spare pixel, because sizes
  // are stored and passed to the device as int.
  const int64_t total = imageSize * std::max(imageCount, 0);
  if (imageCount < 0 || total + slack > 0x7FFFFFFF) return false;

  // Keeping the previous device textures lets an atlas be refilled in place; its old pixels
  // are released either way.
  if ((flags & kInitKeepPrevious) == 0)
    DestroyTexture();
  else
    FreeImageData();
  const int oldFormat = m_TextureFormat;
  // AllocateImageData reads the format to size its spare bytes, so it is set early and put back on
  // failure.
  m_TextureFormat = format;
  if (!AllocateImageData(total)) {
    m_TextureFormat = oldFormat;
    return false;
  }
  m_TextureDimension = kTexDim2D;
  m_Width = width;
  m_Height = height;
  m_CompleteImageSize = static_cast<int>(imageSize);
  m_MipMap = mipMap;
  m_ImageCount = imageCount;
  UpdateDerivedSizes();
  return true;
}

void Texture2D::ApplySettings() {
  Texture::ApplySettings();
  // The unscaled texture is a separate device object with its own sampling state, so each change
  // has to be applied to it too.
  if (m_UnscaledUploaded)
    m_TextureSettings.Apply(m_UnscaledTextureID, GetDimension(), HasMipMap(),
                            GetActiveTextureColorSpace());
}

void Texture2D::UploadTexture(bool recreate) {
  // Missing pixels are reported as an error, while an empty size is passed over silently. Without
  // a device the remaining steps still run, including the flags and the release of the pixels.
  if (m_ImageData == nullptr) {
    LogError("No Texture memory available to upload", GetInstanceID());
    return;
  }
  if (m_Width == 0 || m_Height == 0) return;
  if (m_TextureDimension == kTexDim1D) m_TextureDimension = kTexDim2D;
  // Counted from the device size, so it can exceed the number of stored levels.
  const int glMipCount = m_MipMap ? CalculateMipMapCount(m_GLWidth, m_GLHeight, 1) : 1;
  const bool compressed = IsAnyCompressedTextureFormat(m_TextureFormat);
  GfxDevice* device = GetGfxDevicePtr();

  if (m_PowerOfTwo) {
    SetTexelSize(1.0f / m_Width, 1.0f / m_Height);
    // The stored pixels already have the device's shape and go up directly, without a temporary
    // copy.
    if (device != nullptr)
      device->UploadTexture2D(m_TextureID, static_cast<TextureDimension>(m_TextureDimension),
                              m_ImageData, m_CompleteImageSize, m_Width, m_Height, m_TextureFormat,
                              glMipCount, GetMasterTextureLimit());
    m_Uploaded = true;
    Texture::ApplySettings();
  } else {
    // Scaled copy (RGBA32 for compressed sources) for the main texture, padded copy in the
    // texture's own format for the unscaled one; one image only (cubemaps are square powers of
    // two).
    const int scaledFormat = compressed ? static_cast<int>(kTexFormatRGBA32) : m_TextureFormat;
    // The offset of the level after the last one is the size of the whole chain. For 512 by 256 at
    // 4 bytes per pixel, level 0 takes 524288 bytes and level 1 takes 131072, so two levels need
    // 655360.
    const int64_t scaledBytes =
        ComputeMipLevelOffset(m_GLWidth, m_GLHeight, scaledFormat, glMipCount);
    const int64_t paddedBytes =
        ComputeMipLevelOffset(m_GLWidth, m_GLHeight, m_TextureFormat, glMipCount);
    std::vector<uint8_t> scaled(static_cast<size_t>(scaledBytes) + 16);
    std::vector<uint8_t> padded(static_cast<size_t>(paddedBytes) + 16, 0);
    const int dataMips = CountDataMipmaps();
    for (int level = 0; level < glMipCount; ++level) {
      const int gw = std::max(m_GLWidth >> level, 1), gh = std::max(m_GLHeight >> level, 1);
      ImageView scaledLevel(
          gw, gh, ComputeRowBytes(gw, scaledFormat), scaledFormat,
          scaled.data() + ComputeMipLevelOffset(m_GLWidth, m_GLHeight, scaledFormat, level));
      // Each device level is resampled from a stored level chosen by size, not from the device
      // level before it, so blur does not build up down the chain.
      ExtractImageInternal(scaledLevel, true, 0);
      // When the stored chain is shorter, its last level is used again. For 300 by 200, device
      // level 9 takes stored level 8, which is 1 by 1.
      const int source = std::min(level, dataMips - 1);
      const int sw = std::max(m_Width >> source, 1), sh = std::max(m_Height >> source, 1);
      uint8_t* from =
          m_ImageData + ComputeMipLevelOffset(m_Width, m_Height, m_TextureFormat, source);
      uint8_t* to =
          padded.data() + ComputeMipLevelOffset(m_GLWidth, m_GLHeight, m_TextureFormat, level);
      if (!compressed) {
        ImageView target(gw, gh, ComputeRowBytes(gw, m_TextureFormat), m_TextureFormat, to);
        BlitImageRect(
            target, 0, 0,
            ImageView(sw, sh, ComputeRowBytes(sw, m_TextureFormat), m_TextureFormat, from));
        // The blit fills sw by sh pixels, at level 0 for example 300 by 200 of 512 by 256. The
        // edges are padded so that filtering at the image's border does not mix in the zero fill.
        PadImageEdges(target, sw, sh);
      } else if ((m_TextureFormat >= kTexFormatDXT1 && m_TextureFormat <= kTexFormatDXT5) ||
                 (m_TextureFormat >= kTexFormatETC1_RGB && m_TextureFormat <= kTexFormatATC_RGBA)) {
        // Compressed data has no single pixels to blit, so whole blocks are copied and the format
        // is kept.
        CopyCompressedImageBlocks(m_TextureFormat, from, sw, sh, to, gw, gh, true);
      }
    }
    if (device != nullptr) {
      device->UploadTexture2D(m_TextureID, static_cast<TextureDimension>(m_TextureDimension),
                              scaled.data(), static_cast<int>(scaledBytes), m_GLWidth, m_GLHeight,
                              scaledFormat, glMipCount, GetMasterTextureLimit());
    }
    m_Uploaded = true;
    // The base version is named on purpose: the override would also touch the unscaled texture,
    // which is not uploaded until the next step and gets its settings after that.
    Texture::ApplySettings();
    if (device != nullptr) {
      device->UploadTexture2D(m_UnscaledTextureID,
                              static_cast<TextureDimension>(m_TextureDimension), padded.data(),
                              static_cast<int>(paddedBytes), m_GLWidth, m_GLHeight, m_TextureFormat,
                              glMipCount, GetMasterTextureLimit());
    }
    m_UnscaledUploaded = true;
    m_TextureSettings.Apply(m_UnscaledTextureID, GetDimension(), HasMipMap(),
                            GetActiveTextureColorSpace());
  }
  (void)recreate;  // the device defines the texture afresh on every upload
  // This has to follow every upload above, as they read from m_ImageData. Afterwards the pixel
  // methods fail, and ReloadToDevice has to go back to the file.
  if (!m_IsReadable) {
    FreeImageData();
    m_CompleteImageSize = 0;
  }
}

void Texture2D::UpdateImageData() {
  // The levels are rebuilt before the upload so that the device receives them together with the
  // changed pixels.
  RebuildMipMap();
  UpdateImageDataDontTouchMipmaps();
}

void Texture2D::UpdateImageDataDontTouchMipmaps() { UploadTexture(true); }

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
  // Set before the upload, because UploadTexture is what frees the pixels of an unreadable
  // texture. m_NoReload keeps ReloadToDevice away from it, since reading the file again would not
  // bring back changes made in memory.
  if (makeNoLongerReadable) {
    m_IsReadable = false;
    m_NoReload = true;
  }
  // Compressed levels cannot be rebuilt, so they are uploaded as stored, even when updateMipmaps
  // is set.
  if (!IsAnyCompressedTextureFormat(m_TextureFormat) && updateMipmaps)
    UpdateImageData();
  else
    UpdateImageDataDontTouchMipmaps();
}

void Texture2D::RebuildMipMap() {
  if (m_ImageData == nullptr || !m_MipMap) return;
  if (IsAnyCompressedTextureFormat(m_TextureFormat)) {
    LogError("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
    return;
  }
  // Every image has its own mip chain, and the chains lie m_CompleteImageSize bytes apart.
  for (int i = 0; i < m_ImageCount; ++i)
    CreateMipMap(m_ImageData + static_cast<size_t>(i) * m_CompleteImageSize, m_Width, m_Height, 1,
                 GetBytesPerPixel(m_TextureFormat), m_TextureFormat);
}

bool Texture2D::GetImageReference(ImageView* image, int imageIndex, int mipLevel) const {
  // The view points into the live pixels, so writes through it change the texture, and it must not
  // be used once they are freed. Compressed formats are refused because a pixel has no address of
  // its own. The caller must pass an existing image and level.
  if (m_ImageData == nullptr || IsAnyCompressedTextureFormat(m_TextureFormat)) return false;
  const int w = std::max(m_Width >> mipLevel, 1), h = std::max(m_Height >> mipLevel, 1);
  uint8_t* data = m_ImageData + static_cast<size_t>(imageIndex) * m_CompleteImageSize +
                  ComputeMipLevelOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
  *image = ImageView(w, h, ComputeRowBytes(w, m_TextureFormat), m_TextureFormat, data);
  return true;
}

bool Texture2D::ExtractImageInternal(const ImageView& destination, bool scale,
                                     int imageIndex) const {
  if (m_ImageData == nullptr) {
    LogError("Texture is not accessible.", GetInstanceID());
    return false;
  }
  const int mips = CountDataMipmaps();
  // Picks the stored level nearest the destination by counting halvings on each axis and taking
  // the larger count. From 1024 by 256 to 256 by 256 the axes give 2 and 0, so level 2, 256 by 64,
  // is used and stretched in height. Enlarging gives a negative count, which the clamp turns into
  // level 0.
  int level = std::max(CeilLog2(m_Width) - CeilLog2(destination.GetWidth()),
                       CeilLog2(m_Height) - CeilLog2(destination.GetHeight()));
  level = std::clamp(level, 0, mips - 1);
  const int w = std::max(m_Width >> level, 1), h = std::max(m_Height >> level, 1);
  uint8_t* data = m_ImageData + static_cast<size_t>(imageIndex) * m_CompleteImageSize +
                  ComputeMipLevelOffset(m_Width, m_Height, m_TextureFormat, level);
  // Declared outside the branch because source points into it until the blit is done.
  std::vector<uint8_t> decoded;
  ImageView source;
  if (!IsAnyCompressedTextureFormat(m_TextureFormat)) {
    source = ImageView(w, h, ComputeRowBytes(w, m_TextureFormat), m_TextureFormat, data);
  } else {
    decoded.resize(static_cast<size_t>(w) * h * 4);
    if (!DecompressNativeTextureFormat(m_TextureFormat, w, h, data, decoded.data())) return false;
    source = ImageView(w, h, w * 4, kTexFormatRGBA32, decoded.data());
  }
  if (scale) {
    destination.BlitImage(source, kImageBlitBilinearScale);
  } else {
    // Without scaling the pixels keep their size, and whatever part of a larger destination they
    // leave uncovered is given to the edge padding.
    destination.BlitImage(source, kImageBlitConvert);
    PadImageEdges(destination, std::min(w, destination.GetWidth()),
                  std::min(h, destination.GetHeight()));
  }
  return true;
}

bool Texture2D::ExtractImage(ImageView* destination, int imageIndex) const {
  return ExtractImageInternal(*destination, true, imageIndex);
}

bool Texture2D::ExtractImage(int width, int height, uint8_t* rgba32) {
  // Fills the caller's buffer from the first image; it must hold width * height * 4 bytes.
  return ExtractImageInternal(ImageView(width, height, width * 4, kTexFormatRGBA32, rgba32), true,
                              0);
}

void Texture2D::ReportNoData() const {
  // Called once a method has found no pixels, to tell a texture that gave them up from one that
  // never received any.
  if (!m_IsReadable)
    LogError(Format("Texture '%s' is not readable, the texture memory can not be accessed from "
                    "scripts. You can make the texture readable in the Texture Import Settings.",
                    GetName()),
             GetInstanceID());
  else
    LogError(Format("Texture '%s' has no data", GetName()), GetInstanceID());
}

bool Texture2D::GetPixels32(int mipLevel, ColorRGBA32* colors) const {
  if (mipLevel < 0 || mipLevel >= CountDataMipmaps()) {
    LogError("Invalid mip level", GetInstanceID());
    return false;
  }
  const bool compressed = IsAnyCompressedTextureFormat(m_TextureFormat);
  const int c = compressed ? GetDecompressBlockSize(m_TextureFormat) : 1;
  const int lw = std::max(m_Width >> mipLevel, 1), lh = std::max(m_Height >> mipLevel, 1);
  // A decoder writes whole blocks, so the output is at least one block wide and high. A 2 by 2
  // level with a block edge of 4 fills 16 colours, and the caller's array must have room for dw *
  // dh of them.
  const int dw = std::max(lw, c), dh = std::max(lh, c);
  if (!compressed) {
    ImageView level;
    if (!GetImageReference(&level, 0, mipLevel)) return false;
    ImageView(dw, dh, dw * 4, kTexFormatRGBA32, colors).BlitImage(level);
    return true;
  }
  if (m_ImageData == nullptr) return false;
  const uint8_t* data =
      m_ImageData + ComputeMipLevelOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
  uint8_t* out = reinterpret_cast<uint8_t*>(colors);
  // Raising a small level to the decoder's block edge can need more bytes than the level
  // stores; decode from a zero-padded copy rather than read past it.
  const int64_t needed = ComputeImageSize(dw, dh, m_TextureFormat);
  const int64_t stored = ComputeImageSize(lw, lh, m_TextureFormat);
  if (needed > stored) {
    std::vector<uint8_t> copy(static_cast<size_t>(needed), 0);
    std::memcpy(copy.data(), data, static_cast<size_t>(stored));
    return DecompressNativeTextureFormat(m_TextureFormat, dw, dh, copy.data(), out);
  }
  return DecompressNativeTextureFormat(m_TextureFormat, dw, dh, data, out);
}

bool Texture2D::GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBAf* colors,
                          int imageIndex) const {
  // An empty rectangle succeeds before any check, so it logs no error even on a texture without
  // pixels.
  if (width == 0 || height == 0) return true;
  if (m_ImageData == nullptr) {
    ReportNoData();
    return false;
  }
  if (mipLevel < 0 || mipLevel >= CountDataMipmaps()) {
    LogError("Invalid mip level", GetInstanceID());
    return false;
  }
  const int lw = std::max(m_Width >> mipLevel, 1), lh = std::max(m_Height >> mipLevel, 1);
  // imageIndex goes straight into the address, so the caller must pass an image that exists.
  const uint8_t* data = m_ImageData + static_cast<size_t>(imageIndex) * m_CompleteImageSize +
                        ComputeMipLevelOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
  return GetImagePixelBlock(data, lw, lh, m_TextureFormat, x, y, width, height, colors);
}

void Texture2D::SetPixels(int x, int y, int width, int height, const ColorRGBAf* colors,
                          int colorCount, int mipLevel, int imageIndex) {
  if (width == 0 || height == 0) return;
  if (m_ImageData == nullptr) {
    ReportNoData();
    return;
  }
  if (mipLevel < 0 || mipLevel >= CountDataMipmaps()) {
    LogError("Invalid mip level", GetInstanceID());
    return;
  }
  const int lw = std::max(m_Width >> mipLevel, 1), lh = std::max(m_Height >> mipLevel, 1);
  uint8_t* data = m_ImageData + static_cast<size_t>(imageIndex) * m_CompleteImageSize +
                  ComputeMipLevelOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
  // Changes the pixels in memory; the device shows them after Apply. After writing to a smaller
  // level, pass false for updateMipmaps, or the rebuild replaces what was written.
  SetImagePixelBlock(data, lw, lh, m_TextureFormat, x, y, width, height, colorCount, colors);
}

void Texture2D::SetPixel(int imageIndex, int x, int y, const ColorRGBAf& color) {
  if (m_ImageData == nullptr) {
    ReportNoData();
    return;
  }
  // The index is checked here because GetImageReference uses it for addressing without a test.
  if (imageIndex < 0 || imageIndex >= m_ImageCount) {
    LogError("SetPixel called on an undefined image (valid values are 0 - " +
                 std::to_string(m_ImageCount - 1),
             GetInstanceID());
    return;
  }
  ImageView image;
  if (!GetImageReference(&image, imageIndex, 0)) {
    if (IsAnyCompressedTextureFormat(m_TextureFormat))
      LogError("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8",
               GetInstanceID());
    else
      LogError("Unable to retrieve image reference", GetInstanceID());
    return;
  }
  // Writes to level 0. The wrap mode is passed along for coordinates that lie outside the image.
  SetImagePixel(image, x, y, GetWrapMode(), color);
}

bool Texture2D::Resize(int width, int height, int format, bool mipmap) {
  if (!m_IsReadable) {
    LogError("Texture is not readable.", GetInstanceID());
    return false;
  }
  if (IsAnyCompressedTextureFormat(format)) {
    LogError("Can't resize to a compressed texture format", GetInstanceID());
    return false;
  }
  // The old contents and device textures are dropped, not scaled, and a single image remains. The
  // caller fills in the pixels and uploads them. Only the new format must be uncompressed; the
  // current one may be compressed.
  return InitTexture(width, height, format, mipmap ? kInitMipMap : 0, 1);
}

void Texture2D::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  // In these two modes a texture without pixels is normal and must not reach the error in
  // UploadTexture.
  if ((mode == kAwakeInactive || mode == kAwakeCreatedAtRuntime) && m_ImageData == nullptr) return;
  // A texture loaded on another thread may already have been uploaded from the pending list, and a
  // second upload would be wasted.
  if ((mode & kAwakeDidLoadThreaded) != 0 && m_Uploaded) return;
  UploadTexture(false);
}

void Texture2D::AwakeFromLoadThreaded(int mode) {
  Super::AwakeFromLoadThreaded(mode);
  {
    // The upload is left to UploadPendingTextures; this thread just queues the texture. The scope
    // ends before the sleep, so the mutex is free during it.
    MutexLock lock(PendingMutex());
    PendingTextures().push_back(this);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Texture2D::UploadPendingTextures() {
  Mutex& mutex = PendingMutex();
  mutex.Lock();
  std::vector<Texture2D*> taken;
  // The swap empties the shared list in one step, so each entry is taken once and later arrivals
  // wait for the next call.
  taken.swap(PendingTextures());
  SInt64 bytes = 0;
  for (Texture2D* texture : taken) bytes += texture->m_CompleteImageSize;
  // Small batches let the loading thread queue more while they upload.
  const bool holdDuringUpload = bytes > kPendingUploadLockBytes;
  // One 256 by 256 texture at 4 bytes per pixel without mip maps counts 262144 bytes and releases
  // the lock here. One of 512 by 512 counts 1048576 and keeps it, so a thread that wants to queue
  // or destroy a texture waits until the uploads end.
  if (!holdDuringUpload) mutex.Unlock();
  for (Texture2D* texture : taken)
    if (texture->m_ImageData != nullptr) texture->UploadTexture(false);
  if (holdDuringUpload) mutex.Unlock();
}

void Texture2D::ReloadToDevice() {
  // Set by Apply when it gives up the pixels; the file does not hold what was uploaded.
  if (m_NoReload) return;
  // With pixels in memory the file is not needed. A readable texture without pixels just loses its
  // device textures, as there is nothing to upload.
  if (m_ImageData != nullptr || m_IsReadable) {
    DeleteDeviceTextures();
    if (m_ImageData != nullptr) UploadTexture(true);
    return;
  }
  // The pixels were released after the upload: read the object again from its file, keeping
  // the sampling settings it has now.
  const TextureSettings settings = m_TextureSettings;
  if (PersistentManager* manager = GetPersistentManagerPtr()) manager->ReloadFromDisk(this);
  // Reading the object replaces its settings with the stored ones, so the saved copy goes back
  // first and is then applied to the device.
  m_TextureSettings = settings;
  ApplySettings();
}
