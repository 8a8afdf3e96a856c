#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "input/OnScreenKeyboard.h"
#include "player/shell/DesktopInput.h"

namespace {

// A window of 480 x 320 showing a view of 960 x 640 pixels at scale 2 (480 x 320 points), the
// mouse's events fed into a real tracker; Frame answers the phases scripts see in the next frame.
struct DesktopRig {
  TouchTracker tracker;
  DesktopInput input;
  std::vector<AppEvent> appEvents;
  std::vector<std::pair<int, bool>> keys;
  double clock = 0.0;
  int windowWidth = 480, windowHeight = 320;

  DesktopRig() {
    tracker.contentScale = [] { return 2.0f; };
    tracker.screenHeight = [] { return 640.0f; };
    tracker.Start();
    input.geometry = [this] {
      DesktopInput::Geometry geometry;
      geometry.windowWidth = windowWidth;
      geometry.windowHeight = windowHeight;
      geometry.viewPixelWidth = 960;
      geometry.viewPixelHeight = 640;
      geometry.contentScale = 2.0f;
      return geometry;
    };
    input.deliverTouches = [this](const std::vector<const PlatformTouch*>& changed,
                                  const std::vector<const PlatformTouch*>& all) {
      tracker.UpdateTouches(changed, all);
    };
    input.postAppEvent = [this](AppEvent event) { appEvents.push_back(event); };
    input.setKey = [this](int key, bool down) { keys.emplace_back(key, down); };
  }

  void Mouse(DesktopEvent::Type type, int button, float x, float y, bool modifier = false) {
    DesktopEvent event;
    event.type = type;
    event.button = button;
    event.x = x;
    event.y = y;
    event.modifier = modifier;
    clock += 0.01;
    input.Handle(event, clock);
  }
  void Down(float x, float y, int button = DesktopEvent::kButtonLeft, bool modifier = false) {
    Mouse(DesktopEvent::kMouseDown, button, x, y, modifier);
  }
  void Up(float x, float y, int button = DesktopEvent::kButtonLeft) {
    Mouse(DesktopEvent::kMouseUp, button, x, y);
  }
  void Move(float x, float y) { Mouse(DesktopEvent::kMouseMove, 0, x, y); }

