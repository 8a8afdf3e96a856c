// Fixed-function settings that may be constants or property references, evaluated against a
// property sheet at each pass application; the property lookups they use (built-in storage,
// the sheet, the global sheet, the default); and the vertex channel binding records.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/ChannelBindings.h"
#include "math/Matrix4x4f.h"
#include "math/Vector4f.h"

class ShaderErrors;

namespace ShaderLab {

class PropertySheet;

// Never fail: -1 gives the default, a built-in flag reads the device's storage (no sheet can
// override it), then the sheet, then the global sheet, then the default.
float GetFloatProperty(const PropertySheet* sheet, int name);
Vector4f GetVectorProperty(const PropertySheet* sheet, int name);
Matrix4x4f GetMatrixProperty(const PropertySheet* sheet, int name);

struct FloatValue {
  float val = 0.0f;
  int ref = -1;  // property name index; -1: constant

  void SetConstant(float v) {
    val = v;
    ref = -1;
  }
  void SetProperty(int name) { ref = name; }
  bool IsConstant() const { return ref == -1; }
  float Evaluate(const PropertySheet* sheet) const {
    return ref == -1 ? val : GetFloatProperty(sheet, ref);
  }
};

struct VectorValue {
  FloatValue x, y, z, w;
  int ref = -1;  // whole-vector property; -1: per component

  void Set(float inX, float inY, float inZ, float inW) {
    x.SetConstant(inX);
    y.SetConstant(inY);
    z.SetConstant(inZ);
    w.SetConstant(inW);
    ref = -1;
  }
  // Inline: passes evaluate their colours on every apply, mostly constants.
  Vector4f Evaluate(const PropertySheet* sheet) const {
    if (ref != -1) return GetVectorProperty(sheet, ref);
    return Vector4f(x.Evaluate(sheet), y.Evaluate(sheet), z.Evaluate(sheet), w.Evaluate(sheet));
  }
};

struct MatrixValue {
  Matrix4x4f matrix;
  int ref = -1;
  Matrix4x4f Evaluate(const PropertySheet* sheet) const {
    return ref == -1 ? matrix : GetMatrixProperty(sheet, ref);
  }
};

// "VERTEX" 0 ... "TANGENT" 5 after ASCII upper-casing; -1 otherwise.
int GetSourceChannel(const std::string& name);
// Adds "Invalid channel binding (%d to %d)" at line 0 when the pair is not allowed.
bool IsValidChannelBinding(int source, int target, ShaderErrors& errors);

struct ParserChannels {
  int sources[kVertexCompCount];
  uint32_t targetMask = 0;
  uint32_t sourceMask = 0;

  ParserChannels() {
    for (int& s : sources) s = -1;
  }
  // With validate, an invalid pair is reported into errors and not bound.
  void Bind(int source, int target, bool validate, ShaderErrors* errors);
  void MergeFrom(const ParserChannels& other);
};

ChannelBindings ChannelBindingsFromParser(const ParserChannels& channels);

}  // namespace ShaderLab
