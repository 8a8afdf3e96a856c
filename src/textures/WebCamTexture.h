// WebCamTexture: a video texture fed by a device camera. Its capture controller owns the capture
// session and copies each camera frame into the texture's image buffer on the session's serial
// queue ("cameraQueue"); once per frame the main thread uploads the latest frame.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "textures/BaseVideoTexture.h"

class CaptureSession;
struct CaptureFrame;

// The capture of one camera and the hand-over of its frames to the texture. The buffer lock is
// held while a frame is copied, while the texture uploads, and while the buffer is handed over
// or taken back, so that neither side reads or frees what the other writes.
class MyAVController {
 public:
  // Builds the capture of the camera at deviceIndex: a BGRA output on "cameraQueue" at
  // framesPerSecond, and the preset closest in width to the requested width.
  MyAVController(int deviceIndex, int width, int height, int framesPerSecond);
  ~MyAVController();
  MyAVController(const MyAVController&) = delete;
  MyAVController& operator=(const MyAVController&) = delete;

  void Start();
  void Pause();
  // Stops the session and releases it; no frame is copied afterwards.
  void Stop();

  // On the capture queue: copies the frame into the image buffer when there is one.
  void CaptureOutput(const CaptureFrame& frame);

  CaptureSession* GetCaptureSession() const { return m_CaptureSession.get(); }
  std::mutex& GetBufferMutex() { return m_BufferMutex; }
  // Under the buffer lock: the buffer frames are copied into, its row length in texels and the
  // largest picture it holds.
  void SetImageBuffer(uint32_t* buffer, int rowTexels, int width, int height);
  bool HasImageBuffer() const { return m_ImageBuffer != nullptr; }
  bool IsUpdated() const { return m_IsUpdated.load(std::memory_order_acquire); }
  void ClearUpdated() { m_IsUpdated.store(false, std::memory_order_release); }
  int GetWidth() const { return m_Width.load(std::memory_order_acquire); }
  int GetHeight() const { return m_Height.load(std::memory_order_acquire); }

  // The preset walk: each accepted preset that is the first one or strictly closer in width to
  // the requested width than the current choice; empty when none is accepted.
  static std::string ChoosePreset(const CaptureSession& session, int requestedWidth);

 private:
  std::unique_ptr<CaptureSession> m_CaptureSession;
  std::mutex m_BufferMutex;
  uint32_t* m_ImageBuffer = nullptr;
  int m_BufferRowTexels = 0;
  int m_BufferWidth = 0;
  int m_BufferHeight = 0;
  std::atomic<bool> m_IsUpdated{false};
  std::atomic<int> m_Width{0};
  std::atomic<int> m_Height{0};
};

class WebCamTexture : public BaseVideoTexture {
  DECLARE_OBJECT_CLASS(WebCamTexture, BaseVideoTexture, 158)
 public:
  WebCamTexture(MemoryLabel label, ObjectCreationMode mode);
  ~WebCamTexture() override;

  void Update() override;
  void Play() override;
  void Pause() override;
  void Stop() override;
  int GetBufferTextureFormat() const override;

  void SetDevice(const std::string& name) { m_DeviceName = name; }
  const std::string& GetDevice() const { return m_DeviceName; }
  void SetRequestedWidth(int width) { m_RequestedWidth = width; }
  void SetRequestedHeight(int height) { m_RequestedHeight = height; }
  void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
  bool IsCaptureCreated() const { return m_CaptureCreated; }
  MyAVController* GetCapture() const { return m_Capture.get(); }

  // A camera of the device list: its unique name and flags (bit 0: it faces the user).
  struct CameraDevice {
    std::string name;
    int flags = 0;
  };
  // The cameras, names made unique by " 1", " 2", ... suffixes; logs an error and answers none
  // when the system has no capture support.
  static std::vector<CameraDevice> GetDevices();

 private:
  void CreateCapture();
  void DestroyCapture();

  std::string m_DeviceName;
  int m_RequestedWidth = 0;
  int m_RequestedHeight = 0;
  float m_RequestedFPS = 0.0f;
  bool m_CaptureCreated = false;
  std::unique_ptr<MyAVController> m_Capture;
};
