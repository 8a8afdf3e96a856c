// The device services the pages ask: the Twitter service manager, which answers from the
// system's tweet composer as the social family of the plug-in stand-in keeps it (the same
// composer the game's TwitterBinding asks). Each call is recorded (SdkRuntime's recorder).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZQAbstractServerData;

// The Twitter service manager: whether the system's composer exists and the user can send a tweet.
class ZQTwitterServiceManager {
 public:
  static bool canSendTweet();
};
