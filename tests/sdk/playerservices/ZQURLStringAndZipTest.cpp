// The URL builder and the zip reader's two operations, over archives made at test time by
// Info-ZIP's zip and Python's zipfile.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FakePlatform.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ZQURLString.h"
#include "playerservices/ZipArchive.h"

namespace {

TEST(URLStringTest, BaseItemsStayAndStringParametersFollowEscaped) {
  const PlatformValue params = *ZQJSONRead(
      R"({"name":"Ann Bo","n":5,"q":"a&b=c+d#e%f","t":"\u00e9","flag":true,"last":"z"})");
  const std::pair<const char*, const char*> table[] = {
      {"https://h/lite/p.cuid",
       "https://h/lite/p.cuid?name=Ann%20Bo&q=a%26b%3Dc%2Bd%23e%25f&t=%C3%A9&last=z"},
      {"https://h/lite/p.cuid?a=1&b=x y",
       "https://h/lite/p.cuid?a=1&b=x%20y&name=Ann%20Bo&q=a%26b%3Dc%2Bd%23e%25f&t=%C3%A9&last=z"},
  };
  // In the second row the base already has a query, so its items stay in front, get escaped too,
  // and the parameters follow after "&" instead of "?".
  for (const auto& [base, expected] : table)
    EXPECT_EQ(urlStringUsingBaseUrl(base, params), expected);
  // A second question mark makes the base ambiguous, and the result is nullopt rather than a
  // guess.
  EXPECT_EQ(urlStringUsingBaseUrl("https://h/a?b?c", params), std::nullopt);
  // Without parameters no "?" is added, but the space in the path is still escaped.
  EXPECT_EQ(urlStringUsingBaseUrl("https://h/a b", std::nullopt), "https://h/a%20b");
  EXPECT_EQ(urlStringUsingDomain("https://h", "/lite/x", *ZQJSONRead(R"({"k":"v"})")),
            "https://h/lite/x?k=v");
}

// The fixture is its own delegate: tests point zip.delegate at it, messages collect in errors, and
// two flags steer the overwrite question. asksOverwrite says whether the delegate answers it at
// all, allowOverwrite what it answers.
class ZipTest : public ::testing::Test, public ZipArchiveDelegate {
 protected:
  void ErrorMessage(const std::string& message) override { errors.push_back(message); }
  bool respondsToOverWriteOperation() const override { return asksOverwrite; }
  bool OverWriteOperation(const std::string&) override { return allowOverwrite; }

  std::string Root() const { return platform.GetRoot(); }
  int Shell(const std::string& command) { return std::system(command.c_str()); }
  // A zip made by Python's zipfile from (name, text) pairs.
  std::string PythonZip(const std::string& file,
                        const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string script =
        "import zipfile\nz = zipfile.ZipFile('" + Root() + "/" + file + "', 'w')\n";
    // Names and texts are pasted into Python literals in single quotes, so they must not contain
    // one, and a backslash needs escaping for Python as well as for C++: "dir\\\\sub" here becomes
    // the entry name dir\sub.
    for (const auto& [name, text] : entries)
      script += "z.writestr(zipfile.ZipInfo('" + name + "', (2020, 5, 17, 13, 45, 30)), '" + text +
                "')\n";
    // Closing writes the zip's central directory, without which the archive could not be read.
    script += "z.close()\n";
    std::ofstream(Root() + "/make.py") << script;
    EXPECT_EQ(Shell("/usr/bin/python3 '" + Root() + "/make.py'"), 0);
    return Root() + "/" + file;
  }
  // A file that cannot be opened reads as an empty string, so compare with non-empty text to prove
  // that it exists.
  std::string Read(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  FakePlatform platform;
  std::vector<std::string> errors;
  bool asksOverwrite = false, allowOverwrite = true;
};

TEST_F(ZipTest, ExtractsOneEntryByNameWithItsDate) {
  std::filesystem::create_directories(Root() + "/src/theme/images");
  // Ten thousand equal bytes compress well, so this entry has to be inflated on extraction.
  std::ofstream(Root() + "/src/theme/images/Button.png") << std::string(10000, 'b');
  std::ofstream(Root() + "/src/theme/skin.txt") << "skin";
  // The date is set after the file is written, since writing would renew it. The seconds are even
  // because basic zip timestamps count in steps of two.
  ASSERT_EQ(Shell("cd '" + Root() +
                  "/src' && touch -t 202001021530.12 theme/skin.txt && "
                  "zip -qr ../theme.zip theme"),
            0);
  ZipArchive zip;
  zip.delegate = this;
  ASSERT_TRUE(zip.UnzipOpenFile(Root() + "/theme.zip"));
  EXPECT_EQ(zip.rootDirectory(), "theme");
  const std::string out = Root() + "/out";
  EXPECT_TRUE(zip.UnzipSpecifiedFile("theme/images/Button.png", out, true));
  EXPECT_EQ(Read(out + "/theme/images/Button.png"), std::string(10000, 'b'));
  // The last argument says whether letter case counts. When it does not, the file still gets the
  // name stored in the archive, as the read of theme/skin.txt shows.
  EXPECT_FALSE(zip.UnzipSpecifiedFile("THEME/SKIN.TXT", out, true));
  EXPECT_TRUE(zip.UnzipSpecifiedFile("THEME/SKIN.TXT", out, false));
  EXPECT_EQ(Read(out + "/theme/skin.txt"), "skin");
  struct stat info;
  ASSERT_EQ(stat((out + "/theme/skin.txt").c_str(), &info), 0);
  std::tm when{};
  // Years count from 1900 and months from 0, so this is 2 January 2020, 15:30:12 local time, the
  // moment given to touch. With tm_isdst at -1, mktime works out daylight saving itself.
  when.tm_year = 120, when.tm_mon = 0, when.tm_mday = 2, when.tm_hour = 15, when.tm_min = 30;
  when.tm_sec = 12, when.tm_isdst = -1;
  EXPECT_EQ(info.st_mtime, std::mktime(&when));
  EXPECT_FALSE(zip.UnzipSpecifiedFile("missing.txt", out, false));
  // An overlong name is treated like a missing one: the call returns false, and the delegate hears
  // nothing.
  EXPECT_FALSE(zip.UnzipSpecifiedFile(std::string(300, 'a'), out, false));
  EXPECT_TRUE(errors.empty());

  // The overwrite question, asked only of a delegate that answers it.
  asksOverwrite = true;
  allowOverwrite = false;
  // The file exists from the extraction above, so the question comes up. A refusal makes the call
  // fail and is reported as an error.
  EXPECT_FALSE(zip.UnzipSpecifiedFile("theme/skin.txt", out, true));
  EXPECT_EQ(errors, std::vector<std::string>{"Error occurs while overwriting file"});
  allowOverwrite = true;
  EXPECT_TRUE(zip.UnzipSpecifiedFile("theme/skin.txt", out, true));
}

TEST_F(ZipTest, BackslashNamesRootlessArchivesAndNamesThatLeaveTheDestination) {
  const std::string zipPath = PythonZip("crafted.zip", {{"read.me", "first"},
                                                        {"dir\\\\sub\\\\file.txt", "nested"},
                                                        {"../escape.txt", "out"},
                                                        {"a/../../escape2.txt", "out"},
                                                        {"/abs.txt", "out"},
                                                        {"ok..name.txt", "fine"},
                                                        {"Dup.txt", "upper"},
                                                        {"dup.txt", "lower"}});
  ZipArchive zip;
  zip.delegate = this;
  ASSERT_TRUE(zip.UnzipOpenFile(zipPath));
  EXPECT_EQ(zip.rootDirectory(), "");
  EXPECT_EQ(errors, std::vector<std::string>{"Root directory not found"});
  // A missing root folder is reported but the archive stays usable. The message is cleared so that
  // the later check sees only the refused names.
  errors.clear();
  const std::string out = Root() + "/dest";
  // Backslashes in the entry name turn into folders on disk.
  EXPECT_TRUE(zip.UnzipSpecifiedFile("dir\\sub\\file.txt", out, true));
  EXPECT_EQ(Read(out + "/dir/sub/file.txt"), "nested");
  // Two dots inside a name are no step upwards, so this one is extracted.
  EXPECT_TRUE(zip.UnzipSpecifiedFile("ok..name.txt", out, true));
  // Names equal but for letter case: the exact one when case counts, else the first.
  EXPECT_TRUE(zip.UnzipSpecifiedFile("dup.txt", out + "/exact", true));
  EXPECT_EQ(Read(out + "/exact/dup.txt"), "lower");
  EXPECT_FALSE(std::filesystem::exists(out + "/exact/Dup.txt"));
  // No entry matches this spelling exactly, so the earlier one, "Dup.txt", is taken.
  EXPECT_TRUE(zip.UnzipSpecifiedFile("DUP.TXT", out + "/any", false));
  EXPECT_EQ(Read(out + "/any/Dup.txt"), "upper");
  for (const char* name : {"../escape.txt", "a/../../escape2.txt", "/abs.txt"})
    EXPECT_FALSE(zip.UnzipSpecifiedFile(name, out, true)) << name;
  // One message for each of the three refused names.
  EXPECT_EQ(errors, (std::vector<std::string>{"Error occurs", "Error occurs", "Error occurs"}));
  // The destination is Root()/dest, so either climbing name would have landed its file directly in
  // Root().
  EXPECT_FALSE(std::filesystem::exists(Root() + "/escape.txt"));
  EXPECT_FALSE(std::filesystem::exists(Root() + "/escape2.txt"));
  EXPECT_FALSE(std::filesystem::exists("/abs.txt"));
  ZipArchive none;
  none.delegate = this;
  EXPECT_FALSE(none.UnzipOpenFile(Root() + "/missing.zip"));
  // Drops whatever the failed opening reported. Asking for the root folder with no archive open
  // then gives "Failed", not the message for an archive without a root.
  errors.clear();
  EXPECT_EQ(none.rootDirectory(), "");
  EXPECT_EQ(errors, std::vector<std::string>{"Failed"});
}

}  // namespace
