/*
 * Builds the shared status bar record on the first call.
 */
#include "platform/linux/ViewModels.h"

StatusBarModel& GetStatusBar() {
  static StatusBarModel statusBar;
  return statusBar;
}
