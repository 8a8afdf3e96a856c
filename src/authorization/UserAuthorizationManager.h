// Which kinds of device access (camera, microphone) the user has granted to the game, and the
// one request at a time that asks for more: shown through a hidden dialog object driven by the
// built-in "UserAuthorizationDialog" script, completed when the dialog replies. Main thread only.
#pragma once

#include "gamecode/AsyncOperation.h"

namespace Korva {
class Component;
}

// Mode bits.
enum UserAuthorizationMode { kUserAuthorizationWebCam = 1, kUserAuthorizationMicrophone = 2 };

class UserAuthorizationManager {
 public:
  // The pending request: done once the manager has no requested modes.
  class UserAuthorizationManagerOperation : public AsyncOperation {
   public:
    explicit UserAuthorizationManagerOperation(UserAuthorizationManager& manager)
        : m_Manager(manager) {}
    bool IsDone() override { return m_Manager.GetUserAuthorizationRequestMode() == 0; }
    float GetProgress() override { return 0.0f; }

   private:
    UserAuthorizationManager& m_Manager;
  };
  // A request that needed no asking, or was refused because another is pending: done at once.
  class UserAuthorizationManagerErrorOperation : public AsyncOperation {
   public:
    bool IsDone() override { return true; }
    float GetProgress() override { return 0.0f; }
  };

  UserAuthorizationManager() = default;
  ~UserAuthorizationManager();
  UserAuthorizationManager(const UserAuthorizationManager&) = delete;
  UserAuthorizationManager& operator=(const UserAuthorizationManager&) = delete;

  // Asks for the mode bits. The caller owns one reference to the operation it gets. Modes
  // already granted give a done operation; with a request pending the error is logged and the
  // operation is done too.
  AsyncOperation* RequestUserAuthorization(int mode);
  bool HasUserAuthorization(int mode) const { return (m_AuthorizedModes & mode) == mode; }
  int GetUserAuthorizationRequestMode() const { return m_RequestedModes; }
  // The dialog's answer: granted adds the requested modes; the request ends either way, the
  // dialog object is destroyed and the pending operation completes. remember has no effect.
  void ReplyToUserAuthorizationRequest(bool granted, bool remember = false);
  // The dialog's script component (created with its hidden game object on first use), or null
  // when nothing is requested. The script GUI event queue gives it its events.
  Korva::Component* GetAuthorizationDialog();
  // Back to the start state: nothing granted, the pending operation released and forgotten.
  void Reset();

 private:
  // Nothing is granted before the user has said so: with no operating-system prompt behind the
  // engine's check, granting from the start would hand camera and microphone out unasked.
  static constexpr int kInitialAuthorizedModes = 0;

  int m_AuthorizedModes = kInitialAuthorizedModes;
  int m_RequestedModes = 0;
  AsyncOperation* m_PendingOperation = nullptr;  // one reference held
  int m_DialogInstanceID = 0;                    // the dialog game object, 0 when none was made
};

UserAuthorizationManager& GetUserAuthorizationManager();
