// What the application object answers about itself beyond its lifecycle events: the window list
// (front to back as the windows were made), the status bar's orientation, the icon badge, the
// multitasking answer and the user's preferred languages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ShellWindow;

struct ApplicationState {
  std::vector<ShellWindow*> windows;  // not owned; index 0 is the first window
  ShellWindow* keyWindow = nullptr;
  int statusBarOrientation = 1;  // interface orientation 1-4
  bool statusBarHidden = true;
  int iconBadgeNumber = 0;
  bool answersMultitasking = true;
  bool multitaskingSupported = true;
  bool answersInterfaceIdiom = true;
  std::vector<std::string> preferredLanguages = {"en"};
  // The shared URL cache's capacities in bytes (0: nothing is cached).
  int64_t urlCacheMemoryCapacity = 4 * 1024 * 1024;
  int64_t urlCacheDiskCapacity = 20 * 1024 * 1024;

  void Reset() { *this = ApplicationState(); }
};

ApplicationState& GetApplicationState();
