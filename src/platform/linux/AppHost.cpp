/*
 * Runs the application delegate on one run loop and turns posted events and signals into calls on
 * it. The Post methods only queue a task; Deliver, running on the loop, updates the background
 * state, calls the delegate and then posts the matching notice on the hub. Run sets the delegate
 * and the current host for as long as the loop runs, and tasks that find no delegate do nothing.
 */
#include "platform/linux/AppHost.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <utility>

#include "platform/linux/BackgroundTasks.h"
#include "platform/linux/NotificationHub.h"

namespace {

AppHost* g_Current = nullptr;

}  // namespace

AppHost::AppHost() = default;

AppHost::~AppHost() {
  // Another host may have become the current one since; its entry must stay.
  if (g_Current == this) g_Current = nullptr;
}

AppHost* AppHost::Current() { return g_Current; }

int AppHost::Run(AppDelegate& delegate, bool handleSignals) {
  m_Delegate = &delegate;
  g_Current = this;
  sigset_t previous;
  if (handleSignals) {
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGUSR1);
    sigaddset(&mask, SIGUSR2);
    // The signals have to be blocked to be read from the descriptor; otherwise their default
    // action would end the process. The mask belongs to the calling thread and is inherited by
    // threads it starts afterwards.
    pthread_sigmask(SIG_BLOCK, &mask, &previous);
    m_SignalFd = signalfd(-1, &mask, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_SignalFd >= 0) {
      m_Loop.AddFdSource(m_SignalFd, POLLIN, [this](short) {
        signalfd_siginfo info;
        // Reads until nothing is left, so several different signals waiting together are handled
        // in one wake-up. The descriptor is non-blocking, so the last read fails instead of
        // stalling the loop.
        while (read(m_SignalFd, &info, sizeof info) == sizeof info) {
          if (info.ssi_signo == SIGTERM)
            Deliver(AppEvent::kTerminate);
          else if (info.ssi_signo == SIGUSR1)
            Deliver(AppEvent::kResignActive);
          else if (info.ssi_signo == SIGUSR2)
            Deliver(AppEvent::kBecomeActive);
        }
      });
    }
  }
  // Queued rather than called, so the launch runs inside the loop like every later event.
  m_Loop.Post([this] { m_Delegate->DidFinishLaunching(); });
  const int status = m_Loop.Run();
  if (m_SignalFd >= 0) {
    // The source leaves the loop before the descriptor is closed, as the number may be reused for
    // another file.
    m_Loop.RemoveFdSource(m_SignalFd);
    close(m_SignalFd);
    m_SignalFd = -1;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  g_Current = nullptr;
  m_Delegate = nullptr;
  return status;
}

void AppHost::Post(AppEvent event) {
  m_Loop.Post([this, event] { Deliver(event); });
}

void AppHost::PostLocalNotification(LocalNotification notification) {
  m_Loop.Post([this, notification = std::move(notification)] {
    // The delegate is looked up when the task runs, not when it is posted, because Run clears it
    // on return.
    if (m_Delegate != nullptr) m_Delegate->DidReceiveLocalNotification(notification);
  });
}

void AppHost::PostRemoteNotification(PlatformValue payload) {
  m_Loop.Post([this, payload = std::move(payload)] {
    if (m_Delegate != nullptr) m_Delegate->DidReceiveRemoteNotification(payload);
  });
}

void AppHost::PostDeviceToken(std::vector<uint8_t> deviceToken) {
  m_Loop.Post([this, deviceToken = std::move(deviceToken)] {
    if (m_Delegate != nullptr) m_Delegate->DidRegisterForRemoteNotifications(deviceToken);
  });
}

void AppHost::PostRegistrationFailure(PlatformError error) {
  m_Loop.Post([this, error = std::move(error)] {
    if (m_Delegate != nullptr) m_Delegate->DidFailToRegisterForRemoteNotifications(error);
  });
}

// The background state changes before the delegate is called, so its method already sees the new
// one. Resigning active leaves that state alone. A memory warning reaches only the delegate, and a
// significant time change only the hub's observers.
void AppHost::Deliver(AppEvent event) {
  if (m_Delegate == nullptr) return;
  // After the delegate, the application's notice goes to every observer of the hub.
  const char* notice = nullptr;
  switch (event) {
    case AppEvent::kResignActive:
      m_Delegate->WillResignActive();
      notice = kApplicationWillResignActiveNotification;
      break;
    case AppEvent::kBecomeActive:
      BackgroundTasks::Shared().SetInBackground(false);
      m_Delegate->DidBecomeActive();
      notice = kApplicationDidBecomeActiveNotification;
      break;
    case AppEvent::kEnterBackground:
      BackgroundTasks::Shared().SetInBackground(true);
      m_Delegate->DidEnterBackground();
      notice = kApplicationDidEnterBackgroundNotification;
      break;
    case AppEvent::kEnterForeground:
      BackgroundTasks::Shared().SetInBackground(false);
      m_Delegate->WillEnterForeground();
      notice = kApplicationWillEnterForegroundNotification;
      break;
    case AppEvent::kMemoryWarning:
      m_Delegate->DidReceiveMemoryWarning();
      break;
    case AppEvent::kSignificantTimeChange:
      notice = kApplicationSignificantTimeChangeNotification;
      break;
    case AppEvent::kTerminate:
      m_Delegate->WillTerminate();
      // Termination posts its own notice here so that it goes out before Quit stops the loop, then
      // returns past the common post below.
      GetNotificationHub().Post(kApplicationWillTerminateNotification, this);
      Quit(0);
      return;
  }
  if (notice != nullptr) GetNotificationHub().Post(notice, this);
}
