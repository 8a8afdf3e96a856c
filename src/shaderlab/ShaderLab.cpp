/*
 * Brings the shader language's shared objects up and takes them down again, with a flag that makes
 * a repeated start harmless. Shutdown clears the flag, so a later start builds everything anew.
 */
#include "shaderlab/ShaderLab.h"

#include <climits>

#include "gfx/GfxDevice.h"
#include "gfx/gles11/GfxDeviceGLES.h"
#include "shaderlab/BuiltinParams.h"
#include "shaderlab/Pass.h"
#include "shaderlab/PropertyName.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/ShaderKeywords.h"
#include "shaderlab/TagNames.h"
#include "shaderlab/TexEnv.h"
#include "shaderlab/gles20/GpuProgramsGLES20.h"

namespace ShaderLab {

int g_GlobalMaximumLOD = INT_MAX;

namespace {
bool gStarted = false;
}

void StartShaderLab() {
  if (gStarted) return;
  gStarted = true;
  g_GlobalMaximumLOD = INT_MAX;
  g_GlobalProperties = new PropertySheet;
  CreateFallbackTexEnvs();
  SetApplyTextureStageFunc(ApplyTextureStage);
  SetDescribeTextureStageFunc(DescribeTextureStage);
  InstallGpuProgramsGLES20();
  // The built-in texture environments need a device, so this step is skipped when none exists yet.
  if (IsGfxDevice()) InstallBuiltinTexEnvs(GetGfxDevice().GetBuiltinParamValues());
}

void ShutdownShaderLab() {
  PropertySheet* global = g_GlobalProperties;
  // The pointer is cleared before the release, so code that runs during the sheet's destruction
  // finds no global sheet instead of a dying one.
  g_GlobalProperties = nullptr;
  if (global != nullptr) global->Release();
  DestroyFallbackTexEnvs();
  SetDescribeTextureStageFunc(nullptr);
  CleanupPropertyNames();
  ClearTagNames();
  CleanupShaderKeywords();
  gStarted = false;
}

bool IsShaderLabStarted() { return gStarted; }

}  // namespace ShaderLab
