/*
 * Feeds camera frames into a video texture across two threads. Play builds the capture on first
 * use and starts it; frames then reach CaptureOutput on the capture queue, and Update uploads them
 * on the main thread. The first frame finds no buffer and only reports its size, from which Update
 * allocates the video memory and hands the buffer over; later frames are copied into it. Stop
 * takes the buffer back before the memory is released.
 */
#include "textures/WebCamTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/Logging.h"
#include "image/TextureFormat.h"
#include "platform/linux/CaptureDevices.h"

IMPLEMENT_OBJECT_CLASS(WebCamTexture, false)

namespace {

constexpr LogSite kVideoTextureSite{"PlatformDependent/iPhonePlayer/VideoTexture", 0};

}  // namespace

MyAVController::MyAVController(int deviceIndex, int width, int, int framesPerSecond) {
  m_ImageBuffer = nullptr;
  m_Width = 0;
  m_Height = 0;
  m_CaptureSession = std::make_unique<CaptureSession>();
  m_CaptureSession->AddInput(deviceIndex);
  // The callback holds a bare pointer to this controller, so the session must not outlive it.
  m_CaptureSession->AddVideoOutput("cameraQueue", kCVPixelFormatType_32BGRA, framesPerSecond, true,
                                   [this](const CaptureFrame& frame) { CaptureOutput(frame); });
  const std::string preset = ChoosePreset(*m_CaptureSession, width);
  if (!preset.empty()) m_CaptureSession->SetSessionPreset(preset);
}

// Members are destroyed in reverse order, so without this call the mutex would go before the
// session whose callback locks it.
MyAVController::~MyAVController() { Stop(); }

std::string MyAVController::ChoosePreset(const CaptureSession& session, int requestedWidth) {
  static const char* const kPresets[] = {kAVCaptureSessionPresetLow, kAVCaptureSessionPresetMedium,
                                         kAVCaptureSessionPreset640x480,
                                         kAVCaptureSessionPreset1280x720};
  std::string choice;
  int choiceWidth = 0;
  for (const char* preset : kPresets) {
    int width = 0, height = 0;
    if (!session.CanSetSessionPreset(preset) || !GetPresetSize(preset, &width, &height)) continue;
    // Only a strictly smaller distance replaces the choice: for a request of 960, a width of 1280
    // does not displace 640, as both are 320 away. A request of 0 ends with the narrowest accepted
    // preset.
    if (choice.empty() ||
        std::abs(width - requestedWidth) < std::abs(choiceWidth - requestedWidth)) {
      choice = preset;
      choiceWidth = width;
    }
  }
  return choice;
}

void MyAVController::Start() {
  if (m_CaptureSession) m_CaptureSession->StartRunning();
}

void MyAVController::Pause() {
  if (m_CaptureSession) m_CaptureSession->StopRunning();
}

void MyAVController::Stop() {
  if (!m_CaptureSession) return;
  m_CaptureSession->StopRunning();
  m_CaptureSession.reset();
}

void MyAVController::SetImageBuffer(uint32_t* buffer, int rowTexels, int width, int height) {
  m_ImageBuffer = buffer;
  m_BufferRowTexels = rowTexels;
  m_BufferWidth = width;
  m_BufferHeight = height;
}

void MyAVController::CaptureOutput(const CaptureFrame& frame) {
  std::lock_guard<std::mutex> lock(m_BufferMutex);
  // The size is published even when there is no buffer yet, because Update needs it to allocate
  // one.
  m_Width.store(frame.width, std::memory_order_release);
  m_Height.store(frame.height, std::memory_order_release);
  if (m_ImageBuffer != nullptr && frame.baseAddress != nullptr) {
    // A camera that changes its frame size after the buffer was made never writes past it.
    const int width = std::min(frame.width, m_BufferWidth);
    const int height = std::min(frame.height, m_BufferHeight);
    // Rows are copied one by one because the two strides differ in general: the source counts
    // bytes and may pad its rows, the destination counts texels and may be wider than the picture.
    for (int y = 0; y < height; ++y)
      std::memcpy(m_ImageBuffer + static_cast<size_t>(y) * m_BufferRowTexels,
                  frame.baseAddress + frame.bytesPerRow * y, static_cast<size_t>(width) * 4);
  }
  m_IsUpdated.store(true, std::memory_order_release);
}

WebCamTexture::WebCamTexture(MemoryLabel label, ObjectCreationMode mode)
    : BaseVideoTexture(label, mode) {}

WebCamTexture::~WebCamTexture() { DestroyCapture(); }

int WebCamTexture::GetBufferTextureFormat() const { return kTexFormatBGRA32; }

