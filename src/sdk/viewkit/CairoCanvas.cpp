/*
 * Draws rectangles, pictures and lines of text with cairo straight into the memory of the bitmap
 * m_Target. The constructor wraps that bitmap's pixels in a cairo surface, so the bitmap must
 * outlive the surface. Each drawing hook first loads its state into the shared cairo context
 * through Apply, which replaces the transform and the source colour left by the call before.
 * Snapshot flushes cairo before it copies the bitmap, and WritePNG encodes such a copy.
 */
#include "viewkit/CairoCanvas.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

#include "platform/linux/AtomicFile.h"

namespace viewkit {

namespace {

cairo_t* Ctx(void* context) { return static_cast<cairo_t*>(context); }

// Cairo sets the size and the transform of the FreeType face it draws with (a rotated view's
// rotation among them), so it gets faces of its own: on the faces the text is measured with, a
// rotation would turn every later measured advance into a vertical one, and each line's glyphs
// would all be placed at its start.
FT_Face DrawingFace(bool bold) {
  struct Faces {
    FT_Library library = nullptr;
    FT_Face faces[2] = {nullptr, nullptr};
  };
  static Faces faces;
  static std::once_flag once;
  // Both faces load once for the process and are shared by its canvases. A failed load leaves null
  // and is not tried again; OnTextLine then draws nothing for that weight.
  std::call_once(once, [] {
    if (FT_Init_FreeType(&faces.library) != 0) return;
    for (int b = 0; b < 2; ++b)
      if (FT_New_Face(faces.library, TextMetrics::FontPath(b != 0), 0, &faces.faces[b]) != 0)
        faces.faces[b] = nullptr;
  });
  return faces.faces[bold ? 1 : 0];
}

}  // namespace

CairoCanvas::CairoCanvas(Size size, float scale) : m_Scale(scale > 0 ? scale : 1.0f) {
  // Adding 0.5 before the cast rounds to the nearest pixel: 10.3 points at scale 2 give 20.6, so
  // 21 pixels.
  m_Target = std::make_shared<Bitmap>(static_cast<int>(size.width * m_Scale + 0.5f),
                                      static_cast<int>(size.height * m_Scale + 0.5f), m_Scale);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(m_Target->Pixels()), CAIRO_FORMAT_ARGB32,
      m_Target->PixelWidth(), m_Target->PixelHeight(), m_Target->Stride());
  m_Surface = surface;
  m_Context = cairo_create(surface);
}

CairoCanvas::~CairoCanvas() {
  cairo_destroy(Ctx(m_Context));
  cairo_surface_destroy(static_cast<cairo_surface_t*>(m_Surface));
  // Null entries belong to weights that no line was drawn in. The pixels go last, as m_Target is
  // released only after this body.
  for (void* face : m_FontFaces)
    if (face != nullptr) cairo_font_face_destroy(static_cast<cairo_font_face_t*>(face));
}

void CairoCanvas::Apply(const State& state) {
  cairo_t* cr = Ctx(m_Context);
  const AffineTransform& t = state.transform;
  cairo_matrix_t matrix;
  // Scaling all six terms turns points into pixels after the state's own transform: at scale 2, a
  // translation of 10 points moves by 20 pixels.
  cairo_matrix_init(&matrix, t.a * m_Scale, t.b * m_Scale, t.c * m_Scale, t.d * m_Scale,
                    t.tx * m_Scale, t.ty * m_Scale);
  cairo_set_matrix(cr, &matrix);
  cairo_set_source_rgba(cr, state.fill.red, state.fill.green, state.fill.blue,
                        state.fill.alpha * state.alpha);
}

void CairoCanvas::OnFillRect(const Rect& rect, const State& state) {
  cairo_t* cr = Ctx(m_Context);
  Apply(state);
  cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  cairo_fill(cr);
}

void CairoCanvas::OnImage(const Bitmap& image, const Rect& rect, const State& state) {
  cairo_t* cr = Ctx(m_Context);
  Apply(state);
  cairo_surface_t* source = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.Pixels())), CAIRO_FORMAT_ARGB32,
      image.PixelWidth(), image.PixelHeight(), image.Stride());
  // The save keeps the clip and the picture source from leaking into later calls; Apply would not
  // undo a clip.
  cairo_save(cr);
  cairo_translate(cr, rect.origin.x, rect.origin.y);
  // From here one unit is one picture pixel: 100 pixels shown in 50 points scale by 0.5.
  // Canvas::DrawImage has already turned away pictures with a zero dimension.
  cairo_scale(cr, rect.size.width / image.PixelWidth(), rect.size.height / image.PixelHeight());
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_rectangle(cr, 0, 0, image.PixelWidth(), image.PixelHeight());
  cairo_clip(cr);
  cairo_paint_with_alpha(cr, state.alpha);
  cairo_restore(cr);
  cairo_surface_destroy(source);
}

void CairoCanvas::OnTextLine(const std::string& line, Point origin, const Font& font,
                             const State& state) {
  FT_Face face = DrawingFace(font.bold);
  if (face == nullptr || line.empty()) return;
  void*& cached = m_FontFaces[font.bold ? 1 : 0];
  // Made on the first line of each weight and kept until the destructor; the size is set per call,
  // so one face serves every size.
  if (cached == nullptr) cached = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
  cairo_t* cr = Ctx(m_Context);
  Apply(state);
  cairo_set_font_face(cr, static_cast<cairo_font_face_t*>(cached));
  cairo_set_font_size(cr, font.pointSize);
  const std::vector<GlyphPosition> positions = TextMetrics::Glyphs(line, font);
  std::vector<cairo_glyph_t> glyphs;
  glyphs.reserve(positions.size());
  // Glyph offsets count from the line's start, so origin.x is added, while all glyphs share the
  // baseline origin.y.
  for (const GlyphPosition& p : positions)
    glyphs.push_back({p.index, origin.x + p.x, static_cast<double>(origin.y)});
  cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
}

std::shared_ptr<Bitmap> CairoCanvas::Snapshot() {
  cairo_surface_flush(static_cast<cairo_surface_t*>(m_Surface));
  auto copy = std::make_shared<Bitmap>(*m_Target);
  return copy;
}

bool CairoCanvas::WritePNG(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!Snapshot()->EncodePNG(&bytes)) return false;
  return WriteFileAtomically(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace viewkit
