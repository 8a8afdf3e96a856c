#include "gfx/DevicePlatformInfo.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

DevicePlatformInfo MakeLinuxInfo() {
  DevicePlatformInfo info;
  struct sysinfo si;
  if (sysinfo(&si) == 0)
    info.physicalMemoryMB =
        static_cast<int>((static_cast<unsigned long long>(si.totalram) * si.mem_unit) >> 20);
  const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  info.processorCount = cpus > 0 ? static_cast<int>(cpus) : 1;
  return info;
}

DevicePlatformInfo& Info() {
  static DevicePlatformInfo info = MakeLinuxInfo();
  return info;
}

std::vector<int> ParseVersion(const std::string& v) {
  std::vector<int> parts;
  size_t i = 0;
  while (i < v.size()) {
    parts.push_back(std::atoi(v.c_str() + i));
    const size_t dot = v.find('.', i);
    if (dot == std::string::npos) break;
    i = dot + 1;
  }
  return parts;
}

int CompareVersions(const std::string& a, const std::string& b) {
  std::vector<int> x = ParseVersion(a), y = ParseVersion(b);
  const size_t n = x.size() > y.size() ? x.size() : y.size();
  x.resize(n, 0);
  y.resize(n, 0);
  for (size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

}  // namespace

const DevicePlatformInfo& GetDevicePlatformInfo() { return Info(); }
void SetDevicePlatformInfo(const DevicePlatformInfo& info) { Info() = info; }

int EstimateVideoMemoryMB(int m) {
  if (m <= 0) return 0;
  int p = 1;
  while (p < m) p <<= 1;
  const int a = p - m < p / 4 ? p - m : p / 4;
  return a > m / 16 ? a : m / 16;
}

bool IsVersionInRange(const std::string& version, const std::string& from, const std::string& to) {
  return CompareVersions(version, from) >= 0 && CompareVersions(version, to) < 0;
}
