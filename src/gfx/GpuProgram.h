// The device-side object of one compiled GPU program. The program kinds (GLSL on OpenGL ES 2.0)
// derive from it; the device binds them through SetShaders.
#pragma once

enum GpuProgramImplType { kGpuProgramNone = -1, kGpuProgramGLES20 = 2 };

class GpuProgram {
 public:
  virtual ~GpuProgram() = default;
  // Device-specific hook; the GLSL ES program does nothing here.
  virtual void DeviceHook() = 0;

  int GetImplType() const { return m_ImplType; }
  bool IsSupported() const { return !m_NotSupported; }
  // Marks a program the device cannot run (for example, more samplers than texture units).
  void SetNotSupported() { m_NotSupported = true; }

 protected:
  int m_ImplType = kGpuProgramNone;
  bool m_NotSupported = false;
  bool m_Unused = false;
};
