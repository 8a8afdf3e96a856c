// Small device and system queries: standard folders, backup exclusion of cache files, the
// system language, the device model and generation, screen density and sleep, the system
// version test, network reachability, the text copy buffer and the physical memory. The device
// facts come from the device profile (platform/linux/DeviceModel.h); the rest from Linux.
#pragma once

#include <string>

// The folders of the platform services: the bundle, caches, library and documents folders.
std::string GetBundlePath();
std::string GetCachesFolder();
std::string GetLibraryFolder();

// Marks a cache file or folder as not to be backed up (the extended attribute
// "user.com.apple.MobileBackup" set to the byte 1); 0 on success, else -1 with errno set.
int ExcludeFromBackup(const std::string& path);

// The language number of a language code such as "pt-PT", "zh_Hans" or "iw" (its first two
// letters, any case): 0-39, 40 for unknown.
int LanguageNumberForCode(const std::string& code);
// The first preferred language of the user (LANGUAGE, else LC_ALL, LC_MESSAGES, LANG) as a
// language number; computed on the first call.
int GetSystemLanguage();
// Replaces what GetSystemLanguage answers (tests); a negative number goes back to the
// environment's language.
void SetSystemLanguage(int number);

// The machine name's generation number ("iPhone4,1" 11, any "iPad3," 12, ... unknown 0).
int DeviceGenerationForMachine(const std::string& machine);
int GetDeviceGeneration();  // of the device profile's machine
// "iPhone", "iPad" or "iPod touch" from the profile's machine name.
std::string GetDeviceModel();
// 160 dots per inch (130 on a tablet machine "iPad...") times the screen scale.
float GetScreenDPI();

// The idle-timer setting: whether the screen may darken while the game runs (true at start).
void SetScreenCanDarken(bool allow);
bool GetScreenCanDarken();

// Whether the profile's system version v satisfies min <= v < max (numeric, part by part).
bool IsSystemVersionInRange(const std::string& min, const std::string& max);
// -1, 0 or 1 as version a is below, equal to or above b ("4.10" is above "4.9").
int CompareVersionTexts(const std::string& a, const std::string& b);

// Reachability flags (2 reachable, 4 connection required, 0x40000 cellular) as the answer:
// 0 not reachable, 1 through the carrier's data network, 2 through a local network.
int ReachabilityForFlags(unsigned flags);
// The answer for this machine: a running interface other than loopback with an address is a
// local network.
int GetInternetReachability();

// The GUI's copy buffer: a process-wide text, initially empty (not the system clipboard).
std::string GetCopyBuffer();
void SetCopyBuffer(const std::string& text);

// Total physical memory in MiB, read once from /proc/meminfo; 0 (and tried again next time)
// when it cannot be read.
int GetPhysicalMemoryMB();
