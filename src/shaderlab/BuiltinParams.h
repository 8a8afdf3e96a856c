// The shader language's view of the device's built-in shader parameters: name lookups over the
// built-in vector, matrix and texture tables, and the values stored under them. Property names
// with a built-in flag read and write these values instead of any sheet.
#pragma once

class Matrix4x4f;
struct Vector4f;
struct BuiltinShaderParamValues;

namespace ShaderLab {

class TexEnv;

enum { kBuiltinVectorCount = 96, kBuiltinMatrixCount = 12, kBuiltinTexEnvCount = 14 };

// Index in the table (aliases give their main entry's index), or -1.
int LookupBuiltinVector(const char* name);
int LookupBuiltinMatrix(const char* name);
int LookupBuiltinTexEnv(const char* name);
// Main name of an entry, "" when out of range.
const char* BuiltinVectorName(int index);
const char* BuiltinMatrixName(int index);
const char* BuiltinTexEnvName(int index);

Vector4f& BuiltinVectorValue(int index);
Matrix4x4f& BuiltinMatrixValue(int index);
// The built-in texture environments, owned by the shader language (one set per process, like
// the device, whose record points at them).
TexEnv& BuiltinTexEnvValue(int index);

// Points a device's record at the shader language's built-in texture environments.
void InstallBuiltinTexEnvs(BuiltinShaderParamValues& values);

void CreateBuiltinNameTables();
void DestroyBuiltinNameTables();

}  // namespace ShaderLab
