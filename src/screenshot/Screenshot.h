// Screenshots asked for by scripts: the request is recorded, the present step of the next
// rendered frame captures it (optionally super-sampled by re-rendering with sub-pixel projection
// offsets), and a writer thread stores it as a PNG file in the documents folder.
#pragma once

#include <string>

#include "baseclasses/BaseTypes.h"
#include "math/Rectf.h"

class Matrix4x4f;

// What a capture needs of the rendering side: the render manager's window rectangle, the
// graphics device's read-back and, for super-sampling, re-rendering the frame. Installed with
// SetScreenshotCaptureHost; the capture calls it on the thread that renders.
class ScreenshotCaptureHost {
 public:
  virtual ~ScreenshotCaptureHost() = default;

  virtual Rectf GetWindowRect() = 0;  // pixels; width and height are truncated to integers
  // Reads the current frame buffer's rectangle into rgba32 (width * height * 4 bytes, bottom row
  // first); false when it cannot.
  virtual bool ReadPixels(int x, int y, int width, int height, UInt8* rgba32) = 0;

  // Super-sampling by a factor superSize >= 2. Begin: remember every camera's viewport and each
  // texture's mip-map bias, lower the bias of textures with mip maps by
  // GetScreenshotMipBiasReduction, re-apply their settings, remember the anisotropic limits and
  // set both to 16. Render: give every camera the projection OffsetScreenshotProjection makes
  // for (column, row), render all cameras and repaint the GUI. End: restore everything Begin
  // changed and let the cameras compute their projections again.
  virtual void BeginSuperSampling(int superSize) { (void)superSize; }
  virtual void RenderWithProjectionOffset(int column, int row, int superSize) = 0;
  virtual void EndSuperSampling() {}
};

// The host in use (not owned); null removes it, after which captures fail.
void SetScreenshotCaptureHost(ScreenshotCaptureHost* host);
ScreenshotCaptureHost* GetScreenshotCaptureHost();

// Records a request for the next rendered frame, replacing a pending one: the file name is taken
// inside the documents folder (MakeScreenshotPath; a name that leaves it is refused with an
// error) and superSize is clamped to 0..16 (0 and 1 capture at screen size).
void QueueScreenshot(const std::string& fileName, int superSize);
bool IsScreenshotQueued();
// The capture; the present step calls it before presenting when a screenshot is queued. Hands the
// image to the writer thread, after the previous screenshot's file is complete. The request is
// gone afterwards, captured or not.
void UpdateCaptureScreenshot();
// Joins the writer thread, so that a file being written is complete; called at engine shutdown.
void WaitForScreenshotWriter();

// The output path for a script's file name: the documents folder joined with the name after
// "." and ".." pieces and repeated "/" are resolved. False when the folder is unknown, the name
// names no file, or a ".." climbs out of the folder.
bool MakeScreenshotPath(const std::string& documentsFolder, const std::string& fileName,
                        std::string* path);

// Largest super-size factor a request keeps.
const int kMaxScreenshotSuperSize = 16;

// How far a super-sampled capture lowers the mip-map bias of textures with mip maps: 1 + log2 n.
float GetScreenshotMipBiasReduction(int superSize);
// Shifts a camera's projection to tile (column, row) of an n x n super-sampled capture for a
// camera of cameraWidth x cameraHeight pixels: dx = (column / n - 0.5) / (width / 2), dy alike
// from row. An orthographic projection gets them subtracted from elements 12 and 13 (the
// translation), a perspective one added to elements 8 and 9.
void OffsetScreenshotProjection(Matrix4x4f& projection, bool orthographic, float cameraWidth,
                                float cameraHeight, int column, int row, int superSize);
