/*
 * Holds the main-memory pixel work for images: views are turned into surfaces for the pixel
 * converter, which does the conversion and scaling, while Image adds a buffer it allocates, reuses
 * and frees. A view with an unusable size or format carries a null data pointer, and the
 * view-based functions test for that and quietly do nothing or return an empty view. The block
 * functions at the end work on raw pointers and leave all size checks to the caller.
 */
#include "image/Image.h"

#include <algorithm>
#include <cstring>

#include "core/MemoryManager.h"
#include "image/PixelConverter.h"
#include "image/TextureFormat.h"

namespace {

// SetDimensions allocates with this label, and both it and the destructor free with it; the two
// sides have to agree.
constexpr MemoryLabel kImageLabel = kMemTexture;

PixelSurface ToSurface(const ImageView& view) {
  return {view.GetFormat(), view.GetWidth(), view.GetHeight(), view.GetRowBytes(),
          view.GetImageData()};
}

bool IsViewFormat(int format) {
  return (format >= kTexFormatAlpha8 && format <= kTexFormatRGB24Alias) ||
         format == kTexFormatBGRA32;
}

}  // namespace

bool CheckImageFormatValid(int width, int height, int format) {
  return width > 0 && height > 0 && IsViewFormat(format);
}

ImageView::ImageView(int width, int height, int rowBytes, int format, void* data)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes) {
  // A rejected view still reports its size and format, so callers have to test IsValid and not the
  // width or height.
  if (CheckImageFormatValid(width, height, format)) m_Data = static_cast<uint8_t*>(data);
}

void ImageView::BlitImage(const ImageView& source, int mode) const {
  if (!IsValid() || !source.IsValid()) return;
  if (mode == kImageBlitBilinearScale)
    ScalePixelsBilinear(ToSurface(*this), ToSurface(source));
  else
    ConvertPixels(ToSurface(*this), ToSurface(source));
}

Image::Image(int width, int height, int format) { SetDimensions(width, height, format, true); }

// ImageView's destructor is not virtual, so an Image must not be deleted through an ImageView
// pointer.
Image::~Image() { FreeWithLabel(m_Data, kImageLabel); }

void Image::SetDimensions(int width, int height, int format, bool exact) {
  const int rowBytes = ComputeRowBytes(width, format);
  // Negative sizes count as zero, since a cast to size_t would turn them into huge values. An
  // image of 10 x 4 with tight rows of 4-byte pixels needs 40 * 4 + 4 = 164 bytes.
  const size_t needed =
      static_cast<size_t>(std::max(rowBytes, 0)) * static_cast<size_t>(std::max(height, 0)) +
      static_cast<size_t>(GetBytesPerPixel(format));
  m_Format = format;
  m_Width = width;
  m_Height = height;
  m_RowBytes = rowBytes;
  // A kept buffer still holds the old bytes, which are not rearranged for the new row length. Its
  // capacity is unchanged too, so a buffer of 164 can shrink to 84 and grow back without an
  // allocation.
  if (m_Data != nullptr && (exact ? m_Capacity == needed : m_Capacity >= needed)) return;
  FreeWithLabel(m_Data, kImageLabel);
  m_Data = nullptr;
  m_Capacity = 0;
  if (format == 0 || !CheckImageFormatValid(width, height, format)) return;
  const size_t bytes = static_cast<size_t>(rowBytes) * static_cast<size_t>(height) + 16;
  m_Data = static_cast<uint8_t*>(
      MallocAlignedWithLabel(bytes, 16, kImageLabel, kAllocateOptionNone, __FILE__, __LINE__));
  m_Capacity = needed;
}

void Image::SetImage(const ImageView& source, int width, int height, int format, int mode) {
  // The source may be this very image, as in ReformatImage, so the old buffer must survive until
  // the blit is done. After the swaps it belongs to fresh, whose destructor frees it; pointers and
  // views into it are invalid from then on.
  Image fresh(width, height, format);
  fresh.BlitImage(source, mode);
  std::swap(m_Format, fresh.m_Format);
  std::swap(m_Width, fresh.m_Width);
  std::swap(m_Height, fresh.m_Height);
  std::swap(m_RowBytes, fresh.m_RowBytes);
  std::swap(m_Data, fresh.m_Data);
  std::swap(m_Capacity, fresh.m_Capacity);
}

void Image::ReformatImage(int width, int height, int format, int mode) {
  if (width == m_Width && height == m_Height && format == m_Format) return;
  SetImage(*this, width, height, format, mode);
}

void BlitImageRect(const ImageView& destination, int x, int y, const ImageView& source) {
  if (!destination.IsValid() || !source.IsValid()) return;
  // Clip the source rectangle placed at (x, y) against the destination.
  const int sx = std::max(0, -x), sy = std::max(0, -y);
  // With a source 4 wide and a destination 10 wide, x = -1 skips one source column and copies 3 to
  // column 0, while x = 8 copies 2 columns. No overlap makes w or h zero or negative.
  const int dx = std::max(0, x), dy = std::max(0, y);
  const int w = std::min(source.GetWidth() - sx, destination.GetWidth() - dx);
  const int h = std::min(source.GetHeight() - sy, destination.GetHeight() - dy);
  if (w <= 0 || h <= 0) return;
  const ImageView from = GetSubImageView(source, sx, sy, w, h);
  const ImageView to = GetSubImageView(destination, dx, dy, w, h);
  ConvertPixels(ToSurface(to), ToSurface(from));
}

