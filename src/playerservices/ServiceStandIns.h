// The services that session start and the identity change call but that are built later: the
// Game Center post queue. Each has the interface its callers use and no
// behaviour of its own: it records the call (SdkRuntime's recorder) and answers what a service
// that has nothing to do answers.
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

class ZQGameCenterPostManager {
 public:
  void startPosting();
  void retryAllPosts();
};
