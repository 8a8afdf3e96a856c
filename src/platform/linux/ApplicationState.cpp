#include "platform/linux/ApplicationState.h"

ApplicationState& GetApplicationState() {
  static ApplicationState state;
  return state;
}
