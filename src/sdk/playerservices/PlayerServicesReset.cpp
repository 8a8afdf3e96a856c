/*
 * Releases the SDK's singletons in a fixed order, the edition object first and the core session
 * next. The test reset does this before it touches settings and platform state, so destructors
 * still run against the state the SDK was using.
 */
#include "playerservices/PlayerServicesReset.h"

#include "platform/linux/ApplicationState.h"
#include "platform/linux/BackgroundTasks.h"
#include "platform/linux/BundleStrings.h"
#include "platform/linux/CloudDocuments.h"
#include "platform/linux/CookieStorage.h"
#include "platform/linux/Keychain.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/PersonalData.h"
#include "platform/linux/Reachability.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/LantrelZorbaneSession.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ServiceStandIns.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQGameSession.h"
#include "playerservices/ZQLoginHandler.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ui/ZQTheming.h"

void ReleasePlayerServices() {
  ZQPrivateLantrelZorbaneSession::releaseSharedInstance();
  ZQPrivateSession::releaseSharedInstance();
  ZQLoginHandler::releaseSharedInstance();
  ZQGameSession::releaseSharedInstance();
  ZQFetchManager::releaseSharedInstance();
  // Comes after the session, login, game and fetch singletons, so the store still exists while
  // those are destroyed.
  ZQDataStore::releaseSharedInstance();
  ZQTheming::releaseSharedInstance();
}

void ResetPlayerServicesForTests() {
  ReleasePlayerServices();
  ZQSetDebugLog(true);
  // Assigns into the existing object, so references already taken from GetIntegrationSettings()
  // stay valid and see the defaults.
  GetIntegrationSettings() = IntegrationSettings();
  GetNotificationHub().RemoveAllForTests();
  GetSharedCookieStorage().Clear();
  ClearUbiquityContainers();
  Keychain::Shared().Reset();
  GetPersonalData().Reset();
  GetApplicationState().Reset();
  Reachability::SetCreationAllowed(true);
  Reachability::SetDefaultStatus(2);
  BackgroundTasks::Shared().Reset();
  ResetBundleStrings();
}
