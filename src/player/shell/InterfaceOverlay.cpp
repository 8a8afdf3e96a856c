/*
 * Keeps a rasterised picture of a view tree and composites it over the frame. Render lays out the
 * window, hashes the tree and calls Rasterise only when the hash, the texture or the pixel size
 * differs; after that it draws just the rectangle Rasterise found to be covered. FilterTouches
 * relies on the visibility flag left by the last Render, so a new touch is judged against the
 * interface as last shown. Touches are told apart by address, which must stay the same from a
 * touch's start to its end.
 */
#include "player/shell/InterfaceOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "baseclasses/Object.h"
#include "camera/CameraUtility.h"
#include "gfx/GfxDevice.h"
#include "guilayer/GUITexture.h"
#include "image/TextureFormat.h"
#include "input/TouchTracker.h"
#include "textures/Texture2D.h"
#include "viewkit/CairoCanvas.h"
#include "viewkit/ViewTreeDump.h"
#include "viewkit/Window.h"

namespace {

// Kept out of saves and hierarchy listings, and not unloaded with a scene.
constexpr int kHiddenRunTimeObject = 13;

// FNV-1a over the bytes of a value.
void Mix(uint64_t* hash, const void* data, size_t size) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    *hash ^= bytes[i];
    *hash *= 1099511628211ull;
  }
}

template <class T>
void MixValue(uint64_t* hash, const T& value) {
  // Takes the raw bytes of the object itself: a pointer counts by its address, not by what it
  // points to.
  Mix(hash, &value, sizeof value);
}

// What a drawing of the view depends on: its identity, geometry, look, redraw requests and the
// fields its class shows, and the same of its subviews.
void MixView(uint64_t* hash, const viewkit::View& view) {
  MixValue(hash, &view);
  const viewkit::Rect& bounds = view.bounds();
  const float geometry[] = {bounds.origin.x,    bounds.origin.y,     bounds.size.width,
                            bounds.size.height, view.center().x,     view.center().y,
                            view.transform().a, view.transform().b,  view.transform().c,
                            view.transform().d, view.transform().tx, view.transform().ty,
                            view.alpha};
  // The array is passed by reference, so sizeof covers all 13 floats and not just a pointer.
  MixValue(hash, geometry);
  // One bit per property, so a clipping view with a background colour gives 2 | 4 = 6. Hashing the
  // presence bits also makes the removal of a colour count as a change.
  const int flags = (view.hidden ? 1 : 0) | (view.clipsToBounds ? 2 : 0) |
                    (view.backgroundColor ? 4 : 0) | (view.backgroundPattern ? 8 : 0);
  MixValue(hash, flags);
  if (view.backgroundColor) MixValue(hash, *view.backgroundColor);
  // A pattern counts by address; an edit inside the same object has to show through another input,
  // such as displayRequests.
  MixValue(hash, view.backgroundPattern.get());
  MixValue(hash, view.displayRequests());
  MixValue(hash, view.subviews().size());
  // What the class adds (a scroll view's offset, a label's text, a pressed item).
  std::vector<std::pair<std::string, std::string>> fields;
  view.DumpFields(&fields);
  for (const auto& [key, value] : fields) {
    Mix(hash, key.data(), key.size());
    Mix(hash, value.data(), value.size());
  }
  // Subviews of a hidden view are not drawn, so their changes need no new picture. Showing the
  // view again clears its hidden bit, which changes the hash by itself.
  if (view.hidden) return;
  for (const std::shared_ptr<viewkit::View>& subview : view.subviews()) MixView(hash, *subview);
}

bool ShowsAView(const viewkit::View& window) {
  // Looks at the window's direct subviews only. One that is unhidden but has an alpha below 0.01
  // counts as not shown.
  for (const std::shared_ptr<viewkit::View>& view : window.subviews())
    if (!view->hidden && view->alpha >= 0.01f) return true;
  return false;
}

}  // namespace

InterfaceOverlay::InterfaceOverlay() : m_Window(viewkit::MakeView<viewkit::Window>()) {}

InterfaceOverlay::~InterfaceOverlay() { Release(); }

void InterfaceOverlay::Release() {
  if (Texture2D* texture = m_Texture.Dereference()) DestroyObjectNow(texture);
  m_Texture = nullptr;
  // With the sizes at zero the next Rasterise has to allocate storage for its new texture. The
  // window and its views stay, so Render can be called again after Release.
  m_TextureWidth = m_TextureHeight = 0;
  m_Signature = 0;
}

uint64_t InterfaceOverlay::TreeSignature() const {
  // View addresses go into the hash, so a signature can only be compared with others from the same
  // run.
  uint64_t hash = 1469598103934665603ull;
  MixView(&hash, *m_Window);
  return hash;
}

