// The process's application object: it hands lifecycle events to the application delegate on
// the main run loop. Run posts the launch, then runs the loop until Quit. Events come from tests
// (Post), from signals (SIGTERM: terminate; SIGUSR1: resign active; SIGUSR2: become active) and
// from the engine (Quit).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/PlatformNotifications.h"
#include "platform/linux/RunLoop.h"

class AppDelegate {
 public:
  virtual ~AppDelegate() = default;
  // Answers whether the launch was handled; the run loop goes on either way.
  virtual bool DidFinishLaunching() = 0;
  virtual void WillResignActive() {}
  virtual void DidBecomeActive() {}
  virtual void DidEnterBackground() {}
  virtual void WillEnterForeground() {}
  virtual void DidReceiveMemoryWarning() {}
  virtual void WillTerminate() {}
  virtual bool HandleOpenURL(const std::string&) { return false; }
  virtual void DidReceiveLocalNotification(const LocalNotification&) {}
  // payload: the remote notification's dictionary as it arrived.
  virtual void DidReceiveRemoteNotification(const PlatformValue&) {}
  virtual void DidRegisterForRemoteNotifications(const std::vector<uint8_t>& /*token*/) {}
  virtual void DidFailToRegisterForRemoteNotifications(const PlatformError&) {}
};

enum class AppEvent {
  kResignActive,
  kBecomeActive,
  kEnterBackground,
  kEnterForeground,
  kMemoryWarning,
  kSignificantTimeChange,  // the date changed (midnight, a time-zone or clock change)
  kTerminate,
};

// Posted on the notification hub (NotificationHub.h), host as sender, after the delegate's
// method of the event.
constexpr const char* kApplicationWillResignActiveNotification =
    "UIApplicationWillResignActiveNotification";
constexpr const char* kApplicationDidBecomeActiveNotification =
    "UIApplicationDidBecomeActiveNotification";
constexpr const char* kApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
constexpr const char* kApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
constexpr const char* kApplicationSignificantTimeChangeNotification =
    "UIApplicationSignificantTimeChangeNotification";
constexpr const char* kApplicationWillTerminateNotification =
    "UIApplicationWillTerminateNotification";

class AppHost {
 public:
  AppHost();
  ~AppHost();
  AppHost(const AppHost&) = delete;
  AppHost& operator=(const AppHost&) = delete;

  RunLoop& GetRunLoop() { return m_Loop; }
  // Launches delegate and runs the main loop; returns the status given to Quit. With
  // handleSignals the three signals above become events while it runs.
  int Run(AppDelegate& delegate, bool handleSignals);
  // From any thread: delivers the event to the delegate on the main loop. Terminate then ends
  // Run with status 0.
  void Post(AppEvent event);
  void Quit(int status) { m_Loop.Stop(status); }
  // From any thread: the notification events, delivered to the delegate on the main loop.
  void PostLocalNotification(LocalNotification notification);
  void PostRemoteNotification(PlatformValue payload);
  void PostDeviceToken(std::vector<uint8_t> deviceToken);
  void PostRegistrationFailure(PlatformError error);

  // The one host of the process while Run is active, else null.
  static AppHost* Current();

 private:
  void Deliver(AppEvent event);

  RunLoop m_Loop;
  AppDelegate* m_Delegate = nullptr;
  int m_SignalFd = -1;
};
