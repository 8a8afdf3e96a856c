// The pull tab against the local services server on the phone profile: the game's call opens it
// at the bottom edge from the test theme, the first tab's page is fetched signed and with the
// tab flag, the banner comes out once the page is in; a feed tab's page carries the feed
// parameters and its rows step as the banner with their delays; a link on the page expands the
// overlay and pushes the linked page; the close animates out and only then the session answers
// that the pull tab is gone. A first page the server fails closes the pull tab before it came
// out, and the game can open it again.
#include <gtest/gtest.h>

#include "ServerFlowTest.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/PlatformValue.h"
#include "platform/linux/Reachability.h"
#include "platform/linux/WallClock.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "playerservices/ui/ZQPullTabViewController.h"
#include "playerservices/ui/ZQSkinnedView.h"
#include "viewkit/Window.h"

namespace {

class PullTabFlowServerTest : public ServerFlowTest {
 protected:
  static std::string Quote(const std::string& text) {
    return ZQJSONWrite(PlatformValue::String(text));
  }
  static std::string Scenario(const std::string& data) {
    return R"({"headers": {"Content-Type": "application/json"}, "body": )" +
           Quote(R"({"meta": {"type": "uidesc", "timestamp": 5}, "data": )" + data + "}") + "}";
  }
  const ServicesServer::Request* Asked(const std::string& path) {
    m_Seen = Received();
    for (const ServicesServer::Request& r : m_Seen)
      if (r.path == "/lite/" + path) return &r;
    return nullptr;
  }
  std::vector<ServicesServer::Request> m_Seen;
};

}  // namespace

TEST_F(PullTabFlowServerTest, OpensOnItsTabPageStepsTheFeedBannerExpandsForALinkAndCloses) {
  const std::string rows = R"({"title": "Feed", "uitype": "table", "groups": [{"items": [
      {"type": "banner", "height": 60, "delay": 0.3, "text": "one"},
      {"type": "banner", "height": 60, "delay": 0.3, "text": "two"},
      {"type": "banner", "height": 60, "delay": 0.3, "text": "three"}]}]})";
  s_Server->SetScenarios("{" + Quote("/lite/news.cuid") + ": " +
                         Scenario(R"({"title": "News", "uitype": "table", "groups": [
                             {"items": [{"type": "page_row", "text": "hello"}]}]})") +
                         ", " + Quote("/lite/newsfeed.cuid") + ": " + Scenario(rows) + "}");
  ZQPrivateSession& session = Begin("phone.profile");
  // The news pacing's date has passed: the page at the bottom opens in the banner state.
  ZQDataStore::sharedInstance().setObject("newstabactivationdate",
                                          PlatformValue::Date(WallClock::SecondsSince2001() - 60));
  session.activateLantrelPullTabOn("lantrelzorbane", 0, false);
  ZQPullTabViewController* tab = session.pullTabController();
  ASSERT_NE(tab, nullptr);
  EXPECT_TRUE(session.isLantrelPullTabUIActive());
  EXPECT_EQ(tab->_state, kPullTabOffscreen);  // nothing shows before the page is in

  // The first tab's page, signed (the server answers 403 otherwise) and with the tab flag; the
  // overlay comes out in the banner state once the page has arrived.
  RunUntil([&] { return tab->_state == kPullTabBanner; });
  ASSERT_EQ(tab->_state, kPullTabBanner);
  const ServicesServer::Request* news = Asked("news.cuid");
  ASSERT_NE(news, nullptr);
  EXPECT_EQ(news->query, "inTabbedView=1");
  EXPECT_EQ(Path(tab->primaryViewController()), "news.cuid?inTabbedView=1");

  // A feed tab: its page goes out with the feed parameters, and its rows step with their delays.
  tab->skinnedViewButtonPressedWithId(*tab->portraitPullTabView(), "feedtab", "tab",
                                      std::string("newsfeed.cuid"));
  RunUntil([&] {
    return Path(tab->primaryViewController()).rfind("newsfeed.cuid", 0) == 0 &&
           tab->primaryViewController()->_currentUIDescription->dataAvailable();
  });
  const ServicesServer::Request* feed = Asked("newsfeed.cuid");
  ASSERT_NE(feed, nullptr);
  for (const char* name : {"maxH=", "minsSinceInstall=", "sessionNumber=", "optOut="})
    EXPECT_NE(feed->query.find(name), std::string::npos) << name << " in " << feed->query;
  EXPECT_EQ(feed->query.find("inTabbedView"), std::string::npos);
  EXPECT_EQ(tab->urlHistoryCount(), 1u);
  ASSERT_TRUE(tab->_bannerOverrides.has_value());
  EXPECT_EQ(tab->_bannerOverrides->GetItems().size(), 3u);
  std::vector<int> seen;
  RunUntil([&] {
    if (seen.empty() || seen.back() != tab->_currentBannerRow)
      seen.push_back(tab->_currentBannerRow);
    return seen.size() >= 4;
  });
  ASSERT_GE(seen.size(), 4u);
  // Each step shows the next row, and after the last one the first again.
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], (seen[i - 1] + 1) % 3) << i;
  EXPECT_EQ(tab->_state, kPullTabBanner);

  // A link on the page expands the overlay to the full page and pushes the linked page.
  GetNotificationHub().Post(
      kZQTableLinkNotification, tab->primaryViewController(),
      PlatformValue::Dictionary(
          {{"url", PlatformValue::String(s_Server->Url("/lite/detail.cuid"))}}));
  EXPECT_EQ(tab->_state, kPullTabFull);
  RunUntil([&] {
    return Path(tab->primaryViewController()) == "detail.cuid?inTabbedView=1" &&
           tab->primaryViewController()->_currentUIDescription->dataAvailable();
  });
  EXPECT_EQ(Path(tab->primaryViewController()), "detail.cuid?inTabbedView=1");
  ASSERT_NE(Asked("detail.cuid"), nullptr);
  EXPECT_EQ(tab->urlHistoryCount(), 2u);

  // Closing animates out; the session answers "gone" only when the controller has reported it.
  session.deactivateLantrelPullTab();
  EXPECT_TRUE(session.isLantrelPullTabUIActive());
  EXPECT_EQ(tab->_state, kPullTabOffscreen);
  RunUntil([&] { return !session.isLantrelPullTabUIActive(); });
  EXPECT_FALSE(session.isLantrelPullTabUIActive());
}

TEST_F(PullTabFlowServerTest, AFirstPageTheServerFailsClosesThePullTabAndTheGameRunsOn) {
  s_Server->SetScenarios(R"({"/lite/news.cuid": {"status": 500, "body": "no"}})");
  ZQPrivateSession& session = Begin("phone.profile");
  ZQDataStore::sharedInstance().setObject("newstabactivationdate",
                                          PlatformValue::Date(WallClock::SecondsSince2001() - 60));
  session.activateLantrelPullTabOn("lantrelzorbane", 0, false);
  ASSERT_NE(session.pullTabController(), nullptr);
  // The page's failure notice closes the one-stage pull tab before it ever came out: the
  // session answers that it is gone, and a new opening is possible.
  RunUntil([&] { return !session.isLantrelPullTabUIActive(); });
  EXPECT_FALSE(session.isLantrelPullTabUIActive());
  EXPECT_NE(Asked("news.cuid"), nullptr);
  session.activateLantrelPullTabOn("lantrelzorbane", 0, false);
  EXPECT_TRUE(session.isLantrelPullTabUIActive());
  session.deactivateLantrelPullTab();
  RunUntil([&] { return !session.isLantrelPullTabUIActive(); });
  EXPECT_FALSE(session.isLantrelPullTabUIActive());
}