void InterfaceOverlay::Render(int pixelWidth, int pixelHeight, float scale) {
  if (pixelWidth <= 0 || pixelHeight <= 0) return;
  if (scale <= 0.0f) scale = 1.0f;
  // Pixels to points: 800 by 600 pixels at scale 2 give a window of 400 by 300 points.
  const viewkit::Rect frame(0, 0, pixelWidth / scale, pixelHeight / scale);
  if (!(m_Window->frame() == frame)) m_Window->setFrame(frame);
  // Layout comes before the hash, so that the signature describes the geometry that is about to be
  // drawn.
  m_Window->layoutIfNeeded();
  m_Visible = ShowsAView(*m_Window);
  if (!m_Visible) return;
  const uint64_t signature = TreeSignature();
  // The texture is looked up each time as well, because an unchanged tree still needs a new
  // picture once its texture is gone.
  if (signature != m_Signature || m_Texture.Dereference() == nullptr ||
      m_TextureWidth != pixelWidth || m_TextureHeight != pixelHeight) {
    Rasterise(pixelWidth, pixelHeight, scale);
    m_Signature = signature;
  }
  // Looked up again because Rasterise may have just created the texture, or failed to. A picture
  // with no covered pixel has a zero size and is not drawn.
  Texture2D* texture = m_Texture.Dereference();
  if (texture == nullptr || m_DrawWidth <= 0 || m_DrawHeight <= 0) return;
  GfxDevice& device = GetGfxDevice();
  SavedDeviceMatrices saved;
  SaveDeviceMatrices(saved);
  device.SetViewport(0, 0, pixelWidth, pixelHeight);
  // y-down pixel space over the whole screen.
  Matrix4x4f projection;
  // Passing the height as bottom and 0 as top is what turns y downwards, matching m_DrawX and
  // m_DrawY.
  projection.SetOrtho(0, static_cast<float>(pixelWidth), static_cast<float>(pixelHeight), 0, -1,
                      100);
  device.SetProjectionMatrix(projection);
  device.SetViewMatrix(Matrix4x4f::kIdentity);
  device.SetWorldMatrix(Matrix4x4f::kIdentity);
  // Only the covered rectangle: blending the transparent rest would cost the whole screen's
  // fill. The texture's rows run bottom up. Grey 0.5 draws the texture as it is.
  const float w = static_cast<float>(pixelWidth), h = static_cast<float>(pixelHeight);
  // The source rectangle starts at its lower edge. On a 600 pixel high screen, rows 100 to 149 of
  // the picture lie in texture rows 499 down to 450, so it starts at (600 - 100 - 50) / 600 =
  // 0.75.
  const Rectf source(m_DrawX / w, (h - m_DrawY - m_DrawHeight) / h, m_DrawWidth / w,
                     m_DrawHeight / h);
  DrawGUITexture(Rectf(static_cast<float>(m_DrawX), static_cast<float>(m_DrawY),
                       static_cast<float>(m_DrawWidth), static_cast<float>(m_DrawHeight)),
                 texture, source, GUIBorders(), ColorRGBA32(128, 128, 128, 128));
  RestoreDeviceMatrices(saved);
}

