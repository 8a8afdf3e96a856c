// The device as the shell sees it: a profile of fixed facts (screen size in points, scale,
// idiom, machine and system version, the bundle's supported orientations), the device
// orientation with its change notification, the accelerometer whose samples tests inject, and a
// small notification centre.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

struct DeviceProfile {
  float screenWidthPoints = 320.0f;
  float screenHeightPoints = 480.0f;
  float screenScale = 2.0f;
  bool isTablet = false;
  std::string machine = "iPhone4,1";
  std::string systemVersion = "5.1";
  std::vector<std::string> supportedInterfaceOrientations = {"UIInterfaceOrientationPortrait"};

  // Reads "key value" lines (screen_width, screen_height, scale, tablet, machine,
  // system_version, orientations a,b,...); unknown keys are refused. False with error set on bad
  // input.
  bool LoadFromFile(const std::string& path, std::string* error);
};

// name -> observers, called in registration order on the posting thread.
class NotificationCenter {
 public:
  using Observer = std::function<void(const std::string& name)>;
  int AddObserver(const std::string& name, Observer observer);
  void RemoveObserver(int token);
  void Post(const std::string& name);

 private:
  struct Entry {
    int token;
    std::string name;
    Observer observer;
  };
  std::vector<Entry> m_Entries;
  int m_NextToken = 1;
};

NotificationCenter& GetNotificationCenter();

constexpr const char* kDeviceOrientationDidChangeNotification =
    "UIDeviceOrientationDidChangeNotification";

// Device orientation 0-6 (unknown, portrait, upside down, landscape left, landscape right, face
// up, face down).
class DeviceModel {
 public:
  DeviceProfile profile;
  int GetOrientation() const { return m_Orientation; }
  // Stores the orientation and posts the change notification when notifications are on.
  void SetOrientation(int orientation);
  bool generatesOrientationNotifications = false;

 private:
  int m_Orientation = 1;
};

DeviceModel& GetDevice();

// The shared accelerometer: a delegate receiving (x, y, z, timestamp) and an update interval.
class Accelerometer {
 public:
  using Delegate = std::function<void(float x, float y, float z, double timestamp)>;
  void SetDelegate(Delegate delegate) { m_Delegate = std::move(delegate); }
  bool HasDelegate() const { return static_cast<bool>(m_Delegate); }
  double updateInterval = 0.0;
  // A sample from the sensor (tests, replay files); dropped while there is no delegate.
  void Inject(float x, float y, float z, double timestamp) {
    if (m_Delegate) m_Delegate(x, y, z, timestamp);
  }

 private:
  Delegate m_Delegate;
};

Accelerometer& GetAccelerometer();
