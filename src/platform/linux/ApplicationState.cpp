#include "platform/linux/ApplicationState.h"

// Never destroyed: the SDK may be released from a static destructor that runs after this
// object's would have (one of an object made before it), and must find it whole.
ApplicationState& GetApplicationState() {
  static ApplicationState& state = *new ApplicationState();
  return state;
}
