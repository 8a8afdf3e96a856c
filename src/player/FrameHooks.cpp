/*
 * Holds the single slot table, built empty on first use.
 */
#include "player/FrameHooks.h"

FrameHooks& GetFrameHooks() {
  static FrameHooks hooks;
  return hooks;
}
