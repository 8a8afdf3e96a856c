// Shader keywords: names by which GPU program variants are chosen, each with a bit number below
// 64 (the built-in ones fixed at 0 to 18), and the global keyword state lights, render loops and
// scripts switch.
#pragma once

#include <cstdint>
#include <string>

namespace ShaderLab {

enum { kMaxShaderKeywords = 64 };

// The bit number of the text, registering it when new; 64 once 64 keywords exist.
int CreateShaderKeyword(const std::string& text);
void CleanupShaderKeywords();

// The global keyword state: bit n set when keyword n is on.
extern uint64_t g_ShaderKeywords;
inline void EnableShaderKeyword(int n) {
  if (n >= 0 && n < kMaxShaderKeywords) g_ShaderKeywords |= (uint64_t(1) << n);
}
inline void DisableShaderKeyword(int n) {
  if (n >= 0 && n < kMaxShaderKeywords) g_ShaderKeywords &= ~(uint64_t(1) << n);
}
inline bool IsShaderKeywordEnabled(int n) {
  return n >= 0 && n < kMaxShaderKeywords && (g_ShaderKeywords & (uint64_t(1) << n)) != 0;
}

}  // namespace ShaderLab
