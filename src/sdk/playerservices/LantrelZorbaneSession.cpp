/*
 * Passes the public class methods on to the session core and keeps the single edition object that
 * the core is given as its delegate. The core is looked up again for each call and may be null;
 * the call then ends after its log line or usage record. Initialisation builds the edition object
 * on first use, which subscribes to a notification and has the core set up its user id, and then
 * activates the core. The pull-tab activations all meet in the two-argument overload at the end.
 */
#include "playerservices/LantrelZorbaneSession.h"

#include <memory>
#include <mutex>

#include "platform/linux/NotificationHub.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"

namespace {

// Covers creation and release of g_Edition, not the use of the returned reference, so a release
// must not overlap a call on the object. It is also held while the constructor and destructor run:
// nothing they reach may call sharedInstance() of this class, because the mutex is not recursive.
std::mutex g_EditionMutex;
std::unique_ptr<ZQPrivateLantrelZorbaneSession> g_Edition;

// {1, 3} becomes "(1, 3)" and an empty list "()".
std::string JoinOrientations(const std::vector<int>& orientations) {
  std::string text = "(";
  for (size_t i = 0; i < orientations.size(); ++i)
    text += (i == 0 ? "" : ", ") + std::to_string(orientations[i]);
  return text + ")";
}

}  // namespace

ZQPrivateLantrelZorbaneSession& ZQPrivateLantrelZorbaneSession::sharedInstance() {
  std::lock_guard<std::mutex> lock(g_EditionMutex);
  if (g_Edition == nullptr) g_Edition.reset(new ZQPrivateLantrelZorbaneSession());
  return *g_Edition;
}

void ZQPrivateLantrelZorbaneSession::releaseSharedInstance() {
  std::lock_guard<std::mutex> lock(g_EditionMutex);
  // The destructor runs here; a later sharedInstance() builds a fresh object whose delegate is
  // null again.
  g_Edition.reset();
}

ZQPrivateLantrelZorbaneSession::ZQPrivateLantrelZorbaneSession() {
  ZQRecordCall("edition.init");
  // processEvent: the edition has nothing to do for these events.
  GetNotificationHub().AddObserver(this, "lantrel-event", nullptr, [](const Notification&) {});
  if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
    session->initialiseUserIdUsingDataStore();
}

ZQPrivateLantrelZorbaneSession::~ZQPrivateLantrelZorbaneSession() {
  // The observer was registered under this pointer, so it has to leave the hub before the object
  // is gone.
  GetNotificationHub().RemoveObserver(this);
}

// The application's delegate stays in m_Delegate, and the core receives this object in its place.
// The delegate is stored even when there is no core. Setting 9 is in the core's own numbering and
// is sent directly, since the public mapping yields only 8 or -1.
void ZQPrivateLantrelZorbaneSession::sessionActivatedWithAppID(
    const std::optional<std::string>& appId, LantrelZorbaneSessionDelegate* delegate,
    double version, const std::optional<std::string>& theme,
    const std::optional<std::string>& secretKey) {
  m_Delegate = delegate;
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (session == nullptr) return;
  session->sessionActivatedWithAppID(appId, this, version, theme, secretKey);
  // Analytics are always posted in this edition.
  session->activateLantrelSetting(9, PlatformValue::String("YES"));
  // Recorded after the core calls, so it follows anything they record themselves.
  ZQRecordCall("edition.setting 9 YES");
}

void LantrelZorbaneSession::initWithAppID(const std::optional<std::string>& appId,
                                          LantrelZorbaneSessionDelegate* delegate, double version,
                                          const std::optional<std::string>& theme,
                                          const std::optional<std::string>& secretKey) {
  ZQPrivateLantrelZorbaneSession::sharedInstance().sessionActivatedWithAppID(
      appId, delegate, version, theme, secretKey);
}

void LantrelZorbaneSession::closeLantrelSession() {
  ZQDebugLog("--> closeLantrelSession");
  ZQPrivateLantrelZorbaneSession::sharedInstance().sessionDeactivated();
}

