/*
 * Simulates cameras with one worker thread for each running session. StartRunning launches
 * QueueMain, which paints a pattern into a single buffer, hands it to the handler and counts it.
 * EmitFrames raises m_Pending and waits for the count to reach its target; m_Wake signals the
 * worker and m_Delivered signals the waiters. Input, output and preset are read by the worker
 * without the mutex, so set them before starting.
 */
#include "platform/linux/CaptureDevices.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>

CaptureFramework& GetCaptureFramework() {
  static CaptureFramework framework;
  return framework;
}

bool CaptureFramework::HasPresetSymbol(const std::string& preset) const {
  return std::find(missingPresetSymbols.begin(), missingPresetSymbols.end(), preset) ==
         missingPresetSymbols.end();
}

// Leaves width and height untouched for an unknown name; QueueMain relies on that to keep its own
// defaults.
bool GetPresetSize(const std::string& preset, int* width, int* height) {
  struct Size {
    const char* name;
    int width, height;
  };
  static const Size kSizes[] = {{kAVCaptureSessionPresetLow, 192, 144},
                                {kAVCaptureSessionPresetMedium, 480, 360},
                                {kAVCaptureSessionPreset640x480, 640, 480},
                                {kAVCaptureSessionPreset1280x720, 1280, 720},
                                {kAVCaptureSessionPresetHigh, 640, 480}};
  for (const Size& size : kSizes) {
    if (preset == size.name) {
      *width = size.width;
      *height = size.height;
      return true;
    }
  }
  return false;
}

uint32_t CapturePatternPixel(int x, int y, uint64_t frameIndex) {
  const uint32_t b = static_cast<uint32_t>(x) & 0xFF;
  const uint32_t g = static_cast<uint32_t>(y) & 0xFF;
  // At x = 300, y = 10, frame 7: blue is 300 & 255 = 44, green is 10, red is (259 + 1) & 255 = 4,
  // giving 0xFF040A2C.
  const uint32_t r = static_cast<uint32_t>(frameIndex * 37 + static_cast<uint64_t>(x >> 8)) & 0xFF;
  return b | (g << 8) | (r << 16) | (0xFFu << 24);
}

// Destroying a std::thread that is still joinable ends the process, so the worker is joined first.
CaptureSession::~CaptureSession() { StopRunning(); }

bool CaptureSession::AddInput(int deviceIndex) {
  const CaptureFramework& framework = GetCaptureFramework();
  if (deviceIndex < 0 || deviceIndex >= static_cast<int>(framework.devices.size())) return false;
  m_DeviceIndex = deviceIndex;
  return true;
}

void CaptureSession::AddVideoOutput(std::string queueName, uint32_t pixelFormat,
                                    int framesPerSecond, bool, SampleHandler handler) {
  m_QueueName = std::move(queueName);
  m_PixelFormat = pixelFormat;
  // Kept above zero because QueueMain divides by it.
  m_FramesPerSecond = framesPerSecond > 0 ? framesPerSecond : 30;
  m_Handler = std::move(handler);
}

bool CaptureSession::CanSetSessionPreset(const std::string& preset) const {
  const CaptureFramework& framework = GetCaptureFramework();
  int w, h;
  if (!GetPresetSize(preset, &w, &h) || !framework.HasPresetSymbol(preset)) return false;
  // Without a valid input camera, only the system's own knowledge of the preset counts.
  if (m_DeviceIndex < 0 || m_DeviceIndex >= static_cast<int>(framework.devices.size())) return true;
  const std::vector<std::string>& supported = framework.devices[m_DeviceIndex].supportedPresets;
  return supported.empty() ||
         std::find(supported.begin(), supported.end(), preset) != supported.end();
}

void CaptureSession::SetSessionPreset(const std::string& preset) {
  // A refused preset leaves the old one in place. A running session keeps the size it read at its
  // start.
  if (CanSetSessionPreset(preset)) m_Preset = preset;
}

void CaptureSession::StartRunning() {
  if (m_Thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stop = false;
    // Requests left from an earlier run are dropped, but m_FramesDelivered carries on, so frame
    // indexes continue across restarts.
    m_Pending = 0;
  }
  m_Thread = std::thread([this] { QueueMain(); });
}

void CaptureSession::StopRunning() {
  if (!m_Thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Set under the mutex so the worker cannot miss it between testing its condition and going to
    // sleep. Do not call this from the handler: the worker cannot join itself.
    m_Stop = true;
  }
  m_Wake.notify_all();
  m_Thread.join();
  m_Delivered.notify_all();
}

bool CaptureSession::EmitFrames(int count) {
  std::unique_lock<std::mutex> lock(m_Mutex);
  if (!m_Thread.joinable() || m_Stop) return false;
  // With 5 frames delivered, 2 pending and 3 asked for, the target is 10, so overlapping callers
  // each wait for their own frames.
  const uint64_t target = m_FramesDelivered + m_Pending + count;
  m_Pending += count;
  m_Wake.notify_all();
  m_Delivered.wait(lock, [&] { return m_FramesDelivered >= target || m_Stop; });
  return m_FramesDelivered >= target;
}

uint64_t CaptureSession::GetFramesDelivered() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_FramesDelivered;
}

void CaptureSession::QueueMain() {
  // Linux limits a thread name to 15 characters and a terminator; a longer one is refused, not
  // cut.
  if (!m_QueueName.empty()) pthread_setname_np(pthread_self(), m_QueueName.substr(0, 15).c_str());
  int width = 640, height = 480;
  GetPresetSize(m_Preset, &width, &height);
  // Rows padded past the picture, as camera buffers are.
  const size_t bytesPerRow = static_cast<size_t>(width) * 4 + 64;
  std::vector<uint8_t> pixels(bytesPerRow * height);
  const auto interval = std::chrono::microseconds(1000000 / m_FramesPerSecond);
  const bool freeRunning = GetCaptureFramework().freeRunning;

  std::unique_lock<std::mutex> lock(m_Mutex);
  while (!m_Stop) {
    if (m_Pending == 0) {
      if (freeRunning)
        m_Wake.wait_for(lock, interval, [&] { return m_Stop || m_Pending > 0; });
      else
        m_Wake.wait(lock, [&] { return m_Stop || m_Pending > 0; });
      if (m_Stop) break;
      // A free-running session goes on after a timeout with nothing pending and makes a frame
      // anyway.
      if (m_Pending == 0 && !freeRunning) continue;
    }
    const uint64_t index = m_FramesDelivered;
    // Unlocked while painting and in the handler, so other threads can queue frames or stop, and
    // the handler can call GetFramesDelivered.
    lock.unlock();
    for (int y = 0; y < height; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(pixels.data() + bytesPerRow * y);
      for (int x = 0; x < width; ++x) row[x] = CapturePatternPixel(x, y, index);
    }
    CaptureFrame frame;
    // The buffer is reused for the next frame, so a handler must copy whatever it keeps.
    frame.baseAddress = pixels.data();
    frame.bytesPerRow = bytesPerRow;
    frame.width = width;
    frame.height = height;
    frame.index = index;
    if (m_Handler && m_PixelFormat == kCVPixelFormatType_32BGRA) m_Handler(frame);
    lock.lock();
    // Frames count even when no handler took them, so EmitFrames still returns.
    ++m_FramesDelivered;
    if (m_Pending > 0) --m_Pending;
    m_Delivered.notify_all();
  }
}
