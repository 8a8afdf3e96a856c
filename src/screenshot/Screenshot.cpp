#include "screenshot/Screenshot.h"

#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/Logging.h"
#include "core/Thread.h"
#include "files/PathUtilities.h"
#include "math/Matrix4x4f.h"
#include "platform/PlatformServices.h"
#include "screenshot/ScreenshotImage.h"

namespace {

// Main-thread state; the writer thread only sees the job it is given.
ScreenshotCaptureHost* gHost = nullptr;
bool gPending = false;
std::string gPendingPath;
int gPendingSuperSize = 0;

struct ScreenshotJob {
  std::string path;
  ScreenshotImage image;
};

// Reused for every screenshot and never destroyed, so that exit does not report a thread the
// engine shutdown already joined.
Thread& GetWriterThread() {
  static Thread* thread = [] {
    Thread* created = new Thread();
    created->SetName("KorvaScreenshotWriter");
    return created;
  }();
  return *thread;
}

void* WriteScreenshot(void* userData) {
  ScreenshotJob* job = static_cast<ScreenshotJob*>(userData);
  if (!job->image.ReformatInPlace(ScreenshotImage::kFormatRGB24) ||
      !WriteImageToPNGFile(job->image, job->path))
    LogError("Failed to store screen shot");
  delete job;
  return nullptr;
}

void DropRequest() {
  gPending = false;
  gPendingPath.clear();
  gPendingSuperSize = 0;
}

// Allocates an RGBA32 image of width x height, reporting why it cannot: the size is checked
// before any memory is asked for, and the memory itself may be missing (a super-sampled capture
// needs 4 n^2 w h bytes, gigabytes at large factors).
bool CreateCaptureImage(ScreenshotImage& image, int64_t width, int64_t height) {
  char text[256];
  size_t bytes = 0;
  if (width > INT_MAX || height > INT_MAX ||
      !ScreenshotImage::ComputeDataSize(static_cast<int>(width), static_cast<int>(height),
                                        ScreenshotImage::kFormatRGBA32, &bytes)) {
    snprintf(text, sizeof text,
             "Failed to capture screen shot: a %" PRId64 "x%" PRId64 " image is too large", width,
             height);
    LogError(text);
    return false;
  }
  if (!image.Create(static_cast<int>(width), static_cast<int>(height),
                    ScreenshotImage::kFormatRGBA32)) {
    snprintf(text, sizeof text,
             "Failed to capture screen shot: out of memory for a %" PRId64 "x%" PRId64
             " image (%zu bytes)",
             width, height, bytes);
    LogError(text);
    return false;
  }
  return true;
}

// Renders and reads the n x n tiles and interleaves them: tile pixel (l, k) of the tile with
// column offset j and row offset i is result pixel (n l + j, n k + i).
bool CaptureSuperSampled(ScreenshotCaptureHost& host, int x, int y, int width, int height, int n,
                         ScreenshotImage& result) {
  ScreenshotImage tile;
  if (!CreateCaptureImage(result, static_cast<int64_t>(width) * n,
                          static_cast<int64_t>(height) * n) ||
      !CreateCaptureImage(tile, width, height)) {
    result.Free();
    return false;
  }
  host.BeginSuperSampling(n);
  bool ok = true;
  for (int i = 0; i < n && ok; ++i) {
    for (int j = 0; j < n && ok; ++j) {
      host.RenderWithProjectionOffset(j, i, n);
      // A tile that cannot be read would leave holes of stale memory in the picture.
      ok = host.ReadPixels(x, y, width, height, tile.GetPixels());
      if (!ok) break;
      for (int k = 0; k < height; ++k) {
        const UInt32* source = reinterpret_cast<const UInt32*>(tile.GetRow(k));
        UInt32* destination = reinterpret_cast<UInt32*>(result.GetRow(n * k + i)) + j;
        for (int l = 0; l < width; ++l) destination[static_cast<size_t>(n) * l] = source[l];
      }
    }
  }
  host.EndSuperSampling();
  if (!ok) {
    result.Free();
    LogError("Failed to capture screen shot");
  }
  return ok;
}

bool Capture(ScreenshotCaptureHost* host, int superSize, ScreenshotImage& image) {
  if (host == nullptr) {
    LogError("Failed to capture screen shot");
    return false;
  }
  const Rectf window = host->GetWindowRect();
  const int x = static_cast<int>(window.x);
  const int y = static_cast<int>(window.y);
  const int width = static_cast<int>(window.width);
  const int height = static_cast<int>(window.height);
  if (width <= 0 || height <= 0) {
    LogError("Failed to capture screen shot");
    return false;
  }
  if (superSize >= 2) return CaptureSuperSampled(*host, x, y, width, height, superSize, image);
  if (!CreateCaptureImage(image, width, height)) return false;
  if (!host->ReadPixels(x, y, width, height, image.GetPixels())) {
    image.Free();
    LogError("Failed to capture screen shot");
    return false;
  }
  return true;
}

}  // namespace

