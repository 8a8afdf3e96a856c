// A decoded picture as the toolkit draws it: premultiplied 32-bit pixels (cairo's ARGB32, top
// row first) with a scale, so a double-resolution picture of 52 × 52 pixels is 26 × 26 points.
// Made from PNG or JPEG bytes, drawn scaled into new bitmaps (resize, crop) and written as PNG
// or JPEG.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "viewkit/Geometry.h"

namespace viewkit {

class Bitmap {
 public:
  Bitmap(int pixelWidth, int pixelHeight, float scale = 1.0f);  // transparent

  // Nothing for bytes that are neither a PNG nor a JPEG, or an empty picture.
  static std::shared_ptr<Bitmap> Decode(const std::vector<uint8_t>& bytes, float scale = 1.0f);
  // A picture of the given size in points, every pixel one colour.
  static std::shared_ptr<Bitmap> Filled(Size points, Color color, float scale = 1.0f);

  int PixelWidth() const { return m_Width; }
  int PixelHeight() const { return m_Height; }
  float Scale() const { return m_Scale; }
  Size PointSize() const { return {m_Width / m_Scale, m_Height / m_Scale}; }
  int Stride() const { return m_Width * 4; }
  uint32_t* Pixels() { return m_Pixels.data(); }
  const uint32_t* Pixels() const { return m_Pixels.data(); }
  // Unpremultiplied colour of one pixel (0..255 a component packed as 0xAARRGGBB).
  uint32_t PixelARGB(int x, int y) const;

  // The picture drawn into a new one of rect's size in points (scale 1); the picture fills
  // the rectangle (thumbRect's origin offsets it).
  std::shared_ptr<Bitmap> Resized(const Rect& thumbRect) const;
  // The pixels inside the rectangle (in pixels), at the same scale.
  std::shared_ptr<Bitmap> Cropped(int x, int y, int width, int height) const;
  bool EncodePNG(std::vector<uint8_t>* out) const;
  // A baseline JPEG at quality 0..1 (the platform's scale; 0.8 is libjpeg's 80), the picture
  // over black. False with out empty for an empty picture.
  bool EncodeJPEG(float quality, std::vector<uint8_t>* out) const;

  // Where the picture came from (a theme path, a URL), for drawing records; may be empty.
  std::string sourceName;
  // Bytes of compressed data decoded to make this picture (0 when drawn, not decoded).
  size_t decodedBytes = 0;

 private:
  int m_Width;
  int m_Height;
  float m_Scale;
  std::vector<uint32_t> m_Pixels;
};

}  // namespace viewkit
