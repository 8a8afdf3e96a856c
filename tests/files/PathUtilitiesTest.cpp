/*
 * Checks the path helpers as plain string functions, mostly through tables whose rows hold the
 * inputs and the expected result. The last test works on the shared current directory instead, so
 * it saves the old value and puts it back for whatever runs after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/PathUtilities.h"

TEST(PathUtilities, JoinPath) {
  // At most one slash per side goes at the seam, so "a//" and "/b" give "a//b"; an empty side adds
  // no separator.
  const char* cases[][3] = {
      {"a/", "/b", "a/b"}, {"", "b", "b"},     {"a", "", "a"},  {"a", "b", "a/b"},
      {"a/", "b", "a/b"},  {"a", "/b", "a/b"}, {"/", "/", "/"}, {"a//", "/b", "a//b"},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinPath(c[0], c[1]), c[2]) << c[0] << " + " << c[1];
}

TEST(PathUtilities, Components) {
  // Only the last dot of the last component counts: dir.old/file has no extension, and .hidden is
  // all extension.
  const char* cases[][4] = {
      // path, without extension, last component, parent folder
      {"dir.old/file", "dir.old/file", "file", "dir.old"},
      {"dir/file.txt", "dir/file", "file.txt", "dir"},
      {"file.tar.gz", "file.tar", "file.tar.gz", ""},
      {"/a/b/", "/a/b/", "", "/a/b"},
      {"noext", "noext", "noext", ""},
      {".hidden", "", ".hidden", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathWithoutExtension(c[0]), c[1]) << c[0];
    EXPECT_EQ(PathLastComponent(c[0]), c[2]) << c[0];
    EXPECT_EQ(PathParentFolder(c[0]), c[3]) << c[0];
  }
  EXPECT_EQ(AddPathExtension("a/b", "png"), "a/b.png");
  EXPECT_EQ(AddPathExtension("a/b", ""), "a/b");
  std::string windows = "C:\\Data\\level0";
  ConvertBackslashesToSlashes(windows);
  EXPECT_EQ(windows, "C:/Data/level0");
}

TEST(PathUtilities, SplitPathDropsEmptyPieces) {
  const std::string text = "/a//b/";
  EXPECT_EQ(SplitPath(text.c_str(), text.size()), (std::vector<std::string>{"a", "b"}));
  // The length bounds the input, not the terminator: 3 covers "x;y", so z is never read.
  EXPECT_EQ(SplitPath("x;y;z", 3, ';'), (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(SplitPath("", 0).empty());
}

TEST(PathUtilities, MakeAbsolutePathUsesTheCurrentDirectory) {
  const std::string saved = GetCurrentDirectory();
  SetCurrentDirectory("/game/Data");
  EXPECT_EQ(MakeAbsolutePath("mainData"), "/game/Data/mainData");
  EXPECT_EQ(MakeAbsolutePath("/etc/x"), "/etc/x");
  EXPECT_EQ(MakeAbsolutePath(""), "/game/Data");
  SetCurrentDirectory(saved);
}
