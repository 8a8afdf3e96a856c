/*
 * Turns compressed pictures into premultiplied pixels and back, and makes filled, resized and
 * cropped pictures. Decode and Filled premultiply each colour on the way in; PixelARGB undoes that
 * for one pixel, and EncodePNG reads through it. Resized and Cropped work on the premultiplied
 * pixels directly and leave the source unchanged.
 */
#include "viewkit/Bitmap.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "image/Image.h"
#include "image/ImageCodecs.h"
#include "image/TextureFormat.h"

namespace viewkit {

namespace {

uint32_t Premultiply(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  // Adding 127 before the division rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
  // The result cannot exceed alpha, as premultiplied pixels require.
  auto mul = [a](uint8_t v) { return static_cast<uint32_t>((v * a + 127) / 255); };
  return (static_cast<uint32_t>(a) << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

}  // namespace

// Negative sizes become 0 and a scale that is not positive becomes 1, so PointSize does not divide
// by zero. m_Pixels is sized from the clamped members, which must stay declared before it.
Bitmap::Bitmap(int pixelWidth, int pixelHeight, float scale)
    : m_Width(std::max(pixelWidth, 0)),
      m_Height(std::max(pixelHeight, 0)),
      m_Scale(scale > 0 ? scale : 1.0f),
      m_Pixels(static_cast<size_t>(m_Width) * m_Height, 0u) {}

std::shared_ptr<Bitmap> Bitmap::Decode(const std::vector<uint8_t>& bytes, float scale) {
  if (bytes.empty()) return nullptr;
  std::unique_ptr<Image> decoded;
  auto target = [&decoded](int width, int height, int format, ImageView* view) {
    decoded = std::make_unique<Image>(width, height, format);
    *view = *decoded;
    return decoded->IsValid();
  };
  // Two signature bytes and a minimum length choose the PNG decoder; everything else goes to the
  // JPEG decoder, whose failure makes the result null.
  const bool isPNG = bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P';
  const bool ok = isPNG ? DecodePNG(bytes.data(), bytes.size(), target)
                        : DecodeJPEG(bytes.data(), bytes.size(), target);
  if (!ok || decoded == nullptr || !decoded->IsValid()) return nullptr;
  const int width = decoded->GetWidth(), height = decoded->GetHeight();
  auto bitmap = std::make_shared<Bitmap>(width, height, scale);
  bitmap->decodedBytes = bytes.size();
  const int format = decoded->GetFormat();
  for (int y = 0; y < height; ++y) {
    // The decoders store the file's first row last.
    const uint8_t* row = decoded->GetRowPtr(height - 1 - y);
    uint32_t* out = bitmap->Pixels() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      // This format has four bytes a pixel, alpha first; any other is read as three colour bytes
      // and made opaque.
      if (format == kTexFormatARGB32) {
        const uint8_t* p = row + 4 * x;
        out[x] = Premultiply(p[0], p[1], p[2], p[3]);
      } else {
        const uint8_t* p = row + 3 * x;
        out[x] = Premultiply(255, p[0], p[1], p[2]);
      }
    }
  }
  return bitmap;
}

std::shared_ptr<Bitmap> Bitmap::Filled(Size points, Color color, float scale) {
  // Points times scale gives pixels: 26 points at scale 2 make 52.
  auto bitmap =
      std::make_shared<Bitmap>(static_cast<int>(std::lround(points.width * scale)),
                               static_cast<int>(std::lround(points.height * scale)), scale);
  auto byte = [](float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  std::fill(bitmap->m_Pixels.begin(), bitmap->m_Pixels.end(),
            Premultiply(byte(color.alpha), byte(color.red), byte(color.green), byte(color.blue)));
  return bitmap;
}

uint32_t Bitmap::PixelARGB(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return 0;
  const uint32_t p = m_Pixels[static_cast<size_t>(y) * m_Width + x];
  const uint32_t a = p >> 24;
  // A zero alpha leaves no colour to recover and would divide by zero below. Rounding can lose a
  // little: 200 stored as 100 at alpha 128 comes back as (25500 + 64) / 128 = 199.
  if (a == 0) return 0;
  auto un = [a](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + a / 2) / a); };
  return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

std::shared_ptr<Bitmap> Bitmap::Resized(const Rect& thumbRect) const {
  const int width = std::max(1, static_cast<int>(std::lround(thumbRect.size.width)));
  const int height = std::max(1, static_cast<int>(std::lround(thumbRect.size.height)));
  auto result = std::make_shared<Bitmap>(width, height, 1.0f);
  if (m_Width == 0 || m_Height == 0) return result;
  // Cairo draws straight into result's pixels and reads this bitmap's own, without copies, so both
  // must outlive the surfaces.
  cairo_surface_t* target =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(result->Pixels()),
                                          CAIRO_FORMAT_ARGB32, width, height, result->Stride());
  cairo_surface_t* source = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(Pixels())), CAIRO_FORMAT_ARGB32,
      m_Width, m_Height, Stride());
  cairo_t* cr = cairo_create(target);
  // Translating before scaling keeps the origin in target pixels; a source 52 pixels wide in a
  // rectangle 26 wide is scaled by 0.5.
  cairo_translate(cr, thumbRect.origin.x, thumbRect.origin.y);
  cairo_scale(cr, thumbRect.size.width / m_Width, thumbRect.size.height / m_Height);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(source);
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
  return result;
}

