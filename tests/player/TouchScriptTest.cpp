/*
 * Checks touch scripts from their text to the phases that game scripts would read. Parse accepts
 * lines of frame, finger, phase, position and an optional tap count, and DeliverFrame passes the
 * events that are due to a callback as the changed touches and the full list. The first test feeds
 * those lists to a real TouchTracker and compares a string of phase letters per frame, so parsing,
 * delivery and tracking are covered together. The second gives Parse broken lines and compares the
 * start of its error text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "player/shell/TouchScript.h"

namespace {

// Plays the script into a real tracker one frame at a time, as the headless player does, and
// answers the phases scripts see per frame ("" for a frame without touches).
std::vector<std::string> PlayedPhases(TouchScript& script, int frames, TouchTracker& tracker) {
  std::vector<std::string> seen;
  tracker.Start();
  for (int frame = 0; frame < frames; ++frame) {
    script.DeliverFrame(frame, frame * 0.02,
                        [&tracker](const std::vector<const PlatformTouch*>& changed,
                                   const std::vector<const PlatformTouch*>& all) {
                          tracker.UpdateTouches(changed, all);
                        });
    // Advance has to follow the delivery, so that events of a frame are seen in that same frame:
    // the tap begun in frame 0 reads "B" at index 0.
    tracker.Advance();
    std::string phases;
    Touch touch;
    for (int i = 0; i < tracker.GetTouchCount(); ++i) {
      EXPECT_TRUE(tracker.GetTouch(i, &touch));
      // The phase number indexes the letters: 0 began, 1 moved, 2 stationary, 3 ended, 4 canceled.
      phases += "BMSEC"[touch.phase];
    }
    seen.push_back(phases);
  }
  return seen;
}

TEST(TouchScript, FramesOfTwoFingersReachTheTrackerAsThePlatformWouldSendThem) {
  LogCapture log;
  TouchScript script;
  std::string error;
  ASSERT_TRUE(
      script.Parse("# a tap, then a drag with a second finger down\n"
                   "0 0 began 10 20\n"
                   "1 0 ended 10 20 1\n"
                   "\n"
                   "3 1 began 100 100   # two fingers\n"
                   "3 2 began 50 50\n"
                   "5 1 moved 120 90\n"
                   "7 1 ended 120 90\n"
                   "7 2 canceled 50 50\n",
                   &error))
      << error;
  TouchTracker tracker;
  tracker.contentScale = [] { return 2.0f; };
  tracker.screenHeight = [] { return 960.0f; };
  // Frame 2 is empty because an ended touch is gone one frame later. In frame 5 finger 1 moves
  // while finger 2 has no event, hence "MS"; frames 4 and 6 have no events and both fingers read
  // as stationary.
  EXPECT_EQ(PlayedPhases(script, 9, tracker),
            (std::vector<std::string>{"B", "E", "", "BB", "SS", "MS", "SS", "EC", ""}));
  // Seven event lines; the comment line and the blank one do not count.
  EXPECT_EQ(script.GetDeliveredCount(), 7);
  EXPECT_EQ(log.Console().find("Stale touch"), std::string::npos)
      << "every event lists the fingers still down";

  // A frame passed over without a touch step brings its events with the next one.
  ASSERT_TRUE(script.Parse("2 0 began 10 20\n3 0 ended 10 20\n", &error));
  std::vector<const PlatformTouch*> delivered;
  // Frame 5 is the first one asked for, so the events of frames 2 and 3 are both due. They come in
  // separate callbacks, in script order.
  script.DeliverFrame(5, 0.0,
                      [&](const std::vector<const PlatformTouch*>& changed,
                          const std::vector<const PlatformTouch*>& all) {
                        delivered.push_back(changed[0]);
                        EXPECT_EQ(all, changed);
                      });
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[0], delivered[1]) << "one platform touch from began to ended";
  // Both entries point to the same touch, which is read after the delivery and therefore holds the
  // phase of the last event.
  EXPECT_EQ(delivered[1]->phase, 3);
  tracker.Stop();
}

TEST(TouchScript, MalformedLinesAreRefusedWithTheirNumber) {
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case& c : {
           Case{"0 0 began 1\n", "touch script line 1: expected <frame> <finger>"},
           Case{"x 0 began 1 2\n", "touch script line 1: frame must be"},
           Case{"-1 0 began 1 2\n", "touch script line 1: frame must be"},
           Case{"0 16 began 1 2\n", "touch script line 1: finger must be 0-15"},
           Case{"0 0 tapped 1 2\n", "touch script line 1: unknown phase 'tapped'"},
           Case{"0 0 began 1 nan\n", "touch script line 1: x and y must be numbers"},
           Case{"0 0 began 1 2 0\n", "touch script line 1: taps must be"},
           Case{"0 0 moved 1 2\n", "touch script line 1: finger 0 is not down"},
           Case{"0 0 began 1 2\n1 0 began 1 2\n", "touch script line 2: finger 0 is already down"},
           Case{"0 0 began 1 2\n1 0 ended 1 2\n1 0 ended 1 2\n",
                "touch script line 3: finger 0 is not down"},
           Case{"# note\n4 0 began 1 2\n3 1 began 1 2\n",
                "touch script line 3: frame 3 comes after frame 4"},
       }) {
    TouchScript script;
    std::string error;
    EXPECT_FALSE(script.Parse(c.text, &error)) << c.text;
    // With position 0, rfind can match at the start only, so this is a prefix test and the message
    // may go on after it.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
  }
  TouchScript script;
  std::string error;
  EXPECT_FALSE(script.LoadFromFile("/nonexistent/touches.txt", &error));
  // A file that cannot be read is reported by its path, without a line number.
  EXPECT_EQ(error, "cannot read touch script /nonexistent/touches.txt");
}

}  // namespace
