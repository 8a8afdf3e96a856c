// The buffers' signed null posts against the local services server, which recomputes each
// signature and refuses a wrong one.
#include <gtest/gtest.h>

#include <algorithm>

#include "ServicesServerTest.h"
#include "platform/linux/Reachability.h"
#include "playerservices/ZQAsyncPostManager.h"
#include "playerservices/ZQLoginHandler.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQServerDataClasses.h"

namespace {

class BufferServerTest : public ServicesServerTest {
 protected:
  void SetUp() override {
    ServicesServerTest::SetUp();
    ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
    session->getReachability()->SetStatus(1);
    // Null posts go only after the interface was seen recently.
    ZQLoginHandler::sharedInstance().uiHasBeenActivated();
    session->updateLantrelLastViewedTimestamp();
    session->startPostManager();
    session->postManager()->startPosting();
    session->setupBuffers();
  }
};

}  // namespace

TEST_F(BufferServerTest, SignedReportsAreAcceptedAndATamperedOneIsRefused) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  EXPECT_TRUE(session->postAchievement("a1", true, "First steps", false, ""));
  session->postLeaderboardResult(12.5, "board-1", true, "", false);
  session->postOffer("offer-9");
  ZQAsyncPostManager* posts = session->postManager();
  RunUntil([&] { return posts->serverDataArray().empty(); });
  EXPECT_TRUE(posts->serverDataArray().empty());
  // The three may reach the server in any order.
  std::vector<std::string> accepted;
  for (const ServicesServer::Request& r : Received()) accepted.push_back(r.path + "?" + r.query);
  std::sort(accepted.begin(), accepted.end());
  ASSERT_EQ(accepted.size(), 3u);
  EXPECT_EQ(accepted[0].rfind("/lite/achievement_obtained?achievementID=a1&value=1&sig=", 0), 0u);
  EXPECT_EQ(
      accepted[1].rfind("/lite/leaderboard_score_obtained?leaderboardID=board-1&value=12.500000"
                        "&sig=",
                        0),
      0u);
  EXPECT_EQ(accepted[2].rfind("/lite/post_app_install?", 0), 0u);
  EXPECT_NE(accepted[2].find("offerID=offer-9"), std::string::npos);
  ASSERT_NE(accepted[1].find("value=12.5"), std::string::npos);

  // The same report with its value raised but its signature kept: the server refuses it, so it
  // stays queued.
  std::string tampered = s_Server->Url(accepted[1]);
  tampered.replace(tampered.find("value=12.5"), 10, "value=99.5");
  posts->scheduleDataForPost(std::make_shared<ZQNullPost>(URL::Parse(tampered)));
  const size_t before = Received().size();
  RunUntil([&] {
    return Received().size() > before && !posts->serverDataArray().empty() &&
           !posts->serverDataArray().front()->_networkOpInProgress;
  });
  ASSERT_EQ(posts->serverDataArray().size(), 1u);
  EXPECT_FALSE(posts->serverDataArray().front()->_networkOpInProgress);
  EXPECT_NE(Received().back().query.find("value=99.500000&sig="), std::string::npos);
}