void LantrelZorbaneSession::activateLantrelSetting(int setting,
                                                   const std::optional<PlatformValue>& value) {
  // A missing value and one that is not a string both appear as "(object)".
  ZQDebugLog(ZQFormat("--> activateLantrelSetting: [set %d][val %s]", setting,
                      value && value->IsString() ? value->StringValue().c_str() : "(object)"));
  // Only public setting 1 gets through, as the core's 8; any other number gives -1 and is dropped
  // after the debug line.
  const int privateSetting = mapZorbaneSettingToPrivateSetting(setting);
  if (privateSetting == -1) return;
  if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
    session->activateLantrelSetting(privateSetting, value);
}

void LantrelZorbaneSession::lockToOrientation(int orientation) {
  ZQDebugLog(ZQFormat("--> lockToOrientation: [%d]", orientation));
  if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
    session->lockToOrientation(orientation);
}

void LantrelZorbaneSession::lockToOrientationList(const std::vector<int>& orientations) {
  ZQDebugLog("--> lockToOrientationList: [" + JoinOrientations(orientations) + "]");
  if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
    session->lockToOrientationList(orientations);
}

void LantrelZorbaneSession::activateLantrelUI() {
  activateLantrelPullTabUIFromScreenEdge(0, false);
}

// The match is exact and case-sensitive: "Top" activates nothing and writes an error line, even
// with the debug log off.
void LantrelZorbaneSession::activateLantrelUIFromScreenEdge(const std::string& edge) {
  int number;
  if (edge == "bottom") {
    number = 0;
  } else if (edge == "top") {
    number = 2;
  } else {
    ZQLog(ZQFormat("%s Invalid screen edge requested for Lantrel Zorbane tab overlay",
                   kLantrelErrorPrefix));
    return;
  }
  activateLantrelPullTabUIFromScreenEdge(number, false);
}

void LantrelZorbaneSession::deactivateLantrelUI() {
  ZQDebugLog("--> deactivateLantrelUI");
  // Usage is recorded before the core is looked up, so it is logged even when there is no session
  // to deactivate.
  ZQDataStore::sharedInstance().logUsageDataForUiActivatedWithType("DEACTIVATED_PULLTAB");
  if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
    session->deactivateLantrelPullTab();
}

bool LantrelZorbaneSession::isLantrelUIActive() {
  ZQDebugLog("--> isLantrelUIActive");
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  // Having no session counts as inactive.
  return session != nullptr && session->isLantrelPullTabUIActive();
}

void LantrelZorbaneSession::willRotateToInterfaceOrientation(int orientation, double duration) {
  ZQDebugLog(ZQFormat("--> willRotateToInterfaceOrientation: [to %d][duration %f]", orientation,
                      duration));
  if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
    session->willRotateToInterfaceOrientation(orientation, duration);
}

void LantrelZorbaneSession::didRotateFromInterfaceOrientation(int fromOrientation) {
  ZQDebugLog(ZQFormat("--> didRotateFromInterfaceOrientation: [from %d]", fromOrientation));
  if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
    session->didRotateFromInterfaceOrientation(fromOrientation);
}

// Starts with closed set to true, unlike activateLantrelUI() and the variant taking an edge name,
// which both pass false.
void LantrelZorbaneSession::activateLantrelPullTabUIFromScreenEdge(int edge) {
  activateLantrelPullTabUIFromScreenEdge(edge, true);
}

// The edge number goes to the core unchecked; "top" arrives here as 2 with closed false and is
// logged as "[screenEdge 2][closed 0]".
void LantrelZorbaneSession::activateLantrelPullTabUIFromScreenEdge(int edge, bool closed) {
  ZQDebugLog(
      ZQFormat("--> activateLantrelZorbaneUI [screenEdge %d][closed %d]", edge, closed ? 1 : 0));
  ZQDataStore::sharedInstance().logUsageDataForUiActivatedWithType("LANTRELZORBANE_PULLTAB");
  if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
    session->activateLantrelPullTabOn("lantrelzorbane", edge, closed);
}