std::vector<WebCamTexture::CameraDevice> WebCamTexture::GetDevices() {
  std::vector<CameraDevice> devices;
  const CaptureFramework& framework = GetCaptureFramework();
  if (!framework.deviceClassExists) {
    LogAt(kLogModeError,
          "Video Capture is not available on this device. Make sure you are running iOS 4.0 or "
          "newer",
          kVideoTextureSite);
    return devices;
  }
  for (const CaptureDeviceInfo& info : framework.devices) {
    CameraDevice device;
    device.name = info.localizedName;
    // The suffix is added to the name as already extended, so three cameras called Cam become Cam,
    // Cam 1 and Cam 1 2.
    int suffix = 1;
    auto taken = [&](const std::string& name) {
      return std::any_of(devices.begin(), devices.end(),
                         [&](const CameraDevice& other) { return other.name == name; });
    };
    while (taken(device.name)) device.name += " " + std::to_string(suffix++);
    device.flags = info.position == 2 ? 1 : 0;
    devices.push_back(std::move(device));
  }
  return devices;
}

void WebCamTexture::CreateCapture() {
  const std::vector<CameraDevice> devices = GetDevices();
  int index = -1;
  if (m_DeviceName.empty()) {
    if (devices.empty()) {
      LogAt(kLogModeError,
            "No available webcams are found. Either there is no webcam connected, or they are all "
            "in use by other applications (like Skype).",
            kVideoTextureSite);
      return;
    }
    index = 0;
  } else {
    for (size_t i = 0; i < devices.size(); ++i) {
      if (devices[i].name == m_DeviceName) {
        // The position doubles as the capture device index, which holds because GetDevices keeps
        // the framework's order and leaves no device out.
        index = static_cast<int>(i);
        break;
      }
    }
    if (index < 0) {
      LogAt(kLogModeError, "Cannot find webcam device " + m_DeviceName + ".", kVideoTextureSite);
      return;
    }
  }
  // Only the integer part of the rate counts; a rate below one frame a second asks for the
  // camera's own rate instead of a zero frame duration.
  const float fps = std::isfinite(m_RequestedFPS) ? m_RequestedFPS : 0.0f;
  // The cap is applied before the cast to keep it within int range: 29.97 gives 29, 5000 gives
  // 1000, and 0.5 or a NaN gives 0.
  const int rate = fps >= 1.0f ? static_cast<int>(std::min(fps, 1000.0f)) : 0;
  m_Capture = std::make_unique<MyAVController>(index, m_RequestedWidth, m_RequestedHeight, rate);
  m_CaptureCreated = true;
}

void WebCamTexture::DestroyCapture() {
  if (!m_Capture) return;
  m_Capture->Stop();
  {
    // The mutex lives inside the controller, so this block must end and unlock it before the reset
    // below destroys it.
    std::lock_guard<std::mutex> lock(m_Capture->GetBufferMutex());
    m_Capture->SetImageBuffer(nullptr, 0, 0, 0);
  }
  m_Capture.reset();
  m_CaptureCreated = false;
}

void WebCamTexture::Play() {
  // A paused capture is resumed, not rebuilt, so a device, size or rate set meanwhile counts only
  // after Stop.
  if (!m_Capture) CreateCapture();
  if (m_Capture) m_Capture->Start();
  BaseVideoTexture::Play();
}

void WebCamTexture::Pause() {
  if (m_Capture) m_Capture->Pause();
  BaseVideoTexture::Pause();
}

void WebCamTexture::Stop() {
  if (m_Capture) {
    DestroyCapture();
    ReleaseVideoMemory();
  }
  BaseVideoTexture::Stop();
}

void WebCamTexture::Update() {
  // The flag is read without the lock, so the main thread never waits for the capture queue when
  // no new frame is there.
  if (!m_Capture || !m_Capture->IsUpdated()) return;
  std::lock_guard<std::mutex> lock(m_Capture->GetBufferMutex());
  if (!m_Capture->HasImageBuffer() && m_Capture->GetWidth() > 0) {
    const int width = m_Capture->GetWidth();
    const int height = m_Capture->GetHeight();
    InitVideoMemory(width, height);
    // Without memory the controller keeps no buffer, and the allocation is tried again on the next
    // frame.
    if (GetImageBuffer() != nullptr)
      m_Capture->SetImageBuffer(GetImageBuffer(), GetBufferWidth(), width, height);
  }
  UploadTextureData();
  // Cleared while the lock is still held: CaptureOutput sets the flag under the same lock, so a
  // frame arriving during the upload keeps its mark.
  m_Capture->ClearUpdated();
}
