#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "FakePlatform.h"
#include "LogCapture.h"
#include "platform/PlayerPrefs.h"
#include "platform/PreferenceStore.h"
#include "platform/linux/AtomicFile.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(PreferenceStore, ValuesComeBackOnlyAsTheirOwnKind) {
  PreferenceStore store;
  store.SetInt("lives", 5);
  store.SetFloat("volume", 0.25f);
  store.SetString("name", "");
  store.SetBool("sound", true);
  EXPECT_EQ(5, store.GetInt("lives", 0));
  EXPECT_EQ(1.5f, store.GetFloat("lives", 1.5f));
  EXPECT_EQ(7, store.GetInt("volume", 7));
  EXPECT_EQ(0.25f, store.GetFloat("volume", 0));
  EXPECT_EQ("-", store.GetString("lives", "-"));
  EXPECT_TRUE(store.Has("name"));
  EXPECT_EQ("", store.GetString("name", "default"));
  EXPECT_EQ(1, store.GetInt("sound", 0));  // a boolean of platform code reads as an integer
  store.Delete("missing");
  store.Delete("lives");
  EXPECT_FALSE(store.Has("lives"));
}

TEST(PreferenceStore, SavesAtomicallyForTheOwnerAndReportsFailure) {
  FakePlatform platform;
  const std::string path = platform.GetRoot() + "/prefs.txt";
  PreferenceStore store;
  store.SetString("odd\tkey\n", "line\nbreak\\tab\t\r");
  store.SetFloat("f", 1.0f / 3.0f);
  std::string error;
  ASSERT_TRUE(store.Save(path, &error)) << error;
  struct stat info;
  ASSERT_EQ(0, stat(path.c_str(), &info));
  EXPECT_EQ(0600u, info.st_mode & 0777u);
  EXPECT_NE(0, stat(TemporaryPathBeside(path).c_str(), &info));  // no temporary left behind

  PreferenceStore loaded;
  loaded.Load(path);
  EXPECT_EQ("line\nbreak\\tab\t\r", loaded.GetString("odd\tkey\n", ""));
  EXPECT_EQ(1.0f / 3.0f, loaded.GetFloat("f", 0));
  EXPECT_EQ(2u, loaded.GetCount());

  // A folder that cannot exist (its parent is a file): the old file is untouched and the
  // failure is reported.
  const std::string before = ReadFile(path);
  store.SetInt("more", 1);
  EXPECT_FALSE(store.Save(path + "/inside", &error));
  EXPECT_NE(std::string::npos, error.find("cannot create")) << error;
  EXPECT_EQ(before, ReadFile(path));
}

TEST(PlayerPrefs, AFailedSyncIsLoggedAndAnsweredFalse) {
  FakePlatform platform;
  EXPECT_TRUE(PlayerPrefs::SetInt("level", 3));
  EXPECT_TRUE(PlayerPrefs::Sync());
  platform.SetSyncFails(true);
  LogCapture log;
  EXPECT_FALSE(PlayerPrefs::Sync());
  EXPECT_TRUE(log.Contains("PlayerPrefs could not be saved: the test's storage refuses writes"));
  EXPECT_EQ(3, PlayerPrefs::GetInt("level"));  // kept in memory for the next try
}

}  // namespace
