// The raster back end: a canvas drawing into a bitmap through cairo (text with the FreeType
// faces of TextMetrics), whose picture can be written as a PNG for a person to look at.
#pragma once

#include <memory>
#include <string>

#include "viewkit/Canvas.h"

namespace viewkit {

class CairoCanvas : public Canvas {
 public:
  // A canvas of size points at scale pixels a point, transparent.
  explicit CairoCanvas(Size size, float scale = 1.0f);
  ~CairoCanvas() override;
  CairoCanvas(const CairoCanvas&) = delete;
  CairoCanvas& operator=(const CairoCanvas&) = delete;

  // The picture so far.
  std::shared_ptr<Bitmap> Snapshot();
  // Written atomically; false when it cannot be encoded or written.
  bool WritePNG(const std::string& path);

 protected:
  void OnFillRect(const Rect& rect, const State& state) override;
  void OnImage(const Bitmap& image, const Rect& rect, const State& state) override;
  void OnTextLine(const std::string& line, Point origin, const Font& font,
                  const State& state) override;

 private:
  void Apply(const State& state);
  std::shared_ptr<Bitmap> m_Target;
  void* m_Surface = nullptr;                  // cairo_surface_t
  void* m_Context = nullptr;                  // cairo_t
  void* m_FontFaces[2] = {nullptr, nullptr};  // cairo_font_face_t of the regular and bold face
  float m_Scale;
};

}  // namespace viewkit