std::shared_ptr<Bitmap> Bitmap::Cropped(int x, int y, int width, int height) const {
  // Both corners are clamped to the picture, so an overhanging rectangle is cut: in a picture 10
  // pixels wide, x = -2 with width 5 gives columns 0 to 2. A rectangle wholly outside gives an
  // empty bitmap.
  const int x0 = std::clamp(x, 0, m_Width), y0 = std::clamp(y, 0, m_Height);
  const int x1 = std::clamp(x + width, x0, m_Width), y1 = std::clamp(y + height, y0, m_Height);
  auto result = std::make_shared<Bitmap>(x1 - x0, y1 - y0, m_Scale);
  for (int row = y0; row < y1; ++row)
    std::copy(m_Pixels.begin() + static_cast<ptrdiff_t>(row) * m_Width + x0,
              m_Pixels.begin() + static_cast<ptrdiff_t>(row) * m_Width + x1,
              result->m_Pixels.begin() + static_cast<ptrdiff_t>(row - y0) * result->m_Width);
  return result;
}

bool Bitmap::EncodePNG(std::vector<uint8_t>* out) const {
  if (m_Width == 0 || m_Height == 0) return false;
  // The encoder writes the view's last row first, like the decoders read.
  Image image(m_Width, m_Height, kTexFormatRGBA32);
  for (int y = 0; y < m_Height; ++y) {
    uint8_t* row = image.GetRowPtr(m_Height - 1 - y);
    for (int x = 0; x < m_Width; ++x) {
      // PNG stores colour that is not multiplied by alpha, so the pixel is read through PixelARGB
      // and not from m_Pixels.
      const uint32_t p = PixelARGB(x, y);
      row[4 * x + 0] = (p >> 16) & 0xFF;
      row[4 * x + 1] = (p >> 8) & 0xFF;
      row[4 * x + 2] = p & 0xFF;
      row[4 * x + 3] = p >> 24;
    }
  }
  return EncodeImageToPNG(image, out);
}

bool Bitmap::EncodeJPEG(float quality, std::vector<uint8_t>* out) const {
  out->clear();
  if (m_Width == 0 || m_Height == 0) return false;
  // JPEG keeps no alpha: the premultiplied components are the picture over black.
  std::vector<uint8_t> rgb(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * 3);
  uint8_t* to = rgb.data();
  for (uint32_t p : m_Pixels) {
    *to++ = (p >> 16) & 0xFF;
    *to++ = (p >> 8) & 0xFF;
    *to++ = p & 0xFF;
  }
  // Quality outside 0..1 is held to the nearer end, so 1.5 encodes at 100. The leading :: below
  // reaches the global encoder, which this method's name would otherwise hide.
  const float clamped = quality < 0.0f ? 0.0f : quality > 1.0f ? 1.0f : quality;
  return ::EncodeJPEG(rgb.data(), m_Width, m_Height, static_cast<int>(std::lround(clamped * 100)),
                      out);
}

}  // namespace viewkit