void InterfaceOverlay::Rasterise(int pixelWidth, int pixelHeight, float scale) {
  viewkit::CairoCanvas canvas(m_Window->bounds().size, scale);
  viewkit::RenderViewTree(*m_Window, canvas);
  const std::shared_ptr<viewkit::Bitmap> picture = canvas.Snapshot();
  // Without a picture the previous texture and covered rectangle stay as they were.
  if (picture == nullptr) return;
  Texture2D* texture = m_Texture.Dereference();
  if (texture == nullptr) {
    texture = NewObject<Texture2D>();
    texture->Reset();
    texture->SetHideFlags(kHiddenRunTimeObject);
    texture->SetName("PlayerServicesInterface");
    texture->GetSettings().m_FilterMode = 0;
    texture->GetSettings().m_WrapMode = 1;
    m_Texture = texture;
  }
  // Only the area shared by picture and texture is copied, so neither buffer is overrun when their
  // sizes differ.
  const int width = std::min(pixelWidth, picture->PixelWidth());
  const int height = std::min(pixelHeight, picture->PixelHeight());
  // Storage is allocated only for a new size. The size is recorded after InitTexture succeeds, so
  // a failure leaves the mismatch in place and the next Render tries again.
  if (m_TextureWidth != pixelWidth || m_TextureHeight != pixelHeight) {
    if (!texture->InitTexture(pixelWidth, pixelHeight, kTexFormatRGBA32)) return;
    m_TextureWidth = pixelWidth;
    m_TextureHeight = pixelHeight;
  }
  // Cairo's premultiplied ARGB, top row first, into unpremultiplied RGBA rows bottom first.
  uint8_t* out = texture->GetRawImageData();
  // The loop below writes no colour for transparent pixels and skips whatever the picture does not
  // reach, so a reused texture would otherwise keep old pixels there.
  std::fill(out, out + static_cast<size_t>(pixelWidth) * pixelHeight * 4, uint8_t(0));
  const uint32_t* pixels = picture->Pixels();
  // Starts as an inverted, empty box; if no pixel has alpha, right stays below left and the draw
  // size becomes 0.
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = pixels + static_cast<size_t>(y) * picture->PixelWidth();
    // Counted from the texture's full height, so picture row 0 lands in the last texture row even
    // if the picture is shorter.
    uint8_t* target = out + static_cast<size_t>(pixelHeight - 1 - y) * pixelWidth * 4;
    for (int x = 0; x < width; ++x) {
      const uint32_t p = row[x];
      const uint32_t a = p >> 24;
      uint8_t* t = target + x * 4;
      t[3] = static_cast<uint8_t>(a);
      // Also keeps the division by alpha below from dividing by zero.
      if (a == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      for (int c = 0; c < 3; ++c) {
        const uint32_t premultiplied = (p >> (16 - 8 * c)) & 0xFF;
        // Undoes the premultiplication, with a / 2 added to round to nearest: colour 64 at alpha
        // 128 gives (64 * 255 + 64) / 128 = 128. The cap holds a colour larger than its alpha
        // within a byte.
        t[c] = static_cast<uint8_t>(std::min<uint32_t>(255, (premultiplied * 255 + a / 2) / a));
      }
    }
  }
  texture->UpdateImageData();
  m_DrawX = left;
  m_DrawY = top;
  m_DrawWidth = right >= left ? right - left + 1 : 0;
  m_DrawHeight = bottom >= top ? bottom - top + 1 : 0;
  // Raised before the dump, so the first pair of files is numbered 00001.
  ++m_Redraws;
  if (!m_DumpFolder.empty()) {
    char name[32];
    std::snprintf(name, sizeof name, "view-tree-%05llu.json",
                  static_cast<unsigned long long>(m_Redraws));
    // Takes the error instead of an exception, so a folder that cannot be made does not stop the
    // drawing.
    std::error_code ignored;
    std::filesystem::create_directories(m_DumpFolder, ignored);
    std::ofstream(m_DumpFolder + "/" + name) << viewkit::DumpViewTree(*m_Window);
    std::snprintf(name, sizeof name, "overlay-%05llu.png",
                  static_cast<unsigned long long>(m_Redraws));
    canvas.WritePNG(m_DumpFolder + "/" + name);
  }
}

void InterfaceOverlay::FilterTouches(std::vector<const PlatformTouch*>* changed,
                                     std::vector<const PlatformTouch*>* all) {
  std::vector<const PlatformTouch*> passed;
  for (const PlatformTouch* touch : *changed) {
    const viewkit::Point point{touch->location.x, touch->location.y};
    if (touch->phase == 0) {
      // The window holds one touch at a time; a second finger that lands on a view meanwhile
      // passes to the game.
      if (m_Owned == nullptr && m_Visible) {
        viewkit::View* hit = m_Window->hitTest(point);
        if (hit != nullptr && hit != m_Window.get()) {
          m_Owned = touch;
          m_Window->TouchDown({point}, touch->tapCount);
          continue;
        }
      }
      passed.push_back(touch);
      continue;
    }
    if (touch != m_Owned) {
      passed.push_back(touch);
      continue;
    }
    if (touch->phase == 1 || touch->phase == 2) {
      m_Window->TouchMove({point});
    } else {
      // Either ending frees the window for another touch, but only phase 3 counts as a release;
      // other phases cancel.
      if (touch->phase == 3)
        m_Window->TouchUp({point});
      else
        m_Window->TouchCancel();
      m_Owned = nullptr;
    }
  }
  // The finger the window had is no longer the game's either (its end was just taken).
  const PlatformTouch* taken = m_Owned;
  // If finger A is held by the window and ends while B is down, m_Owned is already null here. A is
  // still recognised, as a changed touch that was not passed, so the lists become empty and {B}.
  std::vector<const PlatformTouch*> others;
  for (const PlatformTouch* touch : *all) {
    bool isTaken = touch == taken;
    for (const PlatformTouch* c : *changed)
      if (c == touch && std::find(passed.begin(), passed.end(), c) == passed.end()) isTaken = true;
    if (!isTaken) others.push_back(touch);
  }
  *changed = std::move(passed);
  *all = std::move(others);
}
