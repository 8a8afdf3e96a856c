// The shader language's process-wide tables (property names, tag names, keywords) are filled by
// whichever thread reads shader or material data, the loading thread included. One registry
// mutex serialises every change and lookup of them; the parse mutex lets one parse run at a time.
#pragma once

#include <mutex>

namespace ShaderLab {

std::recursive_mutex& GetRegistryMutex();
std::recursive_mutex& GetParseMutex();

}  // namespace ShaderLab
