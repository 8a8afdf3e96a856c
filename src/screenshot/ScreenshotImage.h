// The pixel record a screen capture fills and the screenshot writer encodes: format, width,
// height, row bytes and tightly packed pixels, rows stored bottom row first as the graphics
// device reads them back. Encoded as PNG through libpng, top row first.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "baseclasses/BaseTypes.h"

class ScreenshotImage {
 public:
  // Texture format numbers of the engine.
  enum Format { kFormatRGB24 = 3, kFormatRGBA32 = 4 };

  ScreenshotImage() = default;
  ~ScreenshotImage() { Free(); }
  ScreenshotImage(const ScreenshotImage&) = delete;
  ScreenshotImage& operator=(const ScreenshotImage&) = delete;

  // Bytes per pixel of a format, 0 for formats the record does not hold.
  static int GetBytesPerPixel(int format);
  // The pixel bytes of an image: false when a dimension is not positive, the format unknown, a
  // row does not fit an int or the total does not fit a size_t.
  static bool ComputeDataSize(int width, int height, int format, size_t* bytes);

  // Allocates the pixels (contents undefined) through an allocation that may fail, so that an
  // image too large for the memory left is an error the caller reports, not a crash. False,
  // with the image empty, when the size is invalid or the memory is not there.
  bool Create(int width, int height, int format);
  void Free();

  // Converts the pixels in place to another format of the same size (RGBA32 to RGB24 drops
  // alpha); the buffer is kept. False for a conversion the record does not do.
  bool ReformatInPlace(int format);

  bool IsEmpty() const { return m_Pixels == nullptr; }
  int GetFormat() const { return m_Format; }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  int GetRowBytes() const { return m_RowBytes; }
  UInt8* GetPixels() { return m_Pixels; }
  const UInt8* GetPixels() const { return m_Pixels; }
  UInt8* GetRow(int row) { return m_Pixels + static_cast<size_t>(row) * m_RowBytes; }
  const UInt8* GetRow(int row) const { return m_Pixels + static_cast<size_t>(row) * m_RowBytes; }

 private:
  int m_Format = 0;
  int m_Width = 0;
  int m_Height = 0;
  int m_RowBytes = 0;
  UInt8* m_Pixels = nullptr;
};

// PNG (8 bits per channel; RGB for RGB24, RGBA for RGBA32) of the image into out. False when the
// image is empty or libpng reports an error.
bool EncodeImageToPNG(const ScreenshotImage& image, std::vector<UInt8>* out);
// Encodes and writes the file, replacing it once complete (written under a temporary name first);
// false when either step fails.
bool WriteImageToPNGFile(const ScreenshotImage& image, const std::string& path);
