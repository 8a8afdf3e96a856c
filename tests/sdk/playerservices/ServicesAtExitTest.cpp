// The SDK released from a static destructor at exit (a benchmark's home folder, a game's own
// singleton): the shared services it touches were made after that object, so their own
// destructors would have run first. Run in a process of its own, this test binary again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SdkBenchHome.h"

TEST(ServicesAtExit, DISABLED_ReleasedByAStaticMadeBeforeThem) {
  // Made before the session makes the shared services; destroyed after theirs would be.
  static SdkBenchFolder home("atexit");
  ASSERT_FALSE(home.folder.empty());
  StartTestSession(home.loop);
  ASSERT_NE(ZQPrivateSession::sharedInstance(), nullptr);
  GetSharedCookieStorage().SetCookie({"JSESSIONID", "s1", "localhost", "/"});
}

TEST(ServicesAtExit, ReleasingTheServicesFromAStaticDestructorIsClean) {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(length, 0);
  self[length] = '\0';
  const std::string command =
      std::string("'") + self +
      "' --gtest_also_run_disabled_tests "
      "--gtest_filter=ServicesAtExit.DISABLED_ReleasedByAStaticMadeBeforeThem 2>&1";
  FILE* child = popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  std::string output;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), child)) > 0) output.append(buffer.data(), n);
  const int status = pclose(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
  EXPECT_EQ(output.find("no allocator owns"), std::string::npos) << output;
  EXPECT_EQ(output.find("AddressSanitizer"), std::string::npos) << output;
}
