// Server pages end to end against the local services server: a page fetched with the signed
// headers, drawn, tapped and pushed; a form posted as JSON and answered through a redirect; a
// failing page.
#include <gtest/gtest.h>

#include "PageTestSupport.h"
#include "ServicesServerTest.h"
#include "platform/linux/NotificationHub.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ui/ZQGenericTableView.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "viewkit/RecordingCanvas.h"
#include "viewkit/Window.h"

namespace {

// A test loads its pages with Scenarios, shows one with Open and then uses RunUntil, because the
// answers arrive over a real connection and not within the call.
class PageFlowServerTest : public ServicesServerTest {
 protected:
  // data is pasted in as it stands, so it must already be valid JSON.
  std::string Envelope(const std::string& data) const {
    return R"({"meta": {"type": "uidesc", "timestamp": 5}, "data": )" + data + "}";
  }
  // Writes the text as a JSON string with its quotes and escapes, so an address or a whole
  // document can be placed inside another piece of JSON.
  static std::string Quote(const std::string& text) {
    return ZQJSONWrite(PlatformValue::String(text));
  }
  // Builds one object that maps each path to its answer. The body is itself a JSON string, so
  // every enveloped page is quoted as a whole. extra is raw "path": {...} text for answers that
  // need a status or no envelope.
  void Scenarios(const std::vector<std::pair<std::string, std::string>>& pages,
                 const std::string& extra = "") {
    std::string json = "{";
    // The text starts as a lone "{", so a size above 1 means that an entry has been written and a
    // comma is due.
    for (const auto& [path, data] : pages) {
      if (json.size() > 1) json += ",";
      json += Quote(path) + R"(: {"headers": {"Content-Type": "application/json"}, "body": )" +
              Quote(Envelope(data)) + "}";
    }
    if (!extra.empty()) json += (json.size() > 1 ? "," : "") + extra;
    s_Server->SetScenarios(json + "}");
  }
  // The page shares the navigation controller's form model for its address and holds a plain
  // pointer to nav, which the fixture keeps alive. The view gets a window and a 320 by 480 frame
  // so that rows can be laid out and tapped.
  std::shared_ptr<ZQGenericTableViewController> Open(const std::string& path) {
    auto description = std::make_shared<ZQUIDescription>(At(path), 10, 0);
    auto page = ZQGenericTableViewController::initWithUIDescription(
        description, nav->formModelForUrlString(description->_url->absoluteString()), nav.get(),
        std::nullopt, std::nullopt, false);
    window->addSubview(page->view());
    page->view()->setFrame(viewkit::Rect(0, 0, 320, 480));
    return page;
  }
  std::shared_ptr<viewkit::Window> window = viewkit::MakeView<viewkit::Window>();
  std::shared_ptr<RecordingNavController> nav = std::make_shared<RecordingNavController>();
};

}  // namespace

TEST_F(PageFlowServerTest, AGroupedPageIsFetchedDrawnTappedAndItsLinkPushed) {
  const std::string linked = s_Server->Url("/lite/detail.cuid");
  // The banner takes row 0, so "First row" is row 1 and the section has four rows. Only that row
  // has a link, and its prefetch flag makes the detail page load before any tap.
  Scenarios({{"/lite/home.cuid",
              R"({"title": "Home", "uitype": "groupedtable", "groups": [
                  {"title": "Today", "items": [{"type": "lite_banner"},
                    {"type": "stretchy_row", "text": "First row", "prefetch": 1,
                     "href": )" +
                  Quote(linked) + R"(},
                    {"type": "stretchy_row", "text": "Second row"},
                    {"type": "stretchy_row", "text": "Third row"}]}]})"},
             {"/lite/detail.cuid", R"({"title": "Detail", "groups": []})"}});
  nav->view();
  std::shared_ptr<ZQGenericTableViewController> page = Open("/lite/home.cuid");
  RunUntil([&] { return page->numberOfRowsInSection(*page->tableView(), 0) == 4; });
  // The count is asserted again after the wait, so a page that never arrives fails here and not
  // later in the drawing checks.
  ASSERT_EQ(page->numberOfRowsInSection(*page->tableView(), 0), 4);
  EXPECT_EQ(page->title, "Home");
  const std::vector<ServicesServer::Request> requests = Received();
  ASSERT_FALSE(requests.empty());
  // Only the first request is looked at, because the prefetch of the detail page may already have
  // followed it.
  EXPECT_EQ(requests[0].path, "/lite/home.cuid");
  EXPECT_NE(requests[0].Header("x-lantrel-secret"), nullptr);

  // Drawn: the three rows' texts, under the banner's 100 points.
  page->tableView()->layoutIfNeeded();
  viewkit::RecordingCanvas canvas;
  viewkit::RenderViewTree(*window, canvas);
  std::vector<std::string> texts;
  for (const viewkit::DrawRecord& r : canvas.OfKind(viewkit::DrawRecord::kText))
    texts.push_back(r.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "First row"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Third row"), texts.end());
  // The first row starts 24 points down and the banner is 100 high, so "First row" begins at y =
  // 124.
  EXPECT_FLOAT_EQ(page->tableView()->rectForRowAtIndexPath({0, 1}).origin.y, 24.0f + 100.0f);

  // The linked page was prefetched; a tap on its row pushes it from the cache.
  RunUntil([&] { return ZQFetchManager::sharedInstance().statusForURL(linked) == 1; });
  const viewkit::Rect row = page->tableView()->rectForRowAtIndexPath({0, 1});
  // Tapped through the window at the middle of the row, so hit testing and row selection are
  // exercised and not just the selection callback.
  window->Tap({row.MidX(), row.MidY()});
  RunUntil([&] { return !nav->pushed.empty(); });
  ASSERT_EQ(nav->pushed.size(), 1u);
  // An ordinary push: animated and added to the stack. The form test below expects the opposite on
  // both counts.
  EXPECT_EQ(nav->calls.back(), "push " + linked + " tab - anim 1 nostack 0");
  EXPECT_TRUE(nav->pushed[0]->dataAvailable());
  EXPECT_EQ(nav->pushed[0]->viewTitle(), std::optional<std::string>("Detail"));
}

