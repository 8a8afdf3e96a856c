// Every kind of page the services server can describe, drawn with the theme the game ships
// (tools/contentgen/theme.py) as a shipped game has it in its bundle, against the local services
// server: table pages in the phone's full-screen interface, the tablet's popover, the modal
// dialogs, the pop-up notices and the session's splash and challenge dialogs. Each picture is left
// in <build>/snapshots/theme-*.png for a person to look at, and none may show a view as a bare
// rectangle of one colour where its skin gives it pictures and text.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "ServerFlowTest.h"
#include "platform/PlatformServices.h"
#include "platform/linux/NotificationHub.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQLoginHandler.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ui/ZQGlobalNavController.h"
#include "playerservices/ui/ZQModalPopupController.h"
#include "playerservices/ui/ZQModalViewController.h"
#include "playerservices/ui/ZQPadTabController.h"
#include "viewkit/Bitmap.h"
#include "viewkit/CairoCanvas.h"

namespace fs = std::filesystem;

namespace {

// A page of every row kind the theme has a skin for.
const char* const kRowsPage = R"({"title": "Profile", "uitype": "groupedtable", "groups": [
  {"title": "Squad", "items": [
    {"type": "page_row", "title": "Squad Cup", "body": "Four squads, one winner.", "href": "cup.cuid"},
    {"type": "friend_row", "title": "Ann", "count": 2},
    {"type": "text_row", "text": "Medals earned this week count twice towards the squad's rank."}]},
  {"title": "Settings", "items": [
    {"type": "form_switch", "label": "Notices", "formid": "notices", "formdefault": 1},
    {"type": "form_textinput", "formid": "name", "formdefault": "Ann"},
    {"type": "button_row", "text": "Save", "href": "save.cuid"}]}]})";

class GameThemePagesServerTest : public ServerFlowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s_Server != nullptr && s_Server->IsRunning());
    s_Server->Configure(GetIntegrationSettings());
    std::string pages = "{";
    for (const char* path : {"splash", "home", "profile", "challenges", "gifts"})
      pages += std::string(pages.size() > 1 ? "," : "") + "\"/lite/" + path +
               ".cuid\": {\"headers\": {\"Content-Type\": \"application/json\"}, \"body\": " +
               Quoted(std::string(R"({"meta": {"type": "uidesc", "timestamp": 5}, "data": )") +
                      kRowsPage + "}") +
               "}";
    // The bars' page: the status bar's title and line and the tab bar's badges.
    pages +=
        ",\"/lite/globalnav.cuid\": {\"headers\": {\"Content-Type\": \"application/json\"}, "
        "\"body\": " +
        Quoted(R"({"meta": {"type": "uidesc", "timestamp": 5}, "data": {"uidata": {)"
               R"("type": "globalnav", "title": "Korva Squad", "body": "Three friends )"
               R"(online and two challenges waiting for an answer.", "giftingtab": 2, )"
               R"("challengestab": "5"}}})") +
        "}";
    s_Server->SetScenarios(pages + "}");
    std::error_code ignored;
    fs::copy_file(std::string(KORVA_BINARY_DIR) + "/themes/korva.lantreltheme",
                  GetAppBundlePath() + "/korva.lantreltheme", fs::copy_options::overwrite_existing,
                  ignored);
    StartSession("1234567890", "korva");
    m_Before = s_Server->Requests().size();
  }
  static std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
      if (c == '"' || c == '\\') out += '\\';
      out += c == '\n' ? ' ' : c;
    }
    return out + "\"";
  }
  // Turns the loop for that long (these cases run on the real clock), so animations end.
  void Settle(double seconds) {
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < end) loop.RunOnce(0.02);
  }
  // Draws the window at two pixels a point over the game's colour and keeps the picture.
  std::shared_ptr<viewkit::Bitmap> Picture(const std::string& name) {
    window->layoutIfNeeded();
    viewkit::CairoCanvas canvas(window->bounds().size, 2.0f);
    canvas.SetFillColor({0.1f, 0.3f, 0.2f, 1});
    canvas.FillRect(window->bounds());
    viewkit::RenderViewTree(*window, canvas);
    const std::string folder = std::string(KORVA_BINARY_DIR) + "/snapshots";
    fs::create_directories(folder);
    EXPECT_TRUE(canvas.WritePNG(folder + "/theme-" + name + ".png"));
    return canvas.Snapshot();
  }
  // The rectangle (points) shows pictures and text: many colours, none covering nearly all of
  // it.
  static void ExpectDrawn(const viewkit::Bitmap& picture, viewkit::Rect rect,
                          const std::string& what) {
    std::map<uint32_t, int> counts;
    int pixels = 0;
    for (int y = static_cast<int>(rect.origin.y * 2); y < (rect.origin.y + rect.size.height) * 2;
         ++y)
      for (int x = static_cast<int>(rect.origin.x * 2); x < (rect.origin.x + rect.size.width) * 2;
           ++x) {
        if (x < 0 || y < 0 || x >= picture.PixelWidth() || y >= picture.PixelHeight()) continue;
        ++counts[picture.Pixels()[static_cast<size_t>(y) * picture.PixelWidth() + x] & 0xF0F0F0];
        ++pixels;
      }
    int most = 0;
    for (const auto& [colour, count] : counts) most = std::max(most, count);
    EXPECT_GE(counts.size(), 12u) << what;
    EXPECT_LT(most, pixels * 0.85) << what;
  }
  static viewkit::Rect InWindow(viewkit::View& view) {
    return view.convertRectToView(view.bounds(), nullptr);
  }
};

}  // namespace

