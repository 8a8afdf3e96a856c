/*
 * Checks which addresses may be handed to the world outside the game, and how the in-game web view
 * shows a failed load. The opened addresses, the opener and the status bar are state shared by the
 * process, so the tests set what they rely on first.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "platform/UrlOpening.h"

namespace {

TEST(UrlOpening, OnlyWebAndMailAddressesLeaveTheGame) {
  struct Case {
    const char* url;
    bool opened;
  } cases[] = {
      {"http://korva.example/news", true},
      {"HTTPS://korva.example/a?b=c&d=e", true},
      {"mailto:squad@korva.example", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"http://ok.example/ x", false},
      {"http://ok.example/\nHost: other", false},
      {"https://", false},
      {"", false},
      {"--help", false},
  };
  ClearOpenedURLs();
  LogCapture log;
  for (const Case& c : cases) EXPECT_EQ(c.opened, OpenURLExternally(c.url)) << c.url;
  const std::vector<std::string> opened = GetOpenedURLs();
  // Matches the three accepted rows, so refused addresses leave no entry.
  ASSERT_EQ(3u, opened.size());
  EXPECT_EQ("http://korva.example/news", opened[0]);

  std::string handed;
  SetURLOpener([&](const std::string& url) { handed = url; });
  OpenURLExternally("https://korva.example/");
  EXPECT_EQ("https://korva.example/", handed);
  // The opener refers to a local string and must be taken out before that string goes away.
  SetURLOpener(nullptr);
  ClearOpenedURLs();
}

TEST(UrlOpening, TheWebViewShowsAnEscapedErrorPageAndClosingResumesTheGame) {
  // Starts at 1, so the final 0 can only come from the controller's callback on closing.
  int pause = 1;
  WebViewController controller([&](int state) { pause = state; });
  // Hidden beforehand, so the test can tell that loading shows the bar and closing hides it again.
  SetStatusBarHidden(true);
  controller.Load("http://korva.example/<b>");
  EXPECT_TRUE(controller.IsShown());
  EXPECT_FALSE(IsStatusBarHidden());
  controller.DidFailLoad("Could not load \"http://x/<script>alert('x')</script>\" & more");
  EXPECT_EQ(
      "<html><center><font size=+5 color='red'>An error occurred:<br>Could not load "
      "&quot;http://x/&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&quot; &amp; more"
      "</font></center></html>",
      controller.GetPageHTML());
  controller.Close();
  EXPECT_FALSE(controller.IsShown());
  EXPECT_TRUE(IsStatusBarHidden());
  EXPECT_EQ(0, pause);
}

}  // namespace
