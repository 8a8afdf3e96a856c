// A shader property name as a small integer: run-time names count up from 0, built-in device
// parameters carry their table in the top two bits (vector 0x40000000, matrix 0x80000000,
// texture 0xC0000000). Ordered and compared by the signed index.
#pragma once

#include <string>

namespace ShaderLab {

enum {
  kBuiltinNameMask = 0xC0000000u,
  kBuiltinVectorFlag = 0x40000000u,
  kBuiltinMatrixFlag = 0x80000000u,
  kBuiltinTexEnvFlag = 0xC0000000u,
  kBuiltinIndexMask = 0x3FFFFFFFu,
};

struct PropertyName {
  int index = -1;

  PropertyName() = default;
  explicit PropertyName(int i) : index(i) {}
  explicit PropertyName(const char* text) { Init(text); }
  explicit PropertyName(const std::string& text) { Init(text.c_str()); }

  // Registers the text when it is new; safe to call from any thread.
  void Init(const char* text);
  // "<noninit>" for -1 and for run-time indices never handed out; for an alias, its main name.
  const char* GetName() const;
  bool IsValid() const { return index != -1; }

  bool operator==(const PropertyName& o) const { return index == o.index; }
  bool operator!=(const PropertyName& o) const { return index != o.index; }
  bool operator<(const PropertyName& o) const { return index < o.index; }

 private:
  // The registry's own look-up, under its lock.
  void InitLocked(const char* text);
};

inline bool IsBuiltinName(int index) {
  return (static_cast<unsigned>(index) & kBuiltinNameMask) != 0;
}
inline bool IsBuiltinVectorName(int index) {
  return (static_cast<unsigned>(index) & kBuiltinNameMask) == kBuiltinVectorFlag;
}
inline bool IsBuiltinMatrixName(int index) {
  return (static_cast<unsigned>(index) & kBuiltinNameMask) == kBuiltinMatrixFlag;
}
inline bool IsBuiltinTexEnvName(int index) {
  return (static_cast<unsigned>(index) & kBuiltinNameMask) == kBuiltinTexEnvFlag;
}
inline int GetBuiltinIndex(int index) {
  return static_cast<int>(static_cast<unsigned>(index) & kBuiltinIndexMask);
}

// Frees every registered text and the built-in name tables; a later Init builds them again.
// The run-time counter keeps its value.
void CleanupPropertyNames();

}  // namespace ShaderLab
