/*
 * Answers device queries from three sources: the platform services for folders, the device profile
 * for machine, version and screen scale, and Linux for language, network interfaces and memory.
 * Lookups that take their input as an argument are kept apart from the getters that fetch this
 * machine's value and pass it on, so the mappings can be used with any input. The darkening
 * setting and the copy buffer are process-wide state, the first atomic, the second behind a mutex.
 * Language and memory size are kept after the first successful determination.
 */
#include "platform/DeviceInfo.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <strings.h>
#include <sys/xattr.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

#include "platform/PlatformServices.h"
#include "platform/linux/DeviceModel.h"

namespace {

std::atomic<bool> g_ScreenCanDarken{true};
std::mutex g_CopyBufferMutex;
std::string g_CopyBuffer;

}  // namespace

std::string GetBundlePath() { return GetAppBundlePath(); }
std::string GetCachesFolder() { return GetUserCachesFolder(); }
std::string GetLibraryFolder() { return GetUserLibraryFolder(); }

int ExcludeFromBackup(const std::string& path) {
  const char value = 1;
  // The value is one byte without a terminator. Flags 0 creates the attribute or replaces an
  // existing one, so marking a path twice succeeds.
  return setxattr(path.c_str(), "user.com.apple.MobileBackup", &value, 1, 0);
}

int LanguageNumberForCode(const std::string& code) {
  // Several codes may share a number: "he" and "iw" are both 17, "id" and "in" both 20, "hr" and
  // "sr" both 31. A number therefore can't be turned back into one code.
  static const struct {
    const char* code;
    int number;
  } kLanguages[] = {
      {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},
      {"hr", 31}, {"cs", 7},  {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12},
      {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18},
      {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24},
      {"lt", 25}, {"no", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31},
      {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38},
      {"vi", 39},
  };
  if (code.size() < 2) return 40;
  for (const auto& language : kLanguages)
    if (strncasecmp(code.c_str(), language.code, 2) == 0) return language.number;
  return 40;
}

namespace {
int g_SystemLanguageOverride = -1;
}

void SetSystemLanguage(int number) { g_SystemLanguageOverride = number; }

int GetSystemLanguage() {
  // 0 is a real language number, so only negative values mean no override. Testing this first
  // leaves the remembered environment language untouched.
  if (g_SystemLanguageOverride >= 0) return g_SystemLanguageOverride;
  static const int language = [] {
    // LANGUAGE lists the preferred languages, first first; the locale variables name one.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(name);
      if (value == nullptr || *value == 0) continue;
      std::string first(value);
      first = first.substr(0, first.find(':'));
      // An empty first entry or a plain C locale names no language, so the next variable is tried:
      // with LC_ALL=C and LANG=de_DE.UTF-8 the answer is 15.
      if (first.empty() || first == "C" || first == "POSIX" || first.rfind("C.", 0) == 0) continue;
      // The first variable that names a language decides, even if its code is unknown and gives
      // 40.
      return LanguageNumberForCode(first);
    }
    return 40;
  }();
  return language;
}

int DeviceGenerationForMachine(const std::string& machine) {
  static const struct {
    const char* machine;
    int generation;
  } kMachines[] = {
      {"iPhone1,1", 1}, {"iPhone1,2", 2}, {"iPhone2,1", 3}, {"iPod1,1", 4},    {"iPod2,1", 5},
      {"iPod3,1", 6},   {"iPad1,1", 7},   {"iPhone3,1", 8}, {"iPhone3,2", 8},  {"iPod4,1", 9},
      {"iPad2,1", 10},  {"iPad2,2", 10},  {"iPad2,3", 10},  {"iPhone4,1", 11},
  };
  for (const auto& entry : kMachines)
    if (machine == entry.machine) return entry.generation;
  if (machine.rfind("iPad3,", 0) == 0) return 12;
  return 0;
}

int GetDeviceGeneration() { return DeviceGenerationForMachine(GetDevice().profile.machine); }

