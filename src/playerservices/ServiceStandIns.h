// The services that the pages call but that are built later: the Twitter service manager. Each
// has the interface its callers use and no behaviour of its own: it records the call
// (SdkRuntime's recorder) and answers what a service that has nothing to do answers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZQAbstractServerData;

// The Twitter service manager: this device has no tweet composer.
class ZQTwitterServiceManager {
 public:
  static bool canSendTweet();
};