TEST_F(GameThemePagesServerTest, PhoneTablePage) {
  ZQPrivateSession& session = Begin("phone.profile");
  session.activateLantrelUIOnTabId("hometab");
  auto* nav = dynamic_cast<ZQGlobalNavController*>(session.rootViewController());
  ASSERT_NE(nav, nullptr);
  RunUntil([&] {
    return nav->pageOnDisplay() != nullptr && nav->pageOnDisplay()->_currentUIDescription &&
           nav->pageOnDisplay()->_currentUIDescription->dataAvailable();
  });
  Settle(1.0);
  std::shared_ptr<viewkit::Bitmap> phone = Picture("phone-page");
  ExpectDrawn(*phone, InWindow(*nav->pageOnDisplay()->view()), "the phone's table page");
  session.deactivateLantrelUI();
  Settle(0.5);
}

// Signed in, the next opening is in the full mode: the tab bar with its badges and the status
// bar with the bars' page title, back and close buttons under the tab's page.
TEST_F(GameThemePagesServerTest, PhoneFullModeBars) {
  ZQPrivateSession& session = Begin("phone.profile");
  auto form = std::make_shared<ZQUIDescription>(At("/lite/j_spring_security_check"), 10, 0);
  const std::string body = "j_username=ann&j_password=pw&_spring_security_remember_me=on";
  form->_postData = std::vector<uint8_t>(body.begin(), body.end());
  ZQFetchManager::sharedInstance().queueServerDataForPost(form);
  RunUntil([] { return ZQLoginHandler::sharedInstance().hasValidLoginCookie(); });
  ASSERT_TRUE(ZQLoginHandler::sharedInstance().hasValidLoginCookie());
  // The period's first opening is the basic one.
  session.activateLantrelUIOnTabId("hometab");
  Settle(0.3);
  session.deactivateLantrelUI();
  Settle(0.3);
  session.activateLantrelUIOnTabId("hometab");
  auto* nav = dynamic_cast<ZQGlobalNavController*>(session.rootViewController());
  ASSERT_NE(nav, nullptr);
  ASSERT_TRUE(nav->uiHasBeenActivated());
  RunUntil([&] {
    return nav->_currentUIDescription != nullptr && nav->_currentUIDescription->dataAvailable() &&
           nav->pageOnDisplay() != nullptr && nav->pageOnDisplay()->_currentUIDescription &&
           nav->pageOnDisplay()->_currentUIDescription->dataAvailable();
  });
  Settle(1.0);
  std::shared_ptr<viewkit::Bitmap> phone = Picture("phone-full");
  ExpectDrawn(*phone, InWindow(*nav->_portraitNavBarView), "the full mode's tab bar");
  ASSERT_NE(nav->_portraitStatusBarView, nullptr);
  ExpectDrawn(*phone, InWindow(*nav->_portraitStatusBarView), "the full mode's status bar");
  session.deactivateLantrelUI();
  Settle(0.5);
}

TEST_F(GameThemePagesServerTest, TabletPopover) {
  ZQPrivateSession& tablet = Begin("tablet.profile");
  tablet.activateLantrelUIOnTabId("profiletab");
  auto* pad = dynamic_cast<ZQPadTabController*>(tablet.rootViewController());
  ASSERT_NE(pad, nullptr);
  RunUntil([&] {
    const ZQGenericTableViewController* page = pad->currentDisplayedGenericTableViewController();
    return page != nullptr && page->_currentUIDescription &&
           page->_currentUIDescription->dataAvailable();
  });
  Settle(1.0);
  std::shared_ptr<viewkit::Bitmap> popover = Picture("tablet-popover");
  ExpectDrawn(*popover, InWindow(*pad->currentDisplayedGenericTableViewController()->view()),
              "the tablet's popover page");
  ExpectDrawn(*popover, InWindow(*pad->leftBar()), "the tablet's bar");
  tablet.deactivateLantrelUI();
  Settle(0.5);
}

TEST_F(GameThemePagesServerTest, SessionDialogsChallengesAndNotices) {
  ZQPrivateSession& session = Begin("phone.profile");
  session.activateSplashDialog();
  ASSERT_NE(session.modalViewController(), nullptr);
  Settle(0.5);
  ExpectDrawn(*Picture("splash-dialog"), InWindow(*session.modalViewController()->skinnedView()),
              "the splash dialog");
  session.modalViewControllerButtonPressedWithId(*session.modalViewController(), "laterbutton");
  Settle(0.5);

  ZQDataStore::sharedInstance().setObject("challengeid", PlatformValue::String("57"));
  session.postChallengeResultForLastChallenge(12.5, true);
  ASSERT_NE(session.modalViewController(), nullptr);
  Settle(0.5);
  ExpectDrawn(*Picture("challenge-dialog"), InWindow(*session.modalViewController()->skinnedView()),
              "the challenge question");
  session.modalViewControllerButtonPressedWithId(*session.modalViewController(), "button2");
  Settle(0.5);

  session.getReachability()->SetStatus(0);
  session.postChallengeResultForLastChallenge(3.0, true);
  ASSERT_NE(session.modalViewController(), nullptr);
  Settle(0.5);
  ExpectDrawn(*Picture("offline-dialog"), InWindow(*session.modalViewController()->skinnedView()),
              "the one-button notice");
  session.modalViewControllerButtonPressedWithId(*session.modalViewController(), "button1");
  Settle(0.5);

  session.presentPopupNotificationWithTitle("Squad Cup", "Your squad moved up to third place.");
  Settle(0.5);
  ASSERT_FALSE(window->subviews().empty());
  ExpectDrawn(*Picture("popup-notice"), InWindow(*window->subviews().back()), "the pop-up notice");
}
