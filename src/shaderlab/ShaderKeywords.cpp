/*
 * Hands out keyword bit numbers from a table that is built on first use, with the registry mutex
 * held. A number is the table's size at the moment of registration, so entries must not be removed
 * one by one.
 */
#include "shaderlab/ShaderKeywords.h"

#include <map>

#include "shaderlab/ShaderLabLocks.h"

namespace ShaderLab {

uint64_t g_ShaderKeywords = 0;

namespace {

std::map<std::string, int>* gKeywords = nullptr;

// The position in this array is the bit number: SPOT is 0, HDR_LIGHT_PREPASS_ON is 18, and the
// first new keyword gets 19.
const char* const kBuiltinKeywords[] = {
    "SPOT",           "DIRECTIONAL",      "DIRECTIONAL_COOKIE",    "POINT",
    "POINT_COOKIE",   "SHADOWS_OFF",      "SHADOWS_DEPTH",         "SHADOWS_SCREEN",
    "SHADOWS_CUBE",   "SHADOWS_SOFT",     "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE",
    "LIGHTMAP_OFF",   "LIGHTMAP_ON",      "DIRLIGHTMAP_OFF",       "DIRLIGHTMAP_ON",
    "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "HDR_LIGHT_PREPASS_ON"};

}  // namespace

int CreateShaderKeyword(const std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(GetRegistryMutex());
  if (gKeywords == nullptr) {
    gKeywords = new std::map<std::string, int>;
    for (const char* name : kBuiltinKeywords)
      gKeywords->emplace(name, static_cast<int>(gKeywords->size()));
  }
  auto it = gKeywords->find(text);
  if (it != gKeywords->end()) return it->second;
  // Known names are still found when the table is full. The 64 returned for a new one is out of
  // range, so the enable and disable functions ignore it.
  if (gKeywords->size() >= kMaxShaderKeywords) return kMaxShaderKeywords;
  const int bit = static_cast<int>(gKeywords->size());
  gKeywords->emplace(text, bit);
  return bit;
}

void CleanupShaderKeywords() {
  std::lock_guard<std::recursive_mutex> lock(GetRegistryMutex());
  delete gKeywords;
  gKeywords = nullptr;
}

}  // namespace ShaderLab
