// Headless stand-in of the camera framework: the device's cameras, the session presets the
// system knows, and capture sessions that, while running, deliver frames of a test pattern to
// their output's handler on the output's own serial queue (a thread named after the queue).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

constexpr const char* kAVCaptureSessionPresetLow = "AVCaptureSessionPresetLow";
constexpr const char* kAVCaptureSessionPresetMedium = "AVCaptureSessionPresetMedium";
constexpr const char* kAVCaptureSessionPreset640x480 = "AVCaptureSessionPreset640x480";
constexpr const char* kAVCaptureSessionPreset1280x720 = "AVCaptureSessionPreset1280x720";
constexpr const char* kAVCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";
// The four-character code 'BGRA' of 32-bit BGRA frames.
constexpr uint32_t kCVPixelFormatType_32BGRA = 1111970369u;

struct CaptureDeviceInfo {
  std::string localizedName;
  int position = 1;                           // 1 back, 2 front (facing the user)
  std::vector<std::string> supportedPresets;  // empty: every preset the system knows
};

struct CaptureFramework {
  bool deviceClassExists = true;
  std::vector<CaptureDeviceInfo> devices;
  std::vector<std::string> missingPresetSymbols;  // presets this system version lacks
  // Running sessions make frames at their frame rate; when false only EmitFrames makes them.
  bool freeRunning = true;

  bool HasPresetSymbol(const std::string& preset) const;
};

CaptureFramework& GetCaptureFramework();

// The frame size of a preset; the session's default (High) is 640x480 here. False for unknown
// names.
bool GetPresetSize(const std::string& preset, int* width, int* height);

struct CaptureFrame {
  const uint8_t* baseAddress = nullptr;
  size_t bytesPerRow = 0;  // at least width * 4; rows may be padded
  int width = 0;
  int height = 0;
  uint64_t index = 0;  // 0 for the session's first frame
};

// The test pattern's pixel of a frame, as B, G, R, A bytes packed little-endian.
uint32_t CapturePatternPixel(int x, int y, uint64_t frameIndex);

class CaptureSession {
 public:
  using SampleHandler = std::function<void(const CaptureFrame&)>;

  CaptureSession() = default;
  ~CaptureSession();
  CaptureSession(const CaptureSession&) = delete;
  CaptureSession& operator=(const CaptureSession&) = delete;

  // False when the index is outside the device list.
  bool AddInput(int deviceIndex);
  // framesPerSecond <= 0 means the camera's own rate (30).
  void AddVideoOutput(std::string queueName, uint32_t pixelFormat, int framesPerSecond,
                      bool alwaysDiscardsLateFrames, SampleHandler handler);
  // The system knows the preset and the input camera supports it.
  bool CanSetSessionPreset(const std::string& preset) const;
  void SetSessionPreset(const std::string& preset);
  const std::string& GetSessionPreset() const { return m_Preset; }

  void StartRunning();
  // When it returns, no handler call runs or will run until the next StartRunning.
  void StopRunning();
  bool IsRunning() const { return m_Thread.joinable(); }
  // Makes count frames and waits until the queue delivered them; false when not running.
  bool EmitFrames(int count);
  uint64_t GetFramesDelivered() const;
  const std::string& GetQueueName() const { return m_QueueName; }

 private:
  void QueueMain();

  int m_DeviceIndex = -1;
  std::string m_QueueName;
  uint32_t m_PixelFormat = 0;
  int m_FramesPerSecond = 30;
  SampleHandler m_Handler;
  std::string m_Preset = kAVCaptureSessionPresetHigh;

  mutable std::mutex m_Mutex;
  std::condition_variable m_Wake;
  std::condition_variable m_Delivered;
  bool m_Stop = false;
  int m_Pending = 0;
  uint64_t m_FramesDelivered = 0;
  std::thread m_Thread;
};