  // "B", "M", "S", "E", "C" per touch seen, in finger order.
  std::string Frame() {
    tracker.Advance();
    std::string phases;
    Touch touch;
    for (int i = 0; i < tracker.GetTouchCount(); ++i)
      if (tracker.GetTouch(i, &touch)) phases += "BMSEC"[touch.phase];
    return phases;
  }
  Touch Seen(int index) const {
    Touch touch;
    EXPECT_TRUE(tracker.GetTouch(index, &touch));
    return touch;
  }
};

TEST(DesktopInput, TheLeftButtonIsOneFingerThroughTheTracker) {
  LogCapture log;
  DesktopRig rig;
  // Pressed at the window's (100, 50): the view's point (100, 50), pixel (200, 540) from the
  // bottom left.
  rig.Down(100, 50);
  EXPECT_EQ(rig.Frame(), "B");
  EXPECT_EQ(rig.Seen(0).position.x, 200.0f);
  EXPECT_EQ(rig.Seen(0).position.y, 540.0f);
  EXPECT_EQ(rig.Frame(), "S") << "held still";
  rig.Move(110, 50);
  rig.Move(120, 60);
  EXPECT_EQ(rig.Frame(), "M");
  EXPECT_EQ(rig.Seen(0).deltaPosition.x, 40.0f) << "both moves of the frame";
  EXPECT_EQ(rig.Seen(0).deltaPosition.y, -20.0f);
  rig.Up(120, 60);
  EXPECT_EQ(rig.Frame(), "E");
  EXPECT_EQ(rig.Frame(), "");

  // A click between two frames is seen as began, then as ended.
  rig.Down(300, 200);
  rig.Up(300, 200);
  EXPECT_EQ(rig.Frame(), "B");
  EXPECT_EQ(rig.Frame(), "E");
  EXPECT_EQ(log.Console().find("Stale touch"), std::string::npos);
}

TEST(DesktopInput, QuickClicksOnOnePlaceCountTapsAndADragDoesNot) {
  DesktopRig rig;
  auto tapCount = [&rig](float x) {
    rig.Down(x, 100);
    rig.Up(x, 100);
    rig.Frame();
    const int taps = rig.Seen(0).tapCount;
    rig.Frame();
    return taps;
  };
  EXPECT_EQ(tapCount(100), 1);
  EXPECT_EQ(tapCount(100), 2);
  EXPECT_EQ(tapCount(104), 3) << "a few points off is the same place";
  EXPECT_EQ(tapCount(200), 1) << "elsewhere starts again";
  rig.clock += 1.0;
  EXPECT_EQ(tapCount(200), 1) << "too late starts again";
  rig.Down(200, 100);
  rig.Move(260, 100);
  rig.Up(260, 100);
  rig.Frame();
  rig.Frame();
  EXPECT_EQ(tapCount(260), 1) << "after a drag";
}

TEST(DesktopInput, TheRightButtonOrAModifierPinchesAboutTheCentre) {
  for (const bool viaModifier : {false, true}) {
    SCOPED_TRACE(viaModifier ? "Ctrl with the left button" : "the right button");
    DesktopRig rig;
    const int button = viaModifier ? DesktopEvent::kButtonLeft : DesktopEvent::kButtonRight;
    rig.Down(200, 140, button, viaModifier);
    EXPECT_EQ(rig.Frame(), "BB");
    // The second finger is the first one mirrored about the window's centre (240, 160).
    EXPECT_EQ(rig.Seen(1).position.x, 2 * (480 - 200.0f));
    EXPECT_EQ(rig.Seen(1).position.y, 640 - 2 * (320 - 140.0f));
    rig.Move(180, 130);  // apart
    EXPECT_EQ(rig.Frame(), "MM");
    EXPECT_EQ(rig.Seen(0).deltaPosition.x, -40.0f);
    EXPECT_EQ(rig.Seen(1).deltaPosition.x, 40.0f);
    EXPECT_EQ(rig.Frame(), "SS");
    rig.Up(180, 130, button);
    EXPECT_EQ(rig.Frame(), "EE");
    EXPECT_EQ(rig.Frame(), "");
  }

  // The right button while the left one holds a finger adds the second finger, and lets only
  // it go.
  DesktopRig rig;
  rig.Down(100, 100);
  EXPECT_EQ(rig.Frame(), "B");
  rig.Down(100, 100, DesktopEvent::kButtonRight);
  EXPECT_EQ(rig.Frame(), "SB");
  rig.Up(100, 100, DesktopEvent::kButtonRight);
  EXPECT_EQ(rig.Frame(), "SE");
  EXPECT_EQ(rig.Frame(), "S");
  rig.Up(100, 100);
  EXPECT_EQ(rig.Frame(), "E");
}

TEST(DesktopInput, ALetterboxedViewMapsTheWindowOntoItsPoints) {
  struct Case {
    int windowWidth, windowHeight;
    float x, y, pointX, pointY;
  };
  // A view of 480 x 320 points at scale 2 in windows of other shapes: bars above and below, or
  // left and right; clicks in a bar stay on the view's edge.
  const Case cases[] = {
      {480, 320, 240, 160, 240, 160}, {960, 640, 480, 320, 240, 160},
      {480, 480, 0, 80, 0, 0},        {480, 480, 480, 400, 480, 320},
      {960, 320, 240, 0, 0, 0},       {960, 320, 720, 320, 480, 320},
      {960, 320, 480, 160, 240, 160},
  };
  for (const Case& c : cases) {
    DesktopInput::Geometry geometry;
    geometry.windowWidth = c.windowWidth;
    geometry.windowHeight = c.windowHeight;
    geometry.viewPixelWidth = 960;
    geometry.viewPixelHeight = 640;
    geometry.contentScale = 2.0f;
    const Vector2f at = DesktopInput::ToViewPoints(geometry, c.x, c.y);
    EXPECT_EQ(at.x, c.pointX) << c.windowWidth << "x" << c.windowHeight << " at " << c.x;
    EXPECT_EQ(at.y, c.pointY) << c.windowWidth << "x" << c.windowHeight << " at " << c.y;
  }
  // A landscape view of 1024 x 768 shown turned a quarter on a glass of 768 x 1024, in a window
  // of half the glass's size: a click near the window's top right is near the view's top left.
  DesktopInput::Geometry turned;
  turned.windowWidth = 384;
  turned.windowHeight = 512;
  turned.viewPixelWidth = 1024;
  turned.viewPixelHeight = 768;
  turned.turn.quarters = 1;
  EXPECT_TRUE(DesktopInput::IsOnView(turned, 380, 500));
  const Vector2f corner = DesktopInput::ToViewPoints(turned, 380, 5);
  EXPECT_EQ(corner.x, 10.0f);
  EXPECT_EQ(corner.y, 8.0f);
  int width = 0, height = 0;
  FitWindowToArea(2048, 1536, 1280, 800, &width, &height);
  EXPECT_EQ(width, 1067);
  EXPECT_EQ(height, 800);
  FitWindowToArea(960, 640, 1280, 800, &width, &height);
  EXPECT_EQ(width, 960) << "a frame that fits is shown pixel for pixel";
  EXPECT_EQ(height, 640);
}

TEST(DesktopInput, APressOnALetterboxBarIsNoFingerButADragMayLeaveTheView) {
  LogCapture log;
  DesktopRig rig;
  rig.windowHeight = 480;  // bars of 80 above and below the view
  for (int button : {DesktopEvent::kButtonLeft, DesktopEvent::kButtonRight}) {
    rig.Down(240, 40, button);
    EXPECT_EQ(rig.Frame(), "") << "button " << button << " on the top bar";
    rig.Up(240, 40, button);
    rig.Down(470, 470, button);
    EXPECT_EQ(rig.Frame(), "") << "button " << button << " on the bottom bar";
    rig.Up(470, 470, button);
    EXPECT_EQ(rig.Frame(), "");
  }
  rig.Down(240, 80);  // the view's first row
  EXPECT_EQ(rig.Frame(), "B");
  rig.Move(240, 470);
  EXPECT_EQ(rig.Frame(), "M");
  EXPECT_EQ(rig.Seen(0).position.y, 0.0f) << "dragged onto the bar: on the view's bottom edge";
  rig.Up(240, 470);
  EXPECT_EQ(rig.Frame(), "E");
}

TEST(DesktopInput, KeysTypeIntoAnOpenFieldAndEscapeIsBack) {
  DesktopRig rig;
  auto key = [&rig](int which, bool down) {
    DesktopEvent event;
    event.type = down ? DesktopEvent::kKeyDown : DesktopEvent::kKeyUp;
    event.key = which;
    rig.input.Handle(event, 0.0);
  };
  auto type = [&rig](const std::string& text) {
    DesktopEvent event;
    event.type = DesktopEvent::kText;
    event.text = text;
    rig.input.Handle(event, 0.0);
  };
  OnScreenKeyboard& keyboard = GetOnScreenKeyboard();
  keyboard.CloseIfOpen();
  type("lost");  // no field is open
  key(DesktopEvent::kKeyEscape, true);
  key(DesktopEvent::kKeyEscape, false);
  EXPECT_EQ(rig.keys, (std::vector<std::pair<int, bool>>{{27, true}, {27, false}}));

  KeyboardRequest request;
  keyboard.Open(request, "ab");
  type("c");
  type("\xc3\xa9");  // é
  EXPECT_EQ(keyboard.GetText(request), "abc\xc3\xa9");
  key(DesktopEvent::kKeyBackspace, true);
  EXPECT_EQ(keyboard.GetText(request), "abc") << "one character, not one byte";
  key(DesktopEvent::kKeyReturn, true);
  EXPECT_TRUE(keyboard.IsDone());
  EXPECT_FALSE(keyboard.IsActive());
  EXPECT_EQ(keyboard.GetText(request), "abc");

  KeyboardRequest lines;
  lines.multiline = true;
  keyboard.Open(lines, "");
  type("one");
  key(DesktopEvent::kKeyReturn, true);
  type("two");
  key(DesktopEvent::kKeyEscape, true);  // back closes the keyboard and keeps the text
  EXPECT_TRUE(keyboard.IsDone());
  EXPECT_EQ(keyboard.GetText(lines), "one\ntwo");
  EXPECT_EQ(rig.keys.size(), 2u) << "Escape went to the keyboard, not to the game";
  keyboard.CloseIfOpen();
}

TEST(DesktopInput, FocusAndClosingAreTheApplicationsEvents) {
  DesktopRig rig;
  int redraws = 0;
  rig.input.redraw = [&redraws] { ++redraws; };
  for (DesktopEvent::Type type :
       {DesktopEvent::kFocusLost, DesktopEvent::kExposed, DesktopEvent::kFocusGained,
        DesktopEvent::kClose, DesktopEvent::kClose}) {
    DesktopEvent event;
    event.type = type;
    rig.input.Handle(event, 0.0);
  }
  EXPECT_EQ(rig.appEvents, (std::vector<AppEvent>{AppEvent::kResignActive, AppEvent::kBecomeActive,
                                                  AppEvent::kTerminate}))
      << "the window and the application both say close; the app terminates once";
  EXPECT_EQ(redraws, 1) << "an uncovered window asks for its picture";
}

}  // namespace
