/*
 * Each mutex is created on first use, which makes it usable during static initialisation, and its
 * owning thread may lock it again.
 */
#include "shaderlab/ShaderLabLocks.h"

namespace ShaderLab {

std::recursive_mutex& GetRegistryMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

std::recursive_mutex& GetParseMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

}  // namespace ShaderLab
