/*
 * Routes the shader language's reads and writes of built-in parameters to the record of the
 * current device, or to one process-wide record while there is no device. Vectors and matrices
 * live inside that record, whereas the texture environments live in a static array here and the
 * record just points at them. Name lookups and the tables behind them are passed straight on to
 * the gfx functions.
 */
#include "shaderlab/BuiltinParams.h"

#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDevice.h"
#include "shaderlab/TexEnv.h"

namespace ShaderLab {

namespace {

// Values used while no device exists (tools, tests, loading before graphics start-up).
BuiltinShaderParamValues& DevicelessValues() {
  static BuiltinShaderParamValues values;
  return values;
}

// Decided anew on each call, so a reference fetched before a device exists stays with the
// deviceless record.
BuiltinShaderParamValues& Values() {
  return IsGfxDevice() ? GetGfxDevice().GetBuiltinParamValues() : DevicelessValues();
}

TexEnv* BuiltinTexEnvs() {
  static TexEnv texEnvs[kBuiltinTexEnvCount];
  return texEnvs;
}

}  // namespace

int LookupBuiltinVector(const char* name) { return FindBuiltinVector(name); }
int LookupBuiltinMatrix(const char* name) { return FindBuiltinMatrix(name); }
int LookupBuiltinTexEnv(const char* name) { return FindBuiltinTexEnv(name); }

static const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }
const char* BuiltinVectorName(int index) { return OrEmpty(GetBuiltinVectorName(index)); }
const char* BuiltinMatrixName(int index) { return OrEmpty(GetBuiltinMatrixName(index)); }
const char* BuiltinTexEnvName(int index) { return OrEmpty(GetBuiltinTexEnvName(index)); }

// The index goes straight into the array: a failed lookup's -1 has to be caught by the caller.
Vector4f& BuiltinVectorValue(int index) { return Values().vectors[index]; }
Matrix4x4f& BuiltinMatrixValue(int index) { return Values().matrices[index]; }
TexEnv& BuiltinTexEnvValue(int index) {
  // A device made after the shader language started learns where the environments live here.
  BuiltinShaderParamValues& values = Values();
  // One null slot is taken to mean the record is still unfilled, so the call sets all of them.
  if (values.texEnvs[index] == nullptr) InstallBuiltinTexEnvs(values);
  return BuiltinTexEnvs()[index];
}

void InstallBuiltinTexEnvs(BuiltinShaderParamValues& values) {
  for (int i = 0; i < kBuiltinTexEnvCount; ++i) values.texEnvs[i] = &BuiltinTexEnvs()[i];
}

void CreateBuiltinNameTables() { CreateBuiltinParamTables(); }
void DestroyBuiltinNameTables() { DestroyBuiltinParamTables(); }

}  // namespace ShaderLab
