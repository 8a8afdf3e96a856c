/*
 * Grants authorization modes, kept as bits, through one request at a time. A request stores the
 * wanted modes and a pending operation; the dialog object is created when first asked for while
 * modes are wanted. The reply merges the modes if granted, destroys the dialog and completes the
 * operation either way.
 */
#include "authorization/UserAuthorizationManager.h"

#include "baseclasses/GameObject.h"
#include "core/Logging.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"

namespace {
constexpr int kMonoBehaviourClassID = 114;
constexpr int kDialogHideFlags = 1;  // kept out of the scene's lists of objects

// The dialog is kept by instance ID and looked up each time, so one destroyed elsewhere gives null
// and not a stale pointer; ID 0 means none.
Korva::GameObject* LookupDialog(int instanceID) {
  if (instanceID == 0) return nullptr;
  Object* object = Object::LookupInstanceID(instanceID);
  return object != nullptr &&
                 Object::IsDerivedFromClassID(*object, Korva::GameObject::GetClassIDStatic())
             ? static_cast<Korva::GameObject*>(object)
             : nullptr;
}
}  // namespace

UserAuthorizationManager::~UserAuthorizationManager() { Reset(); }

AsyncOperation* UserAuthorizationManager::RequestUserAuthorization(int mode) {
  if (m_PendingOperation != nullptr) {
    LogError("A RequestUserAuthorization is already pending.");
    return new UserAuthorizationManagerErrorOperation();
  }
  if (!HasUserAuthorization(mode)) {
    m_RequestedModes = mode;
    m_PendingOperation = new UserAuthorizationManagerOperation(*this);
    // The manager's own reference, given back by the reply or by Reset.
    m_PendingOperation->Retain();
    return m_PendingOperation;
  }
  return new UserAuthorizationManagerErrorOperation();
}

Korva::Component* UserAuthorizationManager::GetAuthorizationDialog() {
  if (m_RequestedModes == 0) return nullptr;
  Korva::GameObject* dialog = LookupDialog(m_DialogInstanceID);
  if (dialog == nullptr) {
    dialog = &CreateGameObject("", "Transform", "UserAuthorizationDialog", nullptr);
    m_DialogInstanceID = dialog->GetInstanceID();
    dialog->SetHideFlags(kDialogHideFlags);
  }
  return dialog->QueryComponent(kMonoBehaviourClassID);
}

void UserAuthorizationManager::ReplyToUserAuthorizationRequest(bool granted, bool remember) {
  (void)remember;
  // Adds to earlier grants: 1 held and 2 requested give 3.
  if (granted) m_AuthorizedModes |= m_RequestedModes;
  m_RequestedModes = 0;
  if (Korva::GameObject* dialog = LookupDialog(m_DialogInstanceID))
    DestroyObjectImmediate(dialog, true);
  m_DialogInstanceID = 0;
  if (m_PendingOperation != nullptr) {
    AsyncOperation* operation = m_PendingOperation;
    // Cleared before completion runs, so code called from there can make a new request; the
    // reference is released only afterwards, which keeps the operation alive during the call.
    m_PendingOperation = nullptr;
    operation->InvokeCompletion();
    operation->Release();
  }
}

void UserAuthorizationManager::Reset() {
  m_AuthorizedModes = kInitialAuthorizedModes;
  if (m_PendingOperation != nullptr) m_PendingOperation->Release();
  m_PendingOperation = nullptr;
  m_RequestedModes = 0;
}

UserAuthorizationManager& GetUserAuthorizationManager() {
  static UserAuthorizationManager manager;
  return manager;
}
