#include "shaderlab/ShaderLab.h"

#include <climits>

#include "gfx/GfxDevice.h"
#include "shaderlab/BuiltinParams.h"
#include "shaderlab/PropertyName.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/ShaderKeywords.h"
#include "shaderlab/TagNames.h"
#include "shaderlab/TexEnv.h"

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
  if (IsGfxDevice()) InstallBuiltinTexEnvs(GetGfxDevice().GetBuiltinParamValues());
}

void ShutdownShaderLab() {
  PropertySheet* global = g_GlobalProperties;
  g_GlobalProperties = nullptr;
  if (global != nullptr) global->Release();
  DestroyFallbackTexEnvs();
  CleanupPropertyNames();
  ClearTagNames();
  CleanupShaderKeywords();
  gStarted = false;
}

bool IsShaderLabStarted() { return gStarted; }

}  // namespace ShaderLab
