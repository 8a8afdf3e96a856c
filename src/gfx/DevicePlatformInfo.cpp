/*
 * Holds one process-wide record of device facts, filled from Linux on first access and replaceable
 * as a whole, beside two helpers that size video memory and test version ranges.
 */
#include "gfx/DevicePlatformInfo.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include "platform/DeviceInfo.h"

namespace {

DevicePlatformInfo MakeLinuxInfo() {
  DevicePlatformInfo info;
  struct sysinfo si;
  // If sysinfo fails, the memory stays 0, for which EstimateVideoMemoryMB gives 0.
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

}  // namespace

const DevicePlatformInfo& GetDevicePlatformInfo() { return Info(); }
void SetDevicePlatformInfo(const DevicePlatformInfo& info) { Info() = info; }

int EstimateVideoMemoryMB(int m) {
  if (m <= 0) return 0;
  int p = 1;
  while (p < m) p <<= 1;
  // For m = 768, p is 1024 and a is 256; for m = 1000, a is only 24, so m / 16 = 62 is returned.
  const int a = p - m < p / 4 ? p - m : p / 4;
  return a > m / 16 ? a : m / 16;
}

bool IsVersionInRange(const std::string& version, const std::string& from, const std::string& to) {
  return CompareVersionTexts(version, from) >= 0 && CompareVersionTexts(version, to) < 0;
}
