// What of the phone controller is built: the page transition geometry (the page area and the
// start and end rectangles of each kind, both orientations, with and without a status-bar skin),
// the navigation mode at opening and the pressed-tab fallbacks.
#include <gtest/gtest.h>

#include "SdkTestFixture.h"
#include "platform/linux/Reachability.h"
#include "playerservices/ZQLoginHandler.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ui/ZQGlobalNavController.h"
#include "playerservices/ui/ZQTheming.h"

namespace {

using viewkit::Rect;
using Nav = ZQGlobalNavController;

class GlobalNavTest : public SdkTest {};

}  // namespace

TEST_F(GlobalNavTest, TransitionRectanglesByKindOrientationAndTheme) {
  // The page is 320 wide. In landscape it rests at x 160, the right end of a 480 wide screen, or
  // at 115 with a status-bar skin, 45 further left. Kind 0 stays in place, 1 enters from the right
  // edge (x 320 or 480), 2 from below (y 320), 3 from the left and 4 leaves to the right. In
  // landscape kind 3 starts at 160 - 320 = -160, one page width left of its resting place.
  struct Case {
    int kind;
    bool landscape, statusBar;
    Rect before, after;
  } cases[] = {
      {0, false, false, Rect(0, 0, 320, 320), Rect(0, 0, 320, 320)},
      {0, true, false, Rect(160, 0, 320, 320), Rect(160, 0, 320, 320)},
      {0, true, true, Rect(115, 0, 320, 320), Rect(115, 0, 320, 320)},
      {1, false, false, Rect(320, 0, 320, 320), Rect(0, 0, 320, 320)},
      {1, true, true, Rect(480, 0, 320, 320), Rect(115, 0, 320, 320)},
      {5, true, false, Rect(480, 0, 320, 320), Rect(160, 0, 320, 320)},  // a swipe: as 1
      {9, false, true, Rect(320, 0, 320, 320), Rect(0, 0, 320, 320)},
      {2, false, false, Rect(0, 320, 320, 320), Rect(0, 0, 320, 320)},
      {2, true, true, Rect(160, 320, 320, 320), Rect(115, 0, 320, 320)},  // whatever the theme
      {3, false, false, Rect(-320, 0, 320, 320), Rect(0, 0, 320, 320)},
      {3, true, false, Rect(-160, 0, 320, 320), Rect(160, 0, 320, 320)},
      {4, false, false, Rect(0, 0, 320, 320), Rect(320, 0, 320, 320)},
      {4, true, true, Rect(115, 0, 320, 320), Rect(480, 0, 320, 320)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + (c.landscape ? " landscape" : " portrait") +
                 (c.statusBar ? " status bar" : ""));
    // The static functions take orientation and theme as arguments, so the table needs no session.
    EXPECT_EQ(Nav::RectForBeforeAnimation(c.kind, c.landscape, c.statusBar), c.before);
    EXPECT_EQ(Nav::RectForAfterAnimation(c.kind, c.landscape, c.statusBar), c.after);
  }
  // The instance answers for the device's orientation and the theme in use.
  StartSession();
  // Orientation 4 counts as landscape, hence the true in the expectations below.
  ZQPrivateSession::sharedInstance()->setCurrentDeviceOrientation(4);
  // Read from the theme in use and not assumed, so the comparison holds with or without the skin.
  const bool statusBar = ZQTheming::sharedInstance().statusBarSkinInTheme();
  Nav nav;
  EXPECT_EQ(nav.rectForBeforeAnimation(3), Nav::RectForBeforeAnimation(3, true, statusBar));
  EXPECT_EQ(nav.rectForAfterAnimation(4), Nav::RectForAfterAnimation(4, true, statusBar));
}

TEST_F(GlobalNavTest, ModeAtOpeningAndPressedTabFallbacks) {
  // In these rows a reachability of 0 gives full mode whatever the other values are. Otherwise the
  // first activation of the day, or a missing login cookie, gives the smaller mode.
  struct Mode {
    bool first, cookie;
    int reachability;
    bool full;
  } modes[] = {
      {false, true, 2, true}, {true, true, 2, false}, {false, false, 1, false},
      {true, false, 0, true}, {false, true, 0, true},
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(std::to_string(m.first) + std::to_string(m.cookie) +
                 std::to_string(m.reachability));
    EXPECT_EQ(Nav::FullModeFor(m.first, m.cookie, m.reachability), m.full);
  }
  // The controller asks the login handler and the session's reachability monitor.
  StartSession();
  Nav nav;
  // With status 0 the answer does not depend on the login handler, so it can be checked against a
  // plain true.
  ZQPrivateSession::sharedInstance()->getReachability()->SetStatus(0);
  EXPECT_TRUE(nav.shouldOpenInFullMode());
  ZQPrivateSession::sharedInstance()->getReachability()->SetStatus(2);
  // With status 2 the handler's answers matter, so the expectation is built from the same two
  // questions.
  EXPECT_EQ(nav.shouldOpenInFullMode(),
            Nav::FullModeFor(ZQLoginHandler::sharedInstance().isFirstUiActivationToday(),
                             ZQLoginHandler::sharedInstance().hasValidLoginCookie(), 2));

  // Builds a skin as the controller reads it: a dictionary whose "items" array holds a dictionary
  // with an "id" per tab.
  auto skin = [](std::vector<const char*> ids) {
    PlatformValue items = PlatformValue::Array();
    for (const char* id : ids)
      items.Append(PlatformValue::Dictionary({{"id", PlatformValue::String(id)}}));
    return PlatformValue::Dictionary({{"items", std::move(items)}});
  };
  const PlatformValue full = skin({"newstab", "profiletab"}), basic = skin({"splashtab"}),
                      none = skin({});
  EXPECT_EQ(Nav::PressedTabFor("newstab", &full), "newstab");
  // An unknown tab falls back to profiletab, although newstab stands first in the skin.
  EXPECT_EQ(Nav::PressedTabFor("unknown", &full), "profiletab");
  // This skin has no profiletab, so its own tab is taken.
  EXPECT_EQ(Nav::PressedTabFor("unknown", &basic), "splashtab");
  // With no items, or no skin at all as below, the answer is profiletab even though nothing lists
  // it.
  EXPECT_EQ(Nav::PressedTabFor("unknown", &none), "profiletab");
  EXPECT_EQ(Nav::PressedTabFor("unknown", nullptr), "profiletab");
}
