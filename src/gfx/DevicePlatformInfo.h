// What the graphics set-up asks of the device it runs on: physical memory, CPU count, and the
// model and system version that some driver workarounds key on. Filled from Linux on first use;
// tests replace it.
#pragma once

#include <string>

struct DevicePlatformInfo {
  int physicalMemoryMB = 0;
  int processorCount = 1;
  int deviceModel = 0;  // 10: the family whose colour-mask workaround applies
  std::string systemVersion = "5.1";
};

const DevicePlatformInfo& GetDevicePlatformInfo();
void SetDevicePlatformInfo(const DevicePlatformInfo& info);

// Video memory estimate from physical megabytes m: P the smallest power of two >= m,
// max(m / 16, min(P - m, P / 4)).
int EstimateVideoMemoryMB(int physicalMB);

// Whether version (dotted numbers) lies in [from, to).
bool IsVersionInRange(const std::string& version, const std::string& from, const std::string& to);
