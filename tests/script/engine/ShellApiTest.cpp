// Time, Screen, PlayerPrefs and Application as scripts see them.
#include <sys/stat.h>

#include "LogCapture.h"
#include "ScriptEngineTestRuntime.h"
#include "core/AddressSanitizer.h"
#include "platform/ScreenManager.h"
#include "platform/UrlOpening.h"
#include "script/ScriptingUtilities.h"

#if KORVA_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Whether the stack the frames of a finished call used is free of the sanitizer's poison. A
// raise the runtime unwinds without the sanitizer knowing leaves the redzones of the frames it
// skipped behind, and whatever later runs there is reported as overflowing them.
__attribute__((noinline)) bool StackBelowIsClean() {
#if KORVA_ADDRESS_SANITIZER
  // The stack grows downward, so the 64 KiB under this frame's address is where the finished
  // call's frames lay. This function must stay out of line to get a frame of its own to measure
  // from.
  const size_t depth = 64 * 1024;
  char* const frame = static_cast<char*>(__builtin_frame_address(0));
  // The sanitizer returns the address of the first poisoned byte in the range, or null when there
  // is none.
  return __asan_region_is_poisoned(frame - depth, depth) == nullptr;
#else
  // Without the sanitizer nothing is poisoned, so the expectation holds trivially.
  return true;
#endif
}

class ShellApiTest : public ScriptEngineTest {
 protected:
  // An exception the script raises comes back as text too, "Type: message", which lets the failed
  // save be compared like any other result.
  std::string Call(const char* method, std::initializer_list<void*> arguments = {}) {
    return CallStaticText("ShellApi", method, arguments);
  }
};

TEST_F(ShellApiTest, TimeRefusesScalesOutOfRangeAndClampsTheFixedStep) {
  LogCapture log;
  EXPECT_EQ(Call("TimeScales"), "0 0 0 2.5 0.0001 10 0.02");
  EXPECT_EQ(2, log.Count("Time.timeScale is out of range. Needs to be between 0.01 and 100."));
}

TEST_F(ShellApiTest, ScreenOrientationIsOnlyRequested) {
  ScreenManager& screen = GetScreenManager();
  screen.SetWidthHeight(640, 960);
  screen.SetRequestedOrientation(0);
  // 3 is accepted as a request; 9 is ignored and leaves the 3 in place. Neither changes the
  // current orientation, hence "1->1" both times.
  int landscape = 3, bogus = 9;
  EXPECT_EQ(Call("Orientation", {&landscape}), "1->1 640x960");
  EXPECT_EQ(screen.GetRequestedOrientation(), 3);
  EXPECT_EQ(Call("Orientation", {&bogus}), "1->1 640x960");
  EXPECT_EQ(screen.GetRequestedOrientation(), 3);
  ReleaseScreenManager();
}

TEST_F(ShellApiTest, PreferencesKeepTheirKindAndAFailedSaveRaises) {
  EXPECT_EQ(Call("Prefs"), "5|1.5|7|[]|True|[]|False");
  EXPECT_EQ(Call("Save"), "saved");
  m_Platform.SetSyncFails(true);
  LogCapture log;
  EXPECT_EQ(Call("Save"), "PlayerPrefsException: Could not save the player preferences");
  // Checked straight after the raising call, before other calls reuse that stretch of stack.
  EXPECT_TRUE(StackBelowIsClean());
  m_Platform.SetSyncFails(false);
}

TEST_F(ShellApiTest, ApplicationFactsPathsUrlsAndTheLogCallback) {
  const std::string data = m_Platform.GetAppBundlePath() + "/Data";
  EXPECT_EQ(Call("Facts"), "8|3.5.1f2|" + data + "|" + data + "/Raw|True|False|False|0|1|True");
  const std::string folders = Call("Folders");
  const std::string persistent = folders.substr(0, folders.find('|'));
  struct stat info;
  EXPECT_EQ(persistent, m_Platform.GetPersistentDataFolder());
  // The folder must exist on disk as a directory, not merely be named.
  EXPECT_TRUE(stat(persistent.c_str(), &info) == 0 && S_ISDIR(info.st_mode));

  ClearOpenedURLs();
  Call("Open", {MonoStringNew("https://korva.example/")});
  // The file URL is refused, so only the https one is recorded.
  Call("Open", {MonoStringNew("file:///etc/passwd")});
  ASSERT_EQ(GetOpenedURLs().size(), 1u);
  EXPECT_EQ(GetOpenedURLs()[0], "https://korva.example/");
  ClearOpenedURLs();

  {
    LogCapture log;
    Call("CallOut");
    // The quote inside the string argument is escaped, while the number and the boolean are
    // written bare.
    EXPECT_TRUE(log.Contains("External Call: show(\"a\\\"b\",1.5,true);"));
    EXPECT_TRUE(log.Contains("External Call: go();"));
  }
  // Reading the trace empties it, so the comparisons below see only what the callback adds.
  Trace();
  // Value arguments are passed by address, strings as the object pointer itself.
  MonoBoolean on = 1, off = 0;
  CallStatic("ShellApi", "Listen", {&on});
  Call("Say", {MonoStringNew("heard")});
  EXPECT_EQ(Trace(), "Log:heard");
  CallStatic("ShellApi", "Listen", {&off});
  Call("Say", {MonoStringNew("unheard")});
  EXPECT_EQ(Trace(), "");
}

}  // namespace
