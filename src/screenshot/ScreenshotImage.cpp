#include "screenshot/ScreenshotImage.h"

#include <climits>
#include <cstdint>
#include <cstdio>

#include "core/MemoryManager.h"
#include "files/FileUtilities.h"
#include "image/Image.h"
#include "image/ImageCodecs.h"

int ScreenshotImage::GetBytesPerPixel(int format) {
  switch (format) {
    case kFormatRGB24:
      return 3;
    case kFormatRGBA32:
      return 4;
    default:
      return 0;
  }
}

bool ScreenshotImage::ComputeDataSize(int width, int height, int format, size_t* bytes) {
  const int pixelBytes = GetBytesPerPixel(format);
  if (pixelBytes == 0 || width <= 0 || height <= 0) return false;
  if (width > INT_MAX / pixelBytes) return false;
  const size_t rowBytes = static_cast<size_t>(width) * pixelBytes;
  if (static_cast<size_t>(height) > SIZE_MAX / rowBytes) return false;
  *bytes = rowBytes * static_cast<size_t>(height);
  return true;
}

bool ScreenshotImage::Create(int width, int height, int format) {
  Free();
  size_t bytes = 0;
  if (!ComputeDataSize(width, height, format, &bytes)) return false;
  void* pixels =
      MallocAlignedWithLabel(bytes, 16, kMemTexture, kAllocateOptionMayFail, __FILE__, __LINE__);
  if (pixels == nullptr) return false;
  m_Pixels = static_cast<UInt8*>(pixels);
  m_Format = format;
  m_Width = width;
  m_Height = height;
  m_RowBytes = width * GetBytesPerPixel(format);
  return true;
}

void ScreenshotImage::Free() {
  FreeWithLabel(m_Pixels, kMemTexture);
  m_Pixels = nullptr;
  m_Format = m_Width = m_Height = m_RowBytes = 0;
}

bool ScreenshotImage::ReformatInPlace(int format) {
  if (IsEmpty()) return false;
  if (format == m_Format) return true;
  if (m_Format != kFormatRGBA32 || format != kFormatRGB24) return false;
  // Rows are packed, so the whole buffer is one run of pixels; every destination byte lies at or
  // before the source bytes still to be read, which makes a forward pass safe.
  const size_t count = static_cast<size_t>(m_Width) * m_Height;
  const UInt8* source = m_Pixels;
  UInt8* destination = m_Pixels;
  for (size_t i = 0; i < count; ++i, source += 4, destination += 3) {
    destination[0] = source[0];
    destination[1] = source[1];
    destination[2] = source[2];
  }
  m_Format = format;
  m_RowBytes = m_Width * 3;
  return true;
}

bool EncodeImageToPNG(const ScreenshotImage& image, std::vector<UInt8>* out) {
  out->clear();
  if (image.IsEmpty() || ScreenshotImage::GetBytesPerPixel(image.GetFormat()) == 0) return false;
  // The record's pixels are an image view of the same format and row order.
  const ImageView view(image.GetWidth(), image.GetHeight(), image.GetRowBytes(), image.GetFormat(),
                       const_cast<UInt8*>(image.GetPixels()));
  return EncodeImageToPNG(view, out);
}

bool WriteImageToPNGFile(const ScreenshotImage& image, const std::string& path) {
  std::vector<UInt8> buffer;
  if (!EncodeImageToPNG(image, &buffer)) return false;
  if (buffer.size() > static_cast<size_t>(INT_MAX)) return false;
  // Written under a temporary name and renamed when complete: a reader that finds the file at
  // path finds a whole image, never one the writer thread is still filling.
  const std::string partial = path + ".partial";
  if (!WriteBytesToFile(buffer.data(), static_cast<int>(buffer.size()), partial)) return false;
  if (std::rename(partial.c_str(), path.c_str()) == 0) return true;
  std::remove(partial.c_str());
  return false;
}
