/*
 * Folds the platform's touch events into a fixed table that scripts read as one state per frame.
 * UpdateTouches may run several times in a period, matching events to records by the touch
 * object's address and stamping them with m_Period. Advance closes the period, after which
 * GetTouch and GetTouchCount read the records stamped with the one just closed.
 */
#include "input/TouchTracker.h"

#include <algorithm>

#include "core/Logging.h"

namespace {

bool IsEnded(int phase) { return phase == 3 || phase == 4; }

}  // namespace

TouchTracker& GetTouchTracker() {
  static TouchTracker tracker;
  return tracker;
}

void TouchTracker::Start() {
  m_Period = 1;
  Reset();
  m_Acceleration = Vector3f();
}

void TouchTracker::Stop() {
  Reset();
  m_Acceleration = Vector3f();
}

// The slot index doubles as the finger id, so a touch keeps its id while it holds its record.
void TouchTracker::Reset() {
  for (int i = 0; i < kRecordCount; ++i) {
    TouchRecord& record = m_Records[i];
    record = TouchRecord();
    record.touch.fingerId = i;
    record.touch.phase = 4;
  }
}

void TouchTracker::UpdateTouches(const std::vector<const PlatformTouch*>& changed,
                                 const std::vector<const PlatformTouch*>& all) {
  const float scale = contentScale ? contentScale() : 1.0f;
  const float height = screenHeight ? screenHeight() : 0.0f;
  const unsigned period = m_Period;

  // An ended record keeps its slot until the period has moved on, so that scripts can still read
  // the end.
  for (TouchRecord& record : m_Records)
    if (record.stamp < period && (record.platformTouch == nullptr || IsEnded(record.touch.phase)))
      record.platformTouch = nullptr;

  for (const PlatformTouch* touch : changed) {
    TouchRecord* record = nullptr;
    for (TouchRecord& candidate : m_Records) {
      // A record whose end already arrived this period is no match: a new touch at the same
      // address gets its own record.
      if (candidate.platformTouch == touch && !IsEnded(candidate.pendingEnd) &&
          (candidate.stamp < period || !IsEnded(candidate.touch.phase))) {
        record = &candidate;
        break;
      }
    }
    if (record == nullptr) {
      for (TouchRecord& candidate : m_Records) {
        if (candidate.platformTouch == nullptr) {
          record = &candidate;
          record->platformTouch = touch;
          break;
        }
      }
    }
    if (record == nullptr) continue;  // all 16 in use

    Touch& t = record->touch;
    const int phase = touch->phase;
    if (phase == 0) {
      record->lastEventTime = static_cast<float>(touch->timestamp);
      t.deltaPosition = Vector2f(0, 0);
      t.deltaTime = 0.0f;
      t.tapCount = 0;
      t.phase = 0;
      record->pendingEnd = 0;
    } else if (record->stamp < period) {
      t.deltaPosition = Vector2f(0, 0);
      t.deltaTime = 0.0f;
      t.tapCount = 0;
      t.phase = phase;
      record->pendingEnd = 0;
    } else if (IsEnded(phase)) {
      // Overwriting phase 0 would hide the begin from scripts. A touch that begins and ends in
      // period 5 stays at phase 0 there, and Advance gives it the held phase when it closes period
      // 6.
      if (t.phase == 0)
        record->pendingEnd = phase;
      else
        t.phase = phase;
    } else if (phase == 1 && t.phase == 2) {
      t.phase = 1;
    }

    // Flips y to the bottom-left origin: with scale 2 and height 960, a y of 100 points becomes
    // 960 - 200 = 760 pixels.
    const Vector2f position(touch->location.x * scale, height - touch->location.y * scale);
    const Vector2f previous(touch->previousLocation.x * scale,
                            height - touch->previousLocation.y * scale);
    t.position = position;
    t.deltaPosition = t.deltaPosition + (position - previous);
    t.tapCount = touch->tapCount;
    const float elapsed = static_cast<float>(touch->timestamp - record->lastEventTime);
    if (elapsed > 0.0f) t.deltaTime += elapsed;
    record->stamp = period;
    record->lastEventTime = static_cast<float>(touch->timestamp);
    if (t.deltaTime < 0.0f) t.deltaTime = 0.0f;
    if (record->lastEventTime < 0.0f) record->lastEventTime = 0.0f;
  }

  for (TouchRecord& record : m_Records) {
    if (record.platformTouch == nullptr || IsEnded(record.touch.phase) || record.pendingEnd != 0)
      continue;
    if (std::find(all.begin(), all.end(), record.platformTouch) != all.end()) continue;
    record.touch.phase = 4;
    LogAt(kLogModeError, "Stale touch detected!",
          LogSite{"PlatformDependent/iPhonePlayer/iPhoneInputImpl.mm", 0});
  }
}

void TouchTracker::Advance() {
  const unsigned period = m_Period;
  // Must run before the stationary pass, which would restamp the record with phase 2 and so put
  // the held end off again on each advance.
  for (TouchRecord& record : m_Records) {
    if (record.stamp < period && record.platformTouch != nullptr && !IsEnded(record.touch.phase) &&
        IsEnded(record.pendingEnd)) {
      record.touch.phase = record.pendingEnd;
      record.pendingEnd = 0;
      record.stamp = period;
      record.touch.deltaPosition = Vector2f(0, 0);
    }
  }
  for (TouchRecord& record : m_Records) {
    if (record.stamp < period && record.platformTouch != nullptr && !IsEnded(record.touch.phase)) {
      record.touch.phase = 2;
      record.stamp = period;
      record.touch.deltaPosition = Vector2f(0, 0);
    }
  }
  m_Period = period + 1;
  if (afterAdvance) afterAdvance();
}

int TouchTracker::GetTouchCount() const {
  int count = 0;
  for (const TouchRecord& record : m_Records)
    if (record.platformTouch != nullptr && record.stamp == m_Period - 1) ++count;
  return count;
}

// The index counts visible records in table order, not slots or finger ids: with only slots 2 and
// 5 visible, index 1 gives slot 5. On false, *out is left untouched.
bool TouchTracker::GetTouch(int index, Touch* out) const {
  if (index < 0) return false;
  for (const TouchRecord& record : m_Records) {
    if (record.platformTouch == nullptr || record.stamp != m_Period - 1) continue;
    if (index-- == 0) {
      *out = record.touch;
      return true;
    }
  }
  return false;
}

// Stamps are ignored here, and a touch whose end is still held counts until Advance delivers it.
int TouchTracker::GetActiveTouchCount() const {
  int count = 0;
  for (const TouchRecord& record : m_Records)
    if (record.platformTouch != nullptr && !IsEnded(record.touch.phase)) ++count;
  return count;
}

void TouchTracker::UpdateAcceleration(float x, float y, float z, double) {
  m_Acceleration = Vector3f(x, y, z);
}