std::string GetDeviceModel() {
  const std::string& machine = GetDevice().profile.machine;
  if (machine.rfind("iPad", 0) == 0) return "iPad";
  if (machine.rfind("iPod", 0) == 0) return "iPod touch";
  return "iPhone";
}

float GetScreenDPI() {
  const DeviceProfile& profile = GetDevice().profile;
  const float base = profile.machine.rfind("iPad", 0) == 0 ? 130.0f : 160.0f;
  // A scale of zero or less counts as 1, so the density never drops to 0; a phone with scale 2
  // gives 320.
  return base * (profile.screenScale > 0.0f ? profile.screenScale : 1.0f);
}

void SetScreenCanDarken(bool allow) { g_ScreenCanDarken.store(allow); }
bool GetScreenCanDarken() { return g_ScreenCanDarken.load(); }

int CompareVersionTexts(const std::string& a, const std::string& b) {
  const char* p = a.c_str();
  const char* q = b.c_str();
  // Runs until both texts are used up. strtol yields 0 at the end of a text, so missing parts
  // count as 0 and "4" equals "4.0". Each pass moves past a part and its dot, which guarantees an
  // end even where no digits stand.
  while (*p != 0 || *q != 0) {
    const long x = std::strtol(p, const_cast<char**>(&p), 10);
    const long y = std::strtol(q, const_cast<char**>(&q), 10);
    if (x != y) return x < y ? -1 : 1;
    while (*p != 0 && *p != '.') ++p;  // anything else in a part ends its number
    while (*q != 0 && *q != '.') ++q;
    if (*p == '.') ++p;
    if (*q == '.') ++q;
  }
  return 0;
}

bool IsSystemVersionInRange(const std::string& min, const std::string& max) {
  const std::string& version = GetDevice().profile.systemVersion;
  return CompareVersionTexts(version, min) >= 0 && CompareVersionTexts(version, max) < 0;
}

int ReachabilityForFlags(unsigned flags) {
  constexpr unsigned kReachable = 2, kConnectionRequired = 4, kCellular = 0x40000;
  if ((flags & kReachable) == 0) return 0;
  // A connection that must first be established counts only on cellular: flags 6 give 0, while
  // 0x40006 gives 1.
  if ((flags & kConnectionRequired) != 0 && (flags & kCellular) == 0) return 0;
  return (flags & kCellular) != 0 ? 1 : 2;
}

int GetInternetReachability() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return 0;
  unsigned flags = 0;
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // Entries can come without an address, so this test must precede the read of sa_family below.
    if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_RUNNING) == 0) continue;
    const int family = entry->ifa_addr->sa_family;
    // Only IP addresses count, as the list also holds link-level entries. No other flag is ever
    // set here, so the final answer is 0 or 2, never 1.
    if (family == AF_INET || family == AF_INET6) flags |= 2;
  }
  freeifaddrs(list);
  return ReachabilityForFlags(flags);
}

std::string GetCopyBuffer() {
  std::lock_guard<std::mutex> lock(g_CopyBufferMutex);
  return g_CopyBuffer;
}

void SetCopyBuffer(const std::string& text) {
  std::lock_guard<std::mutex> lock(g_CopyBufferMutex);
  g_CopyBuffer = text;
}

int GetPhysicalMemoryMB() {
  static std::atomic<int> cached{0};
  // 0 stands for not yet known, so a failed read is not remembered. Threads arriving together may
  // each read the file, which costs time but does no harm.
  if (const int known = cached.load()) return known;
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line)) {
    long long kilobytes = 0;
    if (std::sscanf(line.c_str(), "MemTotal: %lld kB", &kilobytes) == 1 && kilobytes > 0) {
      // Shifting by 10 divides by 1024 and rounds down: 1000000 kB becomes 976.
      const int megabytes = int(kilobytes >> 10);
      cached.store(megabytes);
      return megabytes;
    }
  }
  return 0;
}