ImageView GetSubImageView(const ImageView& source, int x, int y, int width, int height) {
  if (!source.IsValid()) return ImageView(0, 0, 0, source.GetFormat(), nullptr);
  // Clamping the corner does not shorten the rectangle: x = -2 with width 5 yields columns 0 to 4,
  // unlike the clipping in BlitImageRect.
  const int cx = std::clamp(x, 0, source.GetWidth());
  const int cy = std::clamp(y, 0, source.GetHeight());
  // The size is cut to what remains inside the source from the clamped corner.
  const int w = std::max(std::min(width, source.GetWidth() - cx), 0);
  const int h = std::max(std::min(height, source.GetHeight() - cy), 0);
  uint8_t* data =
      source.GetRowPtr(cy) + static_cast<int64_t>(cx) * GetBytesPerPixel(source.GetFormat());
  // The result shares the source's memory and row bytes, so its rows are usually not tight and it
  // must not outlive that buffer. An empty size makes the constructor drop the pointer.
  return ImageView(w, h, source.GetRowBytes(), source.GetFormat(), data);
}

void CreateMipMap(uint8_t* data, int width, int height, int depth, int bytesPerPixel, int format) {
  const int levels = CalculateMipMapCount(width, height, depth);
  uint8_t* level = data;
  int w = width, h = height;
  for (int i = 1; i < levels; ++i) {
    // The shorter side stays at 1 until the longer one gets there. An 8 x 4 image with 4-byte
    // pixels has its levels at byte offsets 0, 128, 160 and 168, so the caller's buffer must hold
    // the whole chain.
    const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
    uint8_t* next = level + static_cast<int64_t>(w) * h * bytesPerPixel;
    ImageView source(w, h, w * bytesPerPixel, format, level);
    ImageView target(nw, nh, nw * bytesPerPixel, format, next);
    target.BlitImage(source, kImageBlitBilinearScale);
    level = next;
    w = nw;
    h = nh;
  }
}

void PadImageEdges(const ImageView& view, int usedWidth, int usedHeight) {
  if (!view.IsValid() || usedWidth <= 0 || usedHeight <= 0) return;
  usedWidth = std::min(usedWidth, view.GetWidth());
  usedHeight = std::min(usedHeight, view.GetHeight());
  const int bpp = GetBytesPerPixel(view.GetFormat());
  for (int y = 0; y < usedHeight; ++y) {
    uint8_t* row = view.GetRowPtr(y);
    const uint8_t* last = row + (usedWidth - 1) * bpp;
    for (int x = usedWidth; x < view.GetWidth(); ++x) std::memcpy(row + x * bpp, last, bpp);
  }
  // This comes after the columns are padded, so the copied row already includes its padding and
  // the corner is filled with the last used texel.
  const uint8_t* lastRow = view.GetRowPtr(usedHeight - 1);
  for (int y = usedHeight; y < view.GetHeight(); ++y)
    std::memcpy(view.GetRowPtr(y), lastRow, static_cast<size_t>(view.GetWidth()) * bpp);
}

void CopyCompressedImageBlocks(int format, const uint8_t* source, int sourceWidth, int sourceHeight,
                               uint8_t* destination, int destinationWidth, int destinationHeight,
                               bool zeroPad) {
  // Any other format counts as 16 bytes per block, so only formats with 4x4 blocks may be passed.
  const int blockBytes =
      (format == kTexFormatDXT1 || format == kTexFormatETC1_RGB || format == kTexFormatATC_RGB)
          ? 8
          : 16;
  const int srcBlocksX = (sourceWidth + 3) / 4, srcBlocksY = (sourceHeight + 3) / 4;
  const int dstBlocksX = (destinationWidth + 3) / 4, dstBlocksY = (destinationHeight + 3) / 4;
  const size_t srcRow = static_cast<size_t>(srcBlocksX) * blockBytes;
  const size_t dstRow = static_cast<size_t>(dstBlocksX) * blockBytes;
  // The source holds the format's image size, which for sides that are not multiples of four
  // (ETC1, ATC) is less than its whole blocks: what lies past it is copied as zero.
  const size_t available = static_cast<size_t>(ComputeImageSize(sourceWidth, sourceHeight, format));
  for (int by = 0; by < srcBlocksY; ++by) {
    uint8_t* to = destination + by * dstRow;
    const size_t at = by * srcRow;
    // With rows of 16 bytes and 20 available, the first row is copied whole and the second gets 4
    // bytes and 12 zeros.
    const size_t copied = at < available ? std::min(srcRow, available - at) : 0;
    std::memcpy(to, source + at, copied);
    std::memset(to + copied, 0, srcRow - copied);
    // A destination narrower than the source would make this unsigned difference wrap to a huge
    // length.
    if (zeroPad) std::memset(to + srcRow, 0, dstRow - srcRow);
  }
  if (zeroPad)
    for (int by = srcBlocksY; by < dstBlocksY; ++by)
      std::memset(destination + by * dstRow, 0, dstRow);
}

void ExpandDXT1Blocks(const uint8_t* source, int width, int height, uint8_t* destination,
                      int destinationWidth) {
  const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
  const size_t dstRow = static_cast<size_t>((destinationWidth + 3) / 4) * 16;
  for (int by = 0; by < blocksY; ++by) {
    for (int bx = 0; bx < blocksX; ++bx) {
      uint8_t* to = destination + by * dstRow + bx * 16;
      // Eight bytes of 0xFF give each of the 16 texels a 4-bit alpha of 15; the colour block
      // follows unchanged. Output is twice the size of the input, so expanding in place would
      // overwrite blocks not yet read.
      std::memset(to, 0xFF, 8);
      std::memcpy(to + 8, source + (static_cast<size_t>(by) * blocksX + bx) * 8, 8);
    }
  }
}
