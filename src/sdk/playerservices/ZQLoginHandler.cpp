/*
 * Keeps the player's standing with the service and reacts when it changes. Two yes/no flags go
 * through a small cache in front of the data store, while the sign-in state is worked out from the
 * cookies on each call. Page results arrive as fetch manager notifications, and the terms answer
 * in their URL ends up in the terms flag. Accepting the terms or opening the interface for the
 * first time also restarts the session's post queues. A switch or sign-out clears the session's
 * buffers and the terms flag first and posts the user change notification last, so observers find
 * the new state.
 */
#include "playerservices/ZQLoginHandler.h"

#include <memory>
#include <mutex>

#include "platform/linux/CookieStorage.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/URL.h"
#include "platform/linux/WallClock.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQPrivateSession.h"

namespace {

constexpr double kActivationPeriodSeconds = 43200.0;
constexpr const char* kRememberMeCookie = "SPRING_SECURITY_REMEMBER_ME_COOKIE";

std::mutex g_LoginHandlerMutex;
std::unique_ptr<ZQLoginHandler> g_LoginHandler;

// The steps of this edition that have no service behind them (the achievement, offer and
// leaderboard buffers, the data sharing, the pull tab, the Game Center history): recorded so
// that the order of a switch or sign-out can be followed.
void NoServiceStep(const char* step) { ZQRecordCall(std::string("login.") + step); }

}  // namespace

ZQLoginHandler& ZQLoginHandler::sharedInstance() {
  std::lock_guard<std::mutex> lock(g_LoginHandlerMutex);
  if (!g_LoginHandler) g_LoginHandler = std::make_unique<ZQLoginHandler>();
  return *g_LoginHandler;
}

void ZQLoginHandler::releaseSharedInstance() {
  // Declared before the lock, so it is destroyed after the lock is released: the handler's
  // destructor runs without the mutex held.
  std::unique_ptr<ZQLoginHandler> released;
  std::lock_guard<std::mutex> lock(g_LoginHandlerMutex);
  released = std::move(g_LoginHandler);
}

bool ZQLoginHandler::checkForSharedInstance() {
  std::lock_guard<std::mutex> lock(g_LoginHandlerMutex);
  return g_LoginHandler != nullptr;
}

ZQLoginHandler::ZQLoginHandler() {
  // The callback captures this, so the destructor has to remove the observer before the handler
  // goes away.
  GetNotificationHub().AddObserver(
      this, "", &ZQFetchManager::sharedInstance(),
      [this](const Notification& notice) { fetchUpdateNotification(notice.userInfo); });
}

ZQLoginHandler::~ZQLoginHandler() { GetNotificationHub().RemoveObserver(this); }

bool ZQLoginHandler::getCachedBoolFrom(int* cache, const char* key) {
  // A cache of 0 falls through to the store; 1 and 2 answer without touching it.
  if (*cache == 1 || *cache == 2) return *cache == 2;
  const std::optional<PlatformValue> value = ZQDataStore::sharedInstance().objectForKey(key);
  // A key that was never stored reads as NO and is cached as 1, so the store is not asked again.
  const bool yes = value && value->BoolValue();
  *cache = yes ? 2 : 1;
  return yes;
}

void ZQLoginHandler::setCachedBoolTo(bool value, int* cache, const char* key) {
  // Compares with the cache, not with the store: while the cache is still 0, the first call writes
  // even if the stored value is the same.
  if (*cache == (value ? 2 : 1)) return;
  ZQDataStore& store = ZQDataStore::sharedInstance();
  store.setObject(key, PlatformValue::Bool(value));
  *cache = value ? 2 : 1;
  store.writeToFile();
}

// Returns false if the base URL does not parse. A cookie without an expiry does not count, and
// neither does one that expires exactly now.
bool ZQLoginHandler::hasValidLoginCookie() const {
  const std::optional<URL> base = URL::Parse(GetIntegrationSettings().pageBaseUrl);
  if (!base) return false;
  const double now = WallClock::SecondsSince1970();
  for (const HttpCookie& cookie : GetSharedCookieStorage().CookiesForURL(*base))
    if (cookie.name == kRememberMeCookie && cookie.expires && *cookie.expires > now) return true;
  return false;
}

