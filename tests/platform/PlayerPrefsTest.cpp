#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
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

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// Runs the read; a read still waiting after ten seconds (on a pipe no one writes) fails the test
// and is let go by opening the pipe's other end.
void ReadPromptly(const std::string& path, const std::function<void()>& read) {
  std::future<void> done = std::async(std::launch::async, read);
  if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return;
  ADD_FAILURE() << "the read of " << path << " still waits";
  close(open(path.c_str(), O_WRONLY | O_NONBLOCK));
}

// What the player finds at the preference file's path instead of a file it wrote.
struct NotAFile {
  const char* what;
  std::function<void(const std::string&)> make;
  const char* said;
};

const NotAFile kNotFiles[] = {
    {"a named pipe", [](const std::string& p) { ASSERT_EQ(0, mkfifo(p.c_str(), 0600)); },
     " is a named pipe: not read, and set aside as "},
    {"a link to /dev/zero",
     [](const std::string& p) { ASSERT_EQ(0, symlink("/dev/zero", p.c_str())); },
     " is a character device: not read, and set aside as "},
    {"a folder", [](const std::string& p) { ASSERT_EQ(0, mkdir(p.c_str(), 0700)); },
     " is a folder: not read, and set aside as "},
    {"a file one byte beyond the bound",
     [](const std::string& p) {
       std::ofstream(p, std::ios::binary)
           << "s\tkey\t" << std::string(PreferenceStore::kMaxFileBytes - 5, 'v');
     },
     " is larger than 4194304 bytes: not read, and set aside as "},
};

TEST(PreferenceStore, WhatIsNotAFileOfItsOwnIsSetAsideInOneLineAndNeverWaitedOn) {
  for (const NotAFile& found : kNotFiles) {
    SCOPED_TRACE(found.what);
    FakePlatform platform;
    const std::string path = platform.GetRoot() + "/preferences.txt";
    found.make(path);
    PreferenceStore store;
    store.SetInt("stale", 1);
    LogCapture log;
    ReadPromptly(path, [&] { store.Load(path); });
    EXPECT_EQ(0u, store.GetCount());
    ASSERT_EQ(1u, log.Records().size());
    EXPECT_EQ(path + found.said + path + ".unreadable", log.Records()[0].message);
    EXPECT_TRUE(Exists(path + ".unreadable"));
    // The next save writes a file of its own, and it reads back.
    store.SetInt("lives", 3);
    std::string error;
    ASSERT_TRUE(store.Save(path, &error)) << error;
    PreferenceStore loaded;
    loaded.Load(path);
    EXPECT_EQ(3, loaded.GetInt("lives", 0));
  }
  // A file of exactly the bound is read; one that would be larger is not written.
  FakePlatform platform;
  const std::string path = platform.GetRoot() + "/preferences.txt";
  std::ofstream(path, std::ios::binary)
      << "s\tkey\t" << std::string(PreferenceStore::kMaxFileBytes - 6, 'v');
  PreferenceStore store;
  store.Load(path);
  EXPECT_EQ(PreferenceStore::kMaxFileBytes - 6, store.GetString("key", "").size());
  store.SetString("more", "x");
  std::string error;
  EXPECT_FALSE(store.Save(path, &error));
  EXPECT_NE(std::string::npos, error.find("more than the 4194304 a preference file may hold"))
      << error;
  EXPECT_EQ(PreferenceStore::kMaxFileBytes, ReadFile(path).size());
}

TEST(StoreFiles, ASetAsideNeverReplacesWhatHasTheNameAlready) {
  FakePlatform platform;
  const std::string path = platform.GetRoot() + "/state.json";
  // The first names are taken by a folder, a file and a link to nowhere.
  ASSERT_EQ(0, mkdir((path + ".unreadable").c_str(), 0700));
  std::ofstream(path + ".unreadable-2") << "older";
  ASSERT_EQ(0, symlink("nowhere", (path + ".unreadable-3").c_str()));
  ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
  std::string bytes;
  LogCapture log;
  ReadPromptly(path, [&] { EXPECT_FALSE(ReadStoreFile(path, &bytes)); });
  EXPECT_TRUE(log.Contains(path + " is a named pipe: not read, and set aside as " + path +
                           ".unreadable-4"));
  EXPECT_EQ("older", ReadFile(path + ".unreadable-2"));
  struct stat info;
  ASSERT_EQ(0, lstat((path + ".unreadable-3").c_str(), &info));
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_FALSE(Exists(path));
  // A missing file is quietly nothing, and a store's file within the bound is read whole.
  log.Clear();
  EXPECT_FALSE(ReadStoreFile(path, &bytes));
  EXPECT_TRUE(log.Records().empty());
  std::ofstream(path) << "{}";
  EXPECT_TRUE(ReadStoreFile(path, &bytes, 2));
  EXPECT_EQ("{}", bytes);
  EXPECT_FALSE(ReadStoreFile(path, &bytes, 1));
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
