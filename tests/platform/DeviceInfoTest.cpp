/*
 * Checks the answers given about the device: lookups from language codes, machine names and
 * reachability flags to numbers, version comparison, screen density, memory size, the copy buffer
 * and backup exclusion. The device profile and the copy buffer outlive a single test, so the test
 * that changes them restores the profile and empties the buffer. The backup test writes a real
 * file under FakePlatform's root and skips itself where the file system cannot hold the attribute.
 */
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cerrno>
#include <fstream>
#include <thread>

#include "FakePlatform.h"
#include "platform/DeviceInfo.h"
#include "platform/linux/DeviceModel.h"

namespace {

TEST(DeviceInfo, TablesOfLanguagesMachinesAndReachability) {
  struct Language {
    const char* code;
    int number;
  } languages[] = {{"pt-PT", 28}, {"zh-Hans", 6}, {"zh_CN.UTF-8", 6}, {"iw", 17}, {"HE", 17},
                   {"in", 20},    {"id_ID", 20},  {"hr", 31},         {"sr", 31}, {"en_GB", 10},
                   {"", 40},      {"x", 40},      {"eo", 40}};
  // Empty and unknown codes give 40. Two codes for one language share a number, as iw and HE do
  // with 17.
  for (const Language& l : languages) EXPECT_EQ(l.number, LanguageNumberForCode(l.code)) << l.code;

  struct Machine {
    const char* name;
    int generation;
  } machines[] = {{"iPhone1,1", 1}, {"iPhone3,2", 8}, {"iPhone3,3", 0},  {"iPad2,3", 10},
                  {"iPad3,4", 12},  {"iPad4,1", 0},   {"iPhone4,1", 11}, {"", 0}};
  for (const Machine& m : machines)
    EXPECT_EQ(m.generation, DeviceGenerationForMachine(m.name)) << m.name;

  struct Flags {
    // Without bit 2 the answer is 0. Bit 4 cancels bit 2 unless 0x40000 is set too, and then the
    // answer is 1.
    unsigned flags;
    int answer;
  } reachability[] = {{0, 0},          {2, 2}, {2 | 4, 0}, {2 | 0x40000, 1}, {2 | 4 | 0x40000, 1},
                      {4 | 0x40000, 0}};
  for (const Flags& f : reachability) EXPECT_EQ(f.answer, ReachabilityForFlags(f.flags)) << f.flags;
  // The result depends on the machine running the test, so either answer passes.
  const int here = GetInternetReachability();
  EXPECT_TRUE(here == 0 || here == 2);
}

TEST(DeviceInfo, VersionsDensityAndTheCopyBuffer) {
  DeviceModel& device = GetDevice();
  const DeviceProfile saved = device.profile;
  device.profile.systemVersion = "4.3";
  EXPECT_TRUE(IsSystemVersionInRange("4.0", "5.0"));
  device.profile.systemVersion = "5.0";
  EXPECT_FALSE(IsSystemVersionInRange("4.0", "5.0"));
  // Parts compare as numbers, so 10 beats 9, and missing parts count as 0.
  EXPECT_EQ(1, CompareVersionTexts("4.10", "4.9"));
  EXPECT_EQ(0, CompareVersionTexts("5", "5.0.0"));
  EXPECT_EQ(-1, CompareVersionTexts("3.2.1", "3.2.2"));

  device.profile.machine = "iPhone4,1";
  device.profile.screenScale = 2.0f;
  EXPECT_EQ(320.0f, GetScreenDPI());
  EXPECT_EQ("iPhone", GetDeviceModel());
  device.profile.machine = "iPad1,1";
  device.profile.screenScale = 1.0f;
  EXPECT_EQ(130.0f, GetScreenDPI());
  EXPECT_EQ(7, GetDeviceGeneration());
  device.profile = saved;

  EXPECT_EQ("", GetCopyBuffer());
  std::thread writer([] { SetCopyBuffer("copied"); });
  writer.join();
  EXPECT_EQ("copied", GetCopyBuffer());
  SetCopyBuffer("");

  EXPECT_GT(GetPhysicalMemoryMB(), 0);
  EXPECT_EQ(GetPhysicalMemoryMB(), GetPhysicalMemoryMB());
}

TEST(DeviceInfo, CacheFilesAreExcludedFromBackup) {
  FakePlatform platform;
  const std::string path = platform.GetRoot() + "/cached.bin";
  std::ofstream(path) << "x";
  if (ExcludeFromBackup(path) != 0) {
    ASSERT_TRUE(errno == ENOTSUP || errno == EPERM) << errno;
    GTEST_SKIP() << "the file system keeps no user attributes";
  }
  char value[4] = {0};
  // getxattr returns the value's length, here one byte.
  ASSERT_EQ(1, getxattr(path.c_str(), "user.com.apple.MobileBackup", value, sizeof value));
  EXPECT_EQ(1, value[0]);
  EXPECT_EQ(-1, ExcludeFromBackup(platform.GetRoot() + "/missing"));
}

}  // namespace