void ZQLoginHandler::uiHasBeenActivated() {
  if (!activatedUiProxy()) {
    kickOffRetryOnCommsManagers();
    NoServiceStep("requestHistoricLeaderboardAndAchievementData");
    // The shared session is null when its initialisation failed, so each use here checks it.
    if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
      session->requestHistoricLeaderboardAndAchievementData();
    setActivatedUiProxy(true);
  }
  NoServiceStep("resolveDssImplementations");
}

void ZQLoginHandler::uiHasBeenDeactivated() { NoServiceStep("resolveDssImplementations"); }

void ZQLoginHandler::tosWereAccepted() {
  setTosAcceptedProxy(true);
  kickOffRetryOnCommsManagers();
}

void ZQLoginHandler::tosWereDeclined() { setTosAcceptedProxy(false); }

// Failed posts are put up for retry before posting starts, for both queues. Either manager may not
// exist yet, in which case its part is skipped.
void ZQLoginHandler::kickOffRetryOnCommsManagers() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (session == nullptr) return;
  if (ZQAsyncPostManager* posts = session->postManager()) {
    posts->retryAllPosts();
    posts->startPosting();
  }
  if (ZQGameCenterPostManager* gameCenter = session->gameCenterPostManager()) {
    gameCenter->retryAllPosts();
    gameCenter->startPosting();
  }
}

void ZQLoginHandler::userWasSwitched() {
  NoServiceStep("clearBuffers");
  NoServiceStep("requestHistoricLeaderboardAndAchievementData");
  if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance()) {
    session->clearBuffers();
    session->requestHistoricLeaderboardAndAchievementData();
  }
  // Acceptance belongs to the previous player and is not carried over to the next one.
  setTosAcceptedProxy(false);
  NoServiceStep("userSignedInChange");
  // Stores the present time only if no activation time is stored or it has run out; a time still
  // within the period keeps its old value.
  setIsFirstUiActivationToday(false);
  NoServiceStep("resolveDssImplementations");
  PlatformValue info = PlatformValue::Dictionary();
  info.Set("status", PlatformValue::String("switched"));
  GetNotificationHub().Post(kZQUserChangeNotification, this, std::move(info));
}

void ZQLoginHandler::userWasSignedOut() {
  NoServiceStep("clearBuffers");
  if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance()) session->clearBuffers();
  setTosAcceptedProxy(false);
  if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
    session->sendUpdatePlayerNotification();
  NoServiceStep("userSignedInChange");
  NoServiceStep("resolveDssImplementations");
  PlatformValue info = PlatformValue::Dictionary();
  info.Set("status", PlatformValue::String("signout"));
  GetNotificationHub().Post(kZQUserChangeNotification, this, std::move(info));
}

bool ZQLoginHandler::isFirstUiActivationToday() const {
  const std::optional<PlatformValue> stored =
      ZQDataStore::sharedInstance().objectForKey(ZQDataStoreKey::kLoginUiActivatedTimer);
  if (!stored || !stored->IsNumber()) return true;
  // The comparison is strict: 43200 seconds after the stored time is still the same period, 43201
  // seconds is a new one.
  return WallClock::SecondsSince2001() - stored->NumberValue() > kActivationPeriodSeconds;
}

void ZQLoginHandler::setIsFirstUiActivationToday(bool first) {
  ZQRecordCall(std::string("ZQLoginHandler.setIsFirstUiActivationToday ") + (first ? "YES" : "NO"));
  // Nothing is written when the answer is already the wanted one. Otherwise true removes the
  // stored time and false stores the present one.
  if (isFirstUiActivationToday() == first) return;
  ZQDataStore& store = ZQDataStore::sharedInstance();
  if (first)
    store.removeObject(ZQDataStoreKey::kLoginUiActivatedTimer);
  else
    store.setObject(ZQDataStoreKey::kLoginUiActivatedTimer,
                    PlatformValue::Number(WallClock::SecondsSince2001()));
  store.writeToFile();
}

void ZQLoginHandler::fetchUpdateNotification(const PlatformValue& userInfo) {
  const PlatformValue* status = userInfo.Find("status");
  const PlatformValue* url = userInfo.Find("url");
  if (status == nullptr || status->IntegerValue() != 1 || url == nullptr) return;
  const std::string& text = url->StringValue();
  // The text may stand anywhere in the URL. If both forms occur, acceptance wins because it is
  // tested first; if neither does, the flag stays as it is.
  if (text.find("termsAccepted=true") != std::string::npos)
    tosWereAccepted();
  else if (text.find("termsAccepted=false") != std::string::npos)
    tosWereDeclined();
}
