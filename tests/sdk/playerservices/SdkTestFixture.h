// What every player-services test case starts from: temporary Documents/Caches/bundle folders, a
// main run loop on the virtual clock, a manual wall clock, the SDK's recorded calls on a call
// trace, the log captured, and every SDK singleton and stand-in reset before and after.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CallTrace.h"
#include "FakePlatform.h"
#include "LogCapture.h"
#include "platform/linux/RunLoop.h"

class SdkTest : public ::testing::Test {
 protected:
  SdkTest();
  ~SdkTest() override;

  // Runs one turn of the main loop (the queued main-thread work).
  void Turn();
  std::string DataStorePath() const;
  bool DataStoreFileContains(const std::string& text) const;
  // The recorded calls that begin with prefix, in order.
  std::vector<std::string> Calls(const std::string& prefix = "") const;
  std::vector<std::string> LogLines() const;
  // Starts the session as the launch does (edition object, core, user id, session start).
  void StartSession(const char* appId = "1234567890", const char* theme = "lantreltheme");
  // Copies a test theme ("lantreltheme" is there from the start; "flattheme" has no root
  // folder) into the bundle folder.
  static void InstallTheme(const std::string& name);
  static std::string ThemeArchivePath(const std::string& name);

  FakePlatform platform;
  RunLoop loop;
  CallTrace trace;
  LogCapture log;
};
