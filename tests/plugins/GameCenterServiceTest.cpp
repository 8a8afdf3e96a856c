// The Game Center service's own storage without the engine: the photo file names it makes from
// player ids, and the scores it keeps for a later report.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/linux/FakeGameKit.h"
#include "plugins/GameCenterService.h"

namespace {

TEST(GameCenterServiceTest, PhotoFileNamesKeepOnlySafeCharactersEncodeTheRestAndRefuseDotsAlone) {
  const std::pair<std::string, std::string> cases[] = {
      {"G:1234", "G_3A1234"},
      {"G_1234", "G_5F1234"},
      {"a.b-D9", "a.b-D9"},
      {"../x", ".._2Fx"},
      {"/etc/passwd", "_2Fetc_2Fpasswd"},
      {"a\\b", "a_5Cb"},
      {"\xc3\xa9", "_C3_A9"},
      {"", ""},
      {".", ""},
      {"..", ""},
      {"...", ""},
      {"a\nb", "a_0Ab"},
  };
  for (const auto& [id, name] : cases) EXPECT_EQ(name, gamecenterservice::PhotoFileName(id)) << id;
}

TEST(GameCenterServiceTest, KeptScoresSurviveAWriteAndIgnoreDamagedEntries) {
  // A folder of this process's own: another test process may run the same test at once.
  std::string home = (std::filesystem::temp_directory_path() / "korva-gc-service-XXXXXX").string();
  ASSERT_NE(mkdtemp(home.data()), nullptr);
  setenv("KORVA_HOME", home.c_str(), 1);
  EXPECT_TRUE(gamecenterservice::ReadPendingScores().empty());
  ASSERT_TRUE(gamecenterservice::WritePendingScores({{"board", 5000000000LL}, {"", -1}}));
  std::vector<gamecenterservice::PendingScore> read = gamecenterservice::ReadPendingScores();
  ASSERT_EQ(2u, read.size());
  EXPECT_EQ("board", read[0].category);
  EXPECT_EQ(5000000000LL, read[0].value);
  EXPECT_EQ(-1, read[1].value);

  // Entries of the wrong shape are skipped; a file that is no list keeps nothing.
  std::ofstream(gamecenterservice::PendingScoresPath())
      << R"([{"category": "a", "value": 1}, {"category": 2, "value": 1}, {"value": 1}, 7])";
  ASSERT_EQ(1u, gamecenterservice::ReadPendingScores().size());
  std::ofstream(gamecenterservice::PendingScoresPath()) << "{broken";
  EXPECT_TRUE(gamecenterservice::ReadPendingScores().empty());
  std::filesystem::remove_all(home);
}

TEST(GameCenterServiceTest, ErrorsDescribeThemselvesWithTheirDescriptionOrDomainAndCode) {
  EXPECT_EQ("offline",
            gamecenterservice::DescribeError(PlatformError{"GKErrorDomain", 3, "offline", {}}));
  EXPECT_EQ("The operation couldn't be completed. (GKErrorDomain error 2.)",
            gamecenterservice::DescribeError(PlatformError{"GKErrorDomain", 2, std::nullopt, {}}));
}

TEST(GameCenterServiceTest, ABadScriptChangesNothingAndSaysWhy) {
  std::string why;
  EXPECT_FALSE(gamecenterservice::ConfigureGameCenter("[]", &why));
  EXPECT_FALSE(gamecenterservice::ConfigureGameCenter(R"({"alias": "a", "colour": 1})", &why));
  EXPECT_NE(std::string::npos, why.find("colour"));
  EXPECT_FALSE(GetGameKit().alias.has_value());
  EXPECT_FALSE(gamecenterservice::ConfigureGameCenter(R"({"underage": "yes"})", &why));
  EXPECT_TRUE(gamecenterservice::ConfigureGameCenter(R"({"underage": true})", &why));
  EXPECT_TRUE(GetGameKit().underage);
  gamecenterservice::ResetGameCenterService();
}

}  // namespace