TEST_F(PageFlowServerTest, AFormIsPostedAsJsonAndAnsweredThroughARedirect) {
  // The save address answers with a bare 302, so it goes in through extra. Its Location is
  // relative, and the notification is later expected to carry the absolute form.
  Scenarios(
      {{"/lite/form.cuid", R"({"title": "Form", "groups": [{"items": [
                  {"type": "page_row", "formid": "submit", "href": )" +
                               Quote(s_Server->Url("/lite/save.cuid")) + R"(}]}]})"},
       {"/lite/saved.cuid", R"({"title": "Saved", "cache": "stack_use_redirect", "groups": []})"}},
      R"("/lite/save.cuid": {"status": 302, "headers": {"Location": "/lite/saved.cuid"}})");
  nav->view();
  std::shared_ptr<ZQGenericTableViewController> page = Open("/lite/form.cuid");
  RunUntil([&] { return page->_currentUIDescription->dataAvailable(); });
  nav->top = page->_currentUIDescription;
  // No field on the page sets this value. It is written straight into the form model to show that
  // the posted body is made from the model.
  page->_formModel->Set("nickname", PlatformValue::String("Ann"));
  std::vector<PlatformValue> notices;
  // Registered before the row is selected so that the notice cannot be missed, and under the
  // address posted to, not the redirect target. The callback refers to a local vector, so the
  // observer must be removed before the test ends.
  GetNotificationHub().AddObserver(this, s_Server->Url("/lite/save.cuid"), nullptr,
                                   [&](const Notification& n) { notices.push_back(n.userInfo); });
  page->didSelectRowAtIndexPath(*page->tableView(), {0, 0});
  RunUntil([&] { return !notices.empty(); });
  GetNotificationHub().RemoveObserver(this);
  ASSERT_EQ(nav->pushed.size(), 1u);
  // The answer to a form takes the place of the page: no animation and no new entry on the stack.
  EXPECT_EQ(nav->calls.back(),
            "push " + s_Server->Url("/lite/save.cuid") + " tab - anim 0 nostack 1");
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices[0].Find("redirecturl")->StringValue(), s_Server->Url("/lite/saved.cuid"));
  EXPECT_NE(notices[0].Find("waspost"), nullptr);
  // Without this flag the loop would pass even if no request matched, since its checks run only
  // for the post.
  bool posted = false;
  for (const ServicesServer::Request& r : Received()) {
    if (r.method != "POST" || r.path != "/lite/save.cuid") continue;
    posted = true;
    const std::optional<PlatformValue> body = ZQJSONRead(r.body);
    ASSERT_TRUE(body.has_value()) << r.body;
    EXPECT_EQ(body->Find("nickname")->StringValue(), "Ann");
    // The test never sets this value, so it must be added while the form is being posted. It
    // travels as the string "true", not as a boolean.
    EXPECT_EQ(body->Find("_spring_security_remember_me")->StringValue(), "true");
  }
  EXPECT_TRUE(posted);
  // The answer is the redirect target's page, and it asks the history to follow the redirect.
  auto answer = std::dynamic_pointer_cast<ZQUIDescription>(
      ZQFetchManager::sharedInstance().serverDataForURL(s_Server->Url("/lite/save.cuid")));
  ASSERT_NE(answer, nullptr);
  // This comes from the "cache" value in the saved page's JSON, which shows that the body kept
  // under the save address is the one fetched from the target.
  EXPECT_TRUE(answer->isCacheControlViewStackUseRedirect());
}

TEST_F(PageFlowServerTest, APageAnsweredWith500TwiceShowsTheFailurePath) {
  s_Server->SetScenarios(R"({"/lite/broken.cuid": {"status": 500, "body": "no"}})");
  nav->view();
  std::shared_ptr<ZQGenericTableViewController> page = Open("/lite/broken.cuid");
  RunUntil([&] { return !nav->calls.empty(); });
  EXPECT_FALSE(nav->calls.empty());
  EXPECT_FALSE(page->_currentUIDescription->dataAvailable());
  int asked = 0;
  // Each comparison adds 0 or 1. The server gives the same 500 every time, so a count of at least
  // 2 shows that the page was asked for again after the first failure.
  for (const ServicesServer::Request& r : Received()) asked += r.path == "/lite/broken.cuid";
  EXPECT_GE(asked, 2);
  // Nothing was cached for it: the page takes it as a lost connection and offers to go back.
  ASSERT_NE(page->_modalViewController, nullptr);
  // Going back is only pending here: the address is held while the modal waits for the player's
  // answer.
  EXPECT_EQ(page->_pendingConfirmedURLString, std::optional<std::string>("lantrel://goback"));
}
