// Touches for a player without a touch screen: a text file of finger events, each line
//   <frame> <finger> <phase> <x> <y> [<taps>]
// (phase began, moved, stationary, ended or canceled; x and y in points of the game view, origin
// top left; taps 1 when left out; '#' starts a comment). The events of frame N reach the touch
// tracker as one platform event per frame, just before that frame's touch step, so scripts see
// them in frame N. A finger's events start with began and end with ended or canceled; frames
// never go back.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "input/TouchTracker.h"

class TouchScript {
 public:
  struct Event {
    int frame = 0;
    int finger = 0;
    int phase = 0;  // the platform's phase codes (PlatformTouch)
    Vector2f location;
    int tapCount = 1;
  };

  // False with a message naming the line on any malformed or out-of-order line.
  bool Parse(const std::string& text, std::string* error);
  bool LoadFromFile(const std::string& path, std::string* error);

  // Hands each event up to frame (in file order) to deliver as one platform event: the touch
  // that changed and every touch on the screen then (it included), stamped with the given event
  // time in seconds. Call once per frame with increasing frames; events of frames passed over
  // come with the next call.
  template <class Deliver>
  void DeliverFrame(int frame, double timestamp, Deliver&& deliver) {
    std::vector<const PlatformTouch*> changed(1), all;
    while (const PlatformTouch* touch = NextEvent(frame, timestamp, &all)) {
      changed[0] = touch;
      deliver(changed, all);
    }
  }

  const std::vector<Event>& GetEvents() const { return m_Events; }
  int GetDeliveredCount() const { return static_cast<int>(m_Next); }

 private:
  // The next event's touch, updated, and all touches then; null when frame has no more events.
  const PlatformTouch* NextEvent(int frame, double timestamp,
                                 std::vector<const PlatformTouch*>* all);

  std::vector<Event> m_Events;
  size_t m_Next = 0;
  // The platform's touch objects: one per touch from began to its end, kept for the tracker,
  // which knows a touch by its address.
  std::deque<PlatformTouch> m_Touches;
  std::vector<PlatformTouch*> m_FingerTouch;  // by finger; null while the finger is up
};
