/*
 * Puts the process-wide state that a player-services test depends on under the test's control, and
 * hands it back afterwards. The constructor resets the SDK first, then switches networking, both
 * clocks, the main run loop and the call recorder to their test settings and installs the default
 * theme. A test then usually starts a session, drives queued work with Turn, and reads the effects
 * back from the call trace, the log or the saved store file.
 */
#include "SdkTestFixture.h"

#include <filesystem>

#include "platform/PlatformServices.h"
#include "platform/linux/AtomicFile.h"
#include "platform/linux/TimeSource.h"
#include "platform/linux/URLConnection.h"
#include "platform/linux/WallClock.h"
#include "playerservices/LantrelZorbaneSession.h"
#include "playerservices/PlayerServicesReset.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"

SdkTest::SdkTest() {
  ResetPlayerServicesForTests();
  URLConnection::SetLoopbackOnly(true);
  TimeSource::UseVirtualClock(true);
  WallClock::SetManual(1767225600.0);
  ZQSetMainRunLoop(&loop);
  ZQSetCallRecorder([](const std::string& call) { CallTrace::Record(call); });
  InstallTheme("lantreltheme");
}

std::string SdkTest::ThemeArchivePath(const std::string& name) {
  return std::string(KORVA_BINARY_DIR) + "/fixtures/themes/" + name + ".lantreltheme";
}

void SdkTest::InstallTheme(const std::string& name) {
  std::error_code error;
  std::filesystem::create_directories(GetAppBundlePath(), error);
  std::filesystem::copy_file(ThemeArchivePath(name),
                             GetAppBundlePath() + "/" + name + ".lantreltheme",
                             std::filesystem::copy_options::overwrite_existing, error);
}

// The body runs before the members are destroyed, so loop and trace still exist while the reset
// runs and the SDK is detached from them.
SdkTest::~SdkTest() {
  ResetPlayerServicesForTests();
  ZQSetCallRecorder(nullptr);
  ZQSetMainRunLoop(nullptr);
  WallClock::ClearManual();
  TimeSource::UseVirtualClock(false);
}

void SdkTest::Turn() {
  loop.RunOnce(0.0);
  // The store's deferred saves are written behind on its own thread: a turn ends with them on disk.
  ZQDataStore::waitForSharedInstanceSaves();
}

std::string SdkTest::DataStorePath() const { return ZQDataStore::saveFilePath(); }

bool SdkTest::DataStoreFileContains(const std::string& text) const {
  std::string bytes;
  return ReadWholeFile(DataStorePath(), &bytes) && bytes.find(text) != std::string::npos;
}

std::vector<std::string> SdkTest::Calls(const std::string& prefix) const {
  std::vector<std::string> calls;
  // An empty prefix compares equal to the start of every entry, so the default argument returns
  // the whole trace.
  for (const std::string& entry : trace.Entries())
    if (entry.compare(0, prefix.size(), prefix) == 0) calls.push_back(entry);
  return calls;
}

std::vector<std::string> SdkTest::LogLines() const {
  std::vector<std::string> lines;
  for (const LogRecord& record : log.Records()) lines.push_back(record.message);
  return lines;
}

void SdkTest::StartSession(const char* appId, const char* theme) {
  // A std::string must not be built from a null pointer, so a null argument becomes an absent
  // value, which stays distinct from an empty string.
  auto optional = [](const char* text) {
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
  };
  LantrelZorbaneSession::initWithAppID(optional(appId), nullptr, 1.0, optional(theme),
                                       std::string("abcdefghijklmnopqrstuvwxyz0123"));
}