void SetScreenshotCaptureHost(ScreenshotCaptureHost* host) { gHost = host; }
ScreenshotCaptureHost* GetScreenshotCaptureHost() { return gHost; }

bool MakeScreenshotPath(const std::string& documentsFolder, const std::string& fileName,
                        std::string* path) {
  if (documentsFolder.empty()) return false;
  std::vector<std::string> kept;
  for (const std::string& piece : SplitPath(fileName.c_str(), fileName.size())) {
    if (piece == ".") continue;
    if (piece == "..") {
      if (kept.empty()) return false;
      kept.pop_back();
      continue;
    }
    kept.push_back(piece);
  }
  if (kept.empty()) return false;
  std::string result = documentsFolder;
  for (const std::string& piece : kept) result = JoinPath(result, piece);
  *path = result;
  return true;
}

void QueueScreenshot(const std::string& fileName, int superSize) {
  std::string path;
  if (!MakeScreenshotPath(GetPersistentDataFolder(), fileName, &path)) {
    // Scripts are the game's own code, but a name like "../x" would still write outside the
    // folder the application owns.
    std::string text =
        "Screen shot file name \"" + fileName + "\" must name a file inside the documents folder";
    LogError(text);
    return;
  }
  gPendingPath = path;
  gPending = true;
  gPendingSuperSize =
      superSize < 0 ? 0
                    : (superSize > kMaxScreenshotSuperSize ? kMaxScreenshotSuperSize : superSize);
}

bool IsScreenshotQueued() { return gPending; }

void UpdateCaptureScreenshot() {
  if (!gPending) return;
  ScreenshotJob* job = new ScreenshotJob();
  if (!Capture(gHost, gPendingSuperSize, job->image)) {
    delete job;
    DropRequest();
    return;
  }
  job->path = gPendingPath;
  DropRequest();
  Thread& writer = GetWriterThread();
  writer.WaitForExit(true);  // the previous screenshot's file is complete before the next starts
  if (!writer.Run(&WriteScreenshot, job)) {
    LogError("Failed to store screen shot");
    delete job;
  }
}

void WaitForScreenshotWriter() { GetWriterThread().WaitForExit(true); }

float GetScreenshotMipBiasReduction(int superSize) {
  return 1.0f + std::log2(static_cast<float>(superSize));
}

void OffsetScreenshotProjection(Matrix4x4f& projection, bool orthographic, float cameraWidth,
                                float cameraHeight, int column, int row, int superSize) {
  const float n = static_cast<float>(superSize);
  const float dx = (static_cast<float>(column) / n - 0.5f) / (cameraWidth / 2.0f);
  const float dy = (static_cast<float>(row) / n - 0.5f) / (cameraHeight / 2.0f);
  if (orthographic) {
    projection[12] -= dx;
    projection[13] -= dy;
  } else {
    projection[8] += dx;
    projection[9] += dy;
  }
}
