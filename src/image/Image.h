// ImageView describes pixels in main memory (format, size, row bytes, data; row 0 the bottom
// row) without owning them; Image owns its buffer. Blits convert and scale between the
// convertible formats; the free functions build mip chains, pad edges and copy compressed blocks.
#pragma once

#include <cstddef>
#include <cstdint>

enum ImageBlitMode { kImageBlitConvert = 0, kImageBlitBilinearScale = 2 };

class ImageView {
 public:
  ImageView() = default;
  // The data is kept only for a positive size and a format of 1-8 or 37.
  ImageView(int width, int height, int rowBytes, int format, void* data);

  int GetFormat() const { return m_Format; }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  int GetRowBytes() const { return m_RowBytes; }
  uint8_t* GetImageData() const { return m_Data; }
  uint8_t* GetRowPtr(int row) const { return m_Data + static_cast<int64_t>(row) * m_RowBytes; }
  bool IsValid() const { return m_Data != nullptr; }

  // Copies the source into this view (both need data): mode 0 converts over the common area,
  // mode 2 scales to this view's size with bilinear filtering.
  void BlitImage(const ImageView& source, int mode = kImageBlitConvert) const;

 protected:
  int m_Format = 0;
  int m_Width = 0;
  int m_Height = 0;
  int m_RowBytes = 0;
  uint8_t* m_Data = nullptr;
};

// Whether a view of this size and format carries data.
bool CheckImageFormatValid(int width, int height, int format);

class Image : public ImageView {
 public:
  Image() = default;
  Image(int width, int height, int format);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // New size and format (tight rows); the buffer is kept when it is large enough (exact: the
  // same size), else replaced with undefined contents.
  void SetDimensions(int width, int height, int format, bool exact = false);
  // A new buffer of this size and format, filled from the source by a blit of the mode.
  void SetImage(const ImageView& source, int width, int height, int format, int mode);
  // SetImage from itself, only when the size or format differs.
  void ReformatImage(int width, int height, int format, int mode);

 private:
  size_t m_Capacity = 0;
};

// Copies the source into the destination with its lower-left texel at (x, y), clipped.
void BlitImageRect(const ImageView& destination, int x, int y, const ImageView& source);
// A view of a rectangle of the source, clamped and cut to what lies inside it.
ImageView GetSubImageView(const ImageView& source, int x, int y, int width, int height);
// Fills levels 1.. of a 2D mip chain stored after level 0, each the previous one scaled to half.
void CreateMipMap(uint8_t* data, int width, int height, int depth, int bytesPerPixel, int format);
// Repeats the last used column to the end of each used row, then the last used row upwards.
void PadImageEdges(const ImageView& view, int usedWidth, int usedHeight);
// Copies a 4x4-block image block row by block row into the first block rows and columns of a
// destination at least as large; zeroPad clears the rest.
void CopyCompressedImageBlocks(int format, const uint8_t* source, int sourceWidth, int sourceHeight,
                               uint8_t* destination, int destinationWidth, int destinationHeight,
                               bool zeroPad);
// Each 8-byte DXT1 block becomes a 16-byte block with opaque explicit alpha.
void ExpandDXT1Blocks(const uint8_t* source, int width, int height, uint8_t* destination,
                      int destinationWidth);
