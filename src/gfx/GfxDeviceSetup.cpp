#include "gfx/DevicePlatformInfo.h"
#include "gfx/GLFunctions.h"
#include "gfx/GfxDevice.h"
#include "gfx/gles11/GfxDeviceGLES.h"
#include "gfx/gles20/GfxDeviceGLES20.h"

bool InitializeGfxDevice(int apiVersion) {
  GetDevicePlatformInfo();  // the processor count is asked first (not used here)
  GfxDevice* device = nullptr;
  if ((apiVersion == 1 || apiVersion == 2) && LoadGLFunctions()) {
    device =
        apiVersion == 2 ? static_cast<GfxDevice*>(CreateGfxDeviceGLES20()) : CreateGfxDeviceGLES();
  }
  SetGfxDevice(device);
  // Linear colour space needs sRGB reads and writes, which neither device has: gamma.
  return device != nullptr;
}

void ShutdownGfxDevice() {
  delete GetGfxDevicePtr();
  SetGfxDevice(nullptr);
}
