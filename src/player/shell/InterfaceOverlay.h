// The player-services interface over the game: the SDK's toolkit window (points of the game
// view, origin top left) is rasterised by the cairo back end into a texture whenever one of its
// views changed, and drawn after the engine's GUI pass over the whole screen. Touch sequences
// that begin on one of its views go to the window and never reach the game; the others pass.
// Main thread only; the texture lives from the first draw to Release.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "baseclasses/PPtr.h"

namespace viewkit {
class Window;
}
struct PlatformTouch;
class Texture2D;

class InterfaceOverlay {
 public:
  InterfaceOverlay();
  ~InterfaceOverlay();
  InterfaceOverlay(const InterfaceOverlay&) = delete;
  InterfaceOverlay& operator=(const InterfaceOverlay&) = delete;

  viewkit::Window& GetWindow() { return *m_Window; }

  // Fits the window to the screen (pixels at scale pixels a point), rasterises it again when a
  // view changed, and draws it over the frame with the current device. Nothing is drawn while
  // the window shows no view.
  void Render(int pixelWidth, int pixelHeight, float scale);
  // Forgets the texture (before the engine's objects go).
  void Release();

  // Takes the sequences that begin on a view of the window (a view that takes the touch, not the
  // window itself) and hands them to it; removes them from both lists so the game sees only the
  // others. The lists are the platform event's changed and current touches.
  void FilterTouches(std::vector<const PlatformTouch*>* changed,
                     std::vector<const PlatformTouch*>* all);

  // How often the window was rasterised.
  uint64_t GetRedrawCount() const { return m_Redraws; }
  // With a folder, every rasterisation also writes the view tree there as
  // "view-tree-<redraw number>.json" (5 digits) and the picture as "overlay-<number>.png".
  void SetDumpFolder(const std::string& folder) { m_DumpFolder = folder; }

 private:
  uint64_t TreeSignature() const;
  void Rasterise(int pixelWidth, int pixelHeight, float scale);

  std::shared_ptr<viewkit::Window> m_Window;
  PPtr<Texture2D> m_Texture;
  uint64_t m_Signature = 0;
  int m_TextureWidth = 0;
  int m_TextureHeight = 0;
  bool m_Visible = false;
  // The pixels the picture covers (y down), drawn alone: the rest is transparent.
  int m_DrawX = 0, m_DrawY = 0, m_DrawWidth = 0, m_DrawHeight = 0;
  uint64_t m_Redraws = 0;
  std::string m_DumpFolder;
  // The platform touch whose sequence the window has, or null.
  const PlatformTouch* m_Owned = nullptr;
};
