/*
 * Loads a device profile from text, passes named notifications to observers, and holds the
 * process-wide centre, device and accelerometer as function-local statics. A profile is read line
 * by line: numeric keys go through ParseNumber, the others are stored as text or flags, and the
 * merged result is then checked as a screen size. An orientation change is stored before it is
 * posted through the shared centre, so an observer that asks the device sees the new value.
 */
#include "platform/linux/DeviceModel.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>

namespace {

// The largest screen side, in pixels, that a surface is made for (OpenGL ES renderbuffers go
// no further on the drivers the player runs on).
constexpr double kMaxScreenPixels = 16384;

// A finite number and nothing else ("480x", "inf" and "nan" are none).
bool ParseNumber(const std::string& text, float* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Text too large for a double, such as "1e999", comes back from strtod as infinity and is
  // refused here. The 1e9 bound keeps the later cast well inside float's range.
  if (*end != '\0' || !std::isfinite(value) || std::fabs(value) > 1e9) return false;
  *out = static_cast<float>(value);
  return true;
}

}  // namespace

// Fields are assigned as their lines are read: keys the file leaves out keep their previous
// values, a repeated key takes its last value, and a false return can leave earlier lines applied.
bool DeviceProfile::LoadFromFile(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string key, value;
    // Extraction stops at white space, so an orientations list has to be written without spaces:
    // from "a, b" only "a" would be kept.
    words >> key >> value;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    float* field = key == "screen_width"    ? &screenWidthPoints
                   : key == "screen_height" ? &screenHeightPoints
                   : key == "scale"         ? &screenScale
                                            : nullptr;
    if (field != nullptr) {
      if (!ParseNumber(value, field)) {
        *error = where + "bad value \"" + value + "\"";
        return false;
      }
      continue;
    }
    try {
      if (key == "tablet")
        isTablet = value == "1" || value == "true";
      else if (key == "machine")
        machine = value;
      else if (key == "system_version")
        systemVersion = value;
      else if (key == "orientations") {
        // The file's list replaces the default portrait entry instead of adding to it.
        supportedInterfaceOrientations.clear();
        std::istringstream list(value);
        std::string item;
        while (std::getline(list, item, ',')) supportedInterfaceOrientations.push_back(item);
      } else {
        *error = where + "unknown key \"" + key + "\"";
        return false;
      }
    } catch (const std::exception&) {
      *error = where + "bad value \"" + value + "\"";
      return false;
    }
  }
  if (!(screenWidthPoints > 0) || !(screenHeightPoints > 0) || !(screenScale > 0)) {
    *error = path + ": screen size and scale must be positive";
    return false;
  }
  // The surface is made in pixels: a screen must have at least one and not more than a surface
  // can hold.
  const double width = std::lround(double(screenWidthPoints) * screenScale);
  const double height = std::lround(double(screenHeightPoints) * screenScale);
  // The defaults, 320 x 480 points at scale 2, give 640 x 960 pixels. A side of 0.2 points at
  // scale 2 is positive but rounds from 0.4 to 0 pixels, so it is refused only here.
  if (width < 1 || height < 1 || width > kMaxScreenPixels || height > kMaxScreenPixels) {
    std::ostringstream why;
    why << path << ": a screen of " << screenWidthPoints << " x " << screenHeightPoints
        << " points at scale " << screenScale << " is " << width << " x " << height
        << " pixels; each side must be 1 to " << kMaxScreenPixels;
    *error = why.str();
    return false;
  }
  return true;
}

// Tokens count up from 1 and are not reused, so a token kept after its removal matches no later
// observer.
int NotificationCenter::AddObserver(const std::string& name, Observer observer) {
  m_Entries.push_back(Entry{m_NextToken, name, std::move(observer)});
  return m_NextToken++;
}

void NotificationCenter::RemoveObserver(int token) {
  for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
    if (it->token == token) {
      m_Entries.erase(it);
      return;
    }
  }
}

void NotificationCenter::Post(const std::string& name) {
  // Iterating over the copy means an observer removed during a post is still called in that round,
  // and one added during it is first called by the next post.
  const std::vector<Entry> entries = m_Entries;  // observers may add or remove observers
  for (const Entry& entry : entries)
    if (entry.name == name) entry.observer(name);
}

NotificationCenter& GetNotificationCenter() {
  static NotificationCenter center;
  return center;
}

void DeviceModel::SetOrientation(int orientation) {
  m_Orientation = orientation;
  if (generatesOrientationNotifications)
    GetNotificationCenter().Post(kDeviceOrientationDidChangeNotification);
}

DeviceModel& GetDevice() {
  static DeviceModel device;
  return device;
}

Accelerometer& GetAccelerometer() {
  static Accelerometer accelerometer;
  return accelerometer;
}
