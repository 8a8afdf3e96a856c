/*
 * Reads a finger script and replays it as platform touches. Parse checks the whole text, including
 * that each finger goes down before it moves or lifts, and NextEvent relies on that when it uses a
 * finger's touch without a null check. Each began creates a touch object that stays at one address
 * until the next successful Parse, which discards them all and restarts the replay.
 */
#include "player/shell/TouchScript.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr int kFingerCount = TouchTracker::kRecordCount;
const char* const kPhaseNames[] = {"began", "moved", "stationary", "ended", "canceled"};

bool ParseInt(const std::string& word, long min, long max, int* out) {
  // strtol would accept leading blanks or a plus sign; this check refuses them.
  if (word.empty() || (word[0] != '-' && (word[0] < '0' || word[0] > '9'))) return false;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(word.c_str(), &end, 10);
  // The end check refuses trailing characters, as in "12a", and also a lone "-", where no digits
  // were read.
  if (errno != 0 || *end != '\0' || value < min || value > max) return false;
  *out = static_cast<int>(value);
  return true;
}

bool ParseFloat(const std::string& word, float* out) {
  errno = 0;
  char* end = nullptr;
  const float value = std::strtof(word.c_str(), &end);
  // strtof also reads "inf" and "nan", which the finite check turns away.
  if (word.empty() || errno != 0 || *end != '\0' || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

int PhaseOf(const std::string& word) {
  // The position in the name table is the phase code, so the order of the names matters.
  for (int i = 0; i < 5; ++i)
    if (word == kPhaseNames[i]) return i;
  return -1;
}

}  // namespace

bool TouchScript::Parse(const std::string& text, std::string* error) {
  std::vector<Event> events;
  bool down[kFingerCount] = {};
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  // Returns false so that callers can report and leave in one statement; the line number is
  // captured by reference and is therefore current.
  auto fail = [&](const std::string& why) {
    *error = "touch script line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    const size_t comment = line.find('#');
    if (comment != std::string::npos) line.erase(comment);
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    if (words.empty()) continue;
    if (words.size() != 5 && words.size() != 6)
      return fail("expected <frame> <finger> <phase> <x> <y> [<taps>]");
    Event event;
    if (!ParseInt(words[0], 0, 0x7fffffff, &event.frame))
      return fail("frame must be a non-negative integer");
    // Equal frames are allowed, so several fingers can act in one frame.
    if (!events.empty() && event.frame < events.back().frame)
      return fail("frame " + words[0] + " comes after frame " +
                  std::to_string(events.back().frame));
    if (!ParseInt(words[1], 0, kFingerCount - 1, &event.finger))
      return fail("finger must be 0-" + std::to_string(kFingerCount - 1));
    event.phase = PhaseOf(words[2]);
    if (event.phase < 0) return fail("unknown phase '" + words[2] + "'");
    if (!ParseFloat(words[3], &event.location.x) || !ParseFloat(words[4], &event.location.y))
      return fail("x and y must be numbers");
    if (words.size() == 6 && !ParseInt(words[5], 1, 0x7fffffff, &event.tapCount))
      return fail("taps must be a positive integer");
    bool& isDown = down[event.finger];
    if (event.phase == 0 && isDown) return fail("finger " + words[1] + " is already down");
    if (event.phase != 0 && !isDown) return fail("finger " + words[1] + " is not down");
    // Phases 0 to 2 leave the finger down; ended (3) and canceled (4) lift it, after which only a
    // new began is accepted.
    isDown = event.phase < 3;
    events.push_back(event);
  }
  // Nothing is replaced until every line has passed, so a failed Parse leaves the earlier script
  // and its progress intact.
  m_Events = std::move(events);
  m_Next = 0;
  m_Touches.clear();
  m_FingerTouch.assign(kFingerCount, nullptr);
  return true;
}

bool TouchScript::LoadFromFile(const std::string& path, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = "cannot read touch script " + path;
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return Parse(text.str(), error);
}

const PlatformTouch* TouchScript::NextEvent(int frame, double timestamp,
                                            std::vector<const PlatformTouch*>* all) {
  if (m_Next >= m_Events.size() || m_Events[m_Next].frame > frame) return nullptr;
  const Event& event = m_Events[m_Next++];
  PlatformTouch*& slot = m_FingerTouch[event.finger];
  if (event.phase == 0) {
    // Appending to a deque does not move its existing elements, so pointers to earlier touches
    // stay valid.
    slot = &m_Touches.emplace_back();
    slot->previousLocation = event.location;
  } else {
    // Must run before the new location is stored below, or both would be equal.
    slot->previousLocation = slot->location;
  }
  PlatformTouch* touch = slot;
  touch->phase = event.phase;
  touch->location = event.location;
  touch->tapCount = event.tapCount;
  touch->timestamp = timestamp;
  all->clear();
  for (const PlatformTouch* down : m_FingerTouch)
    if (down != nullptr) all->push_back(down);
  if (event.phase >= 3) slot = nullptr;  // ended or canceled: it is still in this event
  return touch;
}
