/*
 * Runs the one session of the SDK: it owns the identity, the signatures, the settings, the
 * orientation state and the post managers, and fills in the headers that identify a request.
 * Creation sets up observers and defaults and queues the rest of the start for the main thread;
 * activation then stores the application's parameters, validates them and starts posting.
 * Signatures are derived from the identity, the application id and the secret key, so a change of
 * identity has to drop them together with fetched data. Work queued for later checks that the
 * session still exists before it touches it.
 */
#include "playerservices/ZQPrivateSession.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/PlatformServices.h"
#include "platform/linux/AppHost.h"
#include "platform/linux/ApplicationState.h"
#include "platform/linux/BundleStrings.h"
#include "platform/linux/CookieStorage.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/PersonalData.h"
#include "platform/linux/Reachability.h"
#include "platform/linux/URL.h"
#include "platform/linux/URLConnection.h"
#include "platform/linux/ViewModels.h"
#include "platform/linux/WallClock.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQKeychainWrapper.h"
#include "playerservices/ZQRequestSignatures.h"
#include "playerservices/ZQServerDataClasses.h"
#include "playerservices/ZQURLString.h"
#include "playerservices/ui/ZQTheming.h"

namespace {

std::mutex g_SessionInstanceMutex;
std::unique_ptr<ZQPrivateSession> g_SessionInstance;
// Set before init runs, so code called from init can reach the session through liveInstance. It
// could not use sharedInstance there, because that holds the mutex, which is not recursive.
std::atomic<ZQPrivateSession*> g_SessionLive{nullptr};  // the instance while it exists

constexpr const char* kSdkName = "lantrel-zorbane";
constexpr const char* kSdkVersion = "0.3 build 77";
constexpr unsigned kInvalidBackgroundTask = 0;

// Gives the text before the first dot: "4.3.1" becomes "4" and "10.2" becomes "10". A version
// without a dot is returned whole.
std::string SystemVersionMajor() {
  const std::string& version = GetDevice().profile.systemVersion;
  return version.substr(0, version.find('.'));
}

// HTTPS to the host of a host setting ("host" or "host:port"; without a port any port is the
// host's).
bool IsHttpsOnHost(const URL& url, const std::string& hostSetting) {
  // An empty host setting matches nothing, so an unset host cannot let a URL through.
  if (!url.isHttps() || hostSetting.empty()) return false;
  if (url.host() != HostWithoutPort(hostSetting)) return false;
  const size_t colon = hostSetting.rfind(':');
  // With the setting "host:8443" the URL's port must be 8443; with "host" this line accepts any
  // port.
  return colon == std::string::npos || url.port() == std::atoi(hostSetting.c_str() + colon + 1);
}

bool IsServiceHostUrl(const std::string& url) {
  const std::optional<URL> parsed = URL::Parse(url);
  return parsed && IsHttpsOnHost(*parsed, GetIntegrationSettings().serviceHost);
}

std::string PersonName(const AddressBookRecord& record) {
  // The space is there even if one part is missing: a first name "A" alone gives "A ".
  return record.firstName.value_or("") + " " + record.lastName.value_or("");
}

}  // namespace

ZQPrivateSession* ZQPrivateSession::sharedInstance() {
  std::lock_guard<std::mutex> lock(g_SessionInstanceMutex);
  // A failed init leaves the instance null, so this call returns null and the next call tries
  // again with a new session.
  if (g_SessionInstance == nullptr) {
    std::unique_ptr<ZQPrivateSession> session(new ZQPrivateSession());
    ZQPrivateSession* created = session.get();
    g_SessionLive.store(created);
    if (session->init())
      g_SessionInstance = std::move(session);
    else
      g_SessionLive.store(nullptr);
  }
  return g_SessionInstance.get();
}

void ZQPrivateSession::releaseSharedInstance() {
  // Lives outside the inner block, so the session is destroyed after the mutex is released and its
  // destructor may run code that takes the mutex.
  std::unique_ptr<ZQPrivateSession> session;
  {
    std::lock_guard<std::mutex> lock(g_SessionInstanceMutex);
    session = std::move(g_SessionInstance);
    // Cleared before the destructor runs, so queued work and IsLive already see the session as
    // gone.
    g_SessionLive.store(nullptr);
  }
}

ZQPrivateSession::~ZQPrivateSession() {
  // The callbacks registered under this key capture this and must not outlive the session.
  GetNotificationHub().RemoveObserver(this);
  GetNotificationHub().RemoveObserver(&m_AnalyticsObserver);
  stopAnalyticsTimer();
  EndBackgroundTask();
  JoinBackgroundLoop();
}

ZQPrivateSession* ZQPrivateSession::liveInstance() { return g_SessionLive.load(); }

bool ZQPrivateSession::IsLive(const ZQPrivateSession* session) {
  // Compares addresses without reading through the pointer, so it may be given a pointer to a
  // session that has been destroyed.
  return session != nullptr && g_SessionLive.load() == session;
}

bool ZQPrivateSession::init() {
  ZQRecordCall("session.init");
  const bool multitasking = supportsMultitasking();
  m_BgTask = m_BgTerminateTask = multitasking ? kInvalidBackgroundTask : 0;
  ZQRecordCall("session.init background tasks");
  m_ServiceManagers.clear();
  ZQRecordCall("session.init service managers");
  GetNotificationHub().AddObserver(this, "", &ZQFetchManager::sharedInstance(),
                                   [](const Notification&) {
                                     // fetchUpdateNotification: UI descriptions arrive with the
                                     // fetch queue.
                                   });
  ZQRecordCall("session.init observe fetch manager");
  m_Reachability = Reachability::ForHostName(GetIntegrationSettings().serviceHost);
  // Without a reachability object the session is unusable. The observer added above is removed
  // again, and sharedInstance then discards the session.
  if (m_Reachability == nullptr) {
    ZQLog("Failed to create reachability object");
    GetNotificationHub().RemoveObserver(this);
    return false;
  }
  ZQRecordCall("session.init reachability");
  // 0 means not worked out yet; currentDeviceOrientation settles it on first use.
  m_CurrentDeviceOrientation = 0;
  ZQRecordCall("session.init orientation 0");
  // These belong to the application state rather than to the session, so the setting reaches
  // beyond the SDK's own requests.
  GetApplicationState().urlCacheMemoryCapacity = 0;
  GetApplicationState().urlCacheDiskCapacity = 0;
  ZQRecordCall("session.init url cache 0");
  // The order counts: the first entry is the fallback when the screen's orientation is not in the
  // list.
  m_LockList = {3, 4, 1, 2};
  ZQRecordCall("session.init lock list 3,4,1,2");
  m_PopupInfoQueue.reserve(4);
  m_GcPlayerId.reset();
  m_GcPlayerAlias.reset();
  m_GcSecret.reset();
  m_GcPlayerAuthenticating = false;
  ZQRecordCall("session.init pop-up queue");
  ObserveApplicationNotices();
  // The session may be released before this runs, so it is compared with the live one first.
  ZQPerformOnMainThread([this] {
    if (g_SessionLive.load() == this) postInitialisation();
  });
  ZQRecordCall("session.init queue postInitialisation");
  return true;
}

void ZQPrivateSession::ObserveApplicationNotices() {
  struct Notice {
    const char* name;
    const char* handler;
    void (ZQPrivateSession::*method)();
  };
  // Static because the callbacks below keep pointers to its entries long after this method has
  // returned.
  static const Notice kNotices[] = {
      {kApplicationSignificantTimeChangeNotification, "analyticsSignificantTimeChange",
       &ZQPrivateSession::analyticsSignificantTimeChange},
      {kApplicationDidEnterBackgroundNotification, "analyticsDidEnterBackground",
       &ZQPrivateSession::analyticsDidEnterBackground},
      {kApplicationWillEnterForegroundNotification, "analyticsWillEnterForeground",
       &ZQPrivateSession::analyticsWillEnterForeground},
      {kApplicationDidBecomeActiveNotification, "analyticsDidBecomeActive",
       &ZQPrivateSession::analyticsDidBecomeActive},
      {kApplicationWillResignActiveNotification, "analyticsWillResignActive",
       &ZQPrivateSession::analyticsWillResignActive},
      {kApplicationWillTerminateNotification, "analyticsWillTerminate",
       &ZQPrivateSession::analyticsWillTerminate},
  };
  for (const Notice& notice : kNotices) {
    const Notice* entry = &notice;
    // One observer per table entry, all under the same key, so a single RemoveObserver call for
    // the session covers them.
    GetNotificationHub().AddObserver(this, notice.name, nullptr,
                                     [this, entry](const Notification&) {
                                       ZQRecordCall(std::string("analytics.") + entry->handler);
                                       (this->*entry->method)();
                                     });
    ZQRecordCall(std::string("session.init observe ") + notice.name);
  }
}

void ZQPrivateSession::postInitialisation() {
  ZQRecordCall("session.postInitialisation");
  ZQRecordCall("analytics.initialiseAnalyticsDataAndBeginNewSession YES");
  initialiseAnalyticsDataAndBeginNewSession(true);
  // With no stored number, the present time becomes the first "last viewed" time, so
  // minsSinceLantrelLastViewed counts from now rather than from 1970.
  std::optional<PlatformValue> lastViewed =
      ZQDataStore::sharedInstance().objectForKey(ZQDataStoreKey::kLastViewedTime);
  if (lastViewed && lastViewed->IsNumber()) {
    m_LastViewedLantrelTimestamp = lastViewed->NumberValue();
    ZQRecordCall("session.postInitialisation lastviewedtime read");
  } else {
    updateLantrelLastViewedTimestamp();
    ZQRecordCall("session.postInitialisation lastviewedtime stored");
  }
  m_NewstabActivationDelay = -1.0;
  ZQRecordCall("session.postInitialisation news delay -1.0");
}

// The order matters: parameters and theme are stored before validation reads them, and posting
// starts only after validation has passed. A failed activation logs the reason and returns, but
// the new parameters stay stored.
void ZQPrivateSession::sessionActivatedWithAppID(const std::optional<std::string>& appId,
                                                 ZQPrivateSessionDelegate* delegate, double version,
                                                 const std::optional<std::string>& theme,
                                                 const std::optional<std::string>& secretKey) {
  ZQRecordCall("session.sessionActivated");
  m_Delegate = delegate;
  m_AppId = appId;
  m_Version = version;
  m_SecretKey = secretKey;
  ZQRecordCall("session.start store parameters");
  ZQLog(ZQFormat("*** appId %s version %f theme %s %s %s ***", appId.value_or("(null)").c_str(),
                 version, theme.value_or("(null)").c_str(), kSdkName, kSdkVersion));
  ZQRecordCall("session.start banner");
  m_ShouldClearFetchManagerOnStartup = true;
  ZQRecordCall("session.start clear fetch manager on startup");
  // Has to come before validateSession, which reports an error when no theme is set.
  m_CurrentTheme = ZQTheming::sharedInstance().setCurrentTheme(theme);
  PlatformError error;
  bool valid = validateSession(&error);
  ZQRecordCall("session.start validateSession");
  // Runs only if the session itself is valid, so the error holds the first problem found.
  if (valid) valid = ZQTheming::sharedInstance().validateTheme(&error);
  if (!valid) {
    ZQLog(ZQFormat("%s Session activation failed - %s", kLantrelErrorPrefix,
                   error.localizedDescription.value_or("").c_str()));
    return;
  }
  ZQPerformOnMainThread([this] {
    // The session can be released between queuing and running.
    if (!IsLive(this)) return;
    ZQRecordCall("analytics.prepareAnalyticsDataForPosting");
    prepareAnalyticsDataForPosting();
  });
  ZQRecordCall("session.start queue prepareAnalyticsDataForPosting");
  ZQDataStore& store = ZQDataStore::sharedInstance();
  // The mark is set only when none is stored and no URL is pending. With a pending URL it stays
  // unset, so a later activation can still set it.
  if (!store.objectForKey(ZQDataStoreKey::kFirstRun) && !m_PendingUrl) {
    store.setObject(ZQDataStoreKey::kFirstRun, PlatformValue::String("YES"));
    store.writeToFile();
    ZQRecordCall("session.start firstrun YES");
  } else {
    ZQRecordCall("session.start firstrun kept");
  }
  startPostManager();
  store.setAppInstallDate();
  ZQRecordCall("session.start install date");
}

// Checks the application id before the theme: with both missing the error has code 1. The error
// pointer may be null when only the answer is wanted.
bool ZQPrivateSession::validateSession(PlatformError* error) const {
  const char* text = nullptr;
  int code = 0;
  if (!m_AppId || m_AppId->empty()) {
    text = "The application ID is unset";
    code = 1;
  } else if (!m_CurrentTheme) {
    text = "The theme is not setup";
    code = 2;
  }
  if (text == nullptr) return true;
  if (error != nullptr) {
    error->domain = kLantrelSessionErrorDomain;
    error->code = code;
    // The English text is also the key under which the bundle is asked for the localised one.
    error->localizedDescription = LocalizedBundleString(GetAppBundlePath(), text);
  }
  return false;
}

void ZQPrivateSession::startPostManager() {
  // May be called repeatedly: an existing manager is kept and is not started again. Callers such
  // as postDeviceToken rely on m_PostManager being set afterwards.
  if (m_PostManager == nullptr) {
    m_PostManager = std::make_unique<ZQAsyncPostManager>();
    m_PostManager->startPosting();
  }
  startGameCenterPostManager();
}

// Stores a setting, or removes it when no value is given, and then carries out its side effects.
// Settings without a case below are only stored, to be read back through valueForWorkaroundSetting
// or isSettingOn.
void ZQPrivateSession::activateLantrelSetting(int setting,
                                              const std::optional<PlatformValue>& value) {
  if (!m_Settings) m_Settings.emplace();
  if (value)
    (*m_Settings)[setting] = *value;
  else
    m_Settings->erase(setting);
  const bool isString = value && value->IsString();
  // Turning setting 2 to "NO" starts posting at once on the managers that exist;
  // disableAvoidBackgroundActivity relies on this. Any other value has no immediate effect.
  if (setting == 2 && isString && value->StringValue() == "NO") {
    if (m_PostManager) m_PostManager->startPosting();
    if (m_GcPostManager) m_GcPostManager->startPosting();
  }
  ZQDataStore& store = ZQDataStore::sharedInstance();
  switch (setting) {
    // These three cases replace an identifier, so the sign-in cookies and shared stores of the old
    // identity are cleared too.
    case -1001:
      store.setSpoofUdid(value);
      clearDataForUniqueIDChangeAndClearCloudStores(true);
      break;
    case -1002:
      store.setSpoofUUID(value);
      clearDataForUniqueIDChangeAndClearCloudStores(true);
      break;
    case -1005:
      store.setSpoofUserId(value);
      clearDataForUniqueIDChangeAndClearCloudStores(true);
      break;
    // This case and the next only switch an identifier on or off, so cookies and shared stores are
    // kept. Anything but the string "YES", including no value, switches it off.
    case -1003:
      store.setUDIDEnabled(isString && value->StringValue() == "YES");
      clearDataForUniqueIDChangeAndClearCloudStores(false);
      break;
    case -1004:
      store.setUUIDEnabled(isString && value->StringValue() == "YES");
      clearDataForUniqueIDChangeAndClearCloudStores(false);
      break;
    case 8:
      // Works in reverse: "YES" turns the debug log off and any other string turns it on. A value
      // that is not a string changes nothing.
      if (isString) ZQSetDebugLog(value->StringValue() != "YES");
      break;
    default:
      break;
  }
}

std::optional<PlatformValue> ZQPrivateSession::valueForWorkaroundSetting(int setting) const {
  if (!m_Settings) return std::nullopt;
  auto it = m_Settings->find(setting);
  return it != m_Settings->end() ? std::optional<PlatformValue>(it->second) : std::nullopt;
}

bool ZQPrivateSession::isSettingOn(int setting) const {
  std::optional<PlatformValue> value = valueForWorkaroundSetting(setting);
  // Only the exact string "YES" counts; a boolean true or "yes" reads as off.
  return value && value->IsString() && value->StringValue() == "YES";
}

void ZQPrivateSession::disableAvoidBackgroundActivity() {
  // Acts only if the setting is on, so a call while it is off or unset does not start posting.
  if (isSettingOn(2)) activateLantrelSetting(2, PlatformValue::String("NO"));
}

void ZQPrivateSession::lockToOrientation(int orientation) { m_LockList = {orientation}; }

void ZQPrivateSession::lockToOrientationList(std::vector<int> orientations) {
  m_LockList = std::move(orientations);
}

// Takes the status bar's orientation on first use, fits it to the lock list and keeps the result,
// which willRotateToInterfaceOrientation later replaces.
int ZQPrivateSession::currentDeviceOrientation() {
  if (m_CurrentDeviceOrientation == 0) {
    int orientation = GetApplicationState().statusBarOrientation;
    bool locked = false;
    for (int entry : m_LockList) locked = locked || entry == orientation;
    // With the list {3} and a status bar at 1 the answer is 3; with {3, 4, 1, 2} it is 1. An empty
    // list leaves the status bar's value as it is.
    if (!locked && !m_LockList.empty()) orientation = m_LockList.front();
    m_CurrentDeviceOrientation = orientation;
  }
  return m_CurrentDeviceOrientation;
}

int ZQPrivateSession::currentInterfaceOrientation() {
  const int orientation = currentDeviceOrientation();
  // Values outside 2 to 4, among them an unknown 0, count as 1.
  return orientation == 2 || orientation == 3 || orientation == 4 ? orientation : 1;
}

void ZQPrivateSession::willRotateToInterfaceOrientation(int orientation, double /*duration*/) {
  bool locked = false;
  for (int entry : m_LockList) locked = locked || entry == orientation;
  // A rotation outside the lock list, or to the orientation already held, is ignored and posts
  // nothing.
  if (!locked || orientation == currentDeviceOrientation()) return;
  m_CurrentDeviceOrientation = orientation;
  // Lets didRotateFromInterfaceOrientation pass once. The "did change" notification thus follows
  // only a rotation that was accepted here, and the two come in pairs.
  m_ConsumeNextDidRotate = true;
  // The full-screen interface follows with its controller.
  GetNotificationHub().Post(kZQOrientationWillChangeNotification, this);
}

void ZQPrivateSession::didRotateFromInterfaceOrientation(int /*fromOrientation*/) {
  if (!m_ConsumeNextDidRotate) return;
  m_ConsumeNextDidRotate = false;
  GetNotificationHub().Post(kZQOrientationDidChangeNotification, this);
}

// Builds a rotation without translation from an angle in radians: orientation 2 is a half turn, 3
// and 4 are quarter turns in opposite directions. For 3 the cosine is about 0 and the sine 1,
// which gives roughly {0, 1, -1, 0, 0, 0}.
ZQAffineTransform ZQPrivateSession::workaroundTransformForCurrentDeviceOrientation() {
  float angle = 0.0f;
  switch (currentDeviceOrientation()) {
    case 2:
      angle = 3.14159265358979323846f;
      break;
    case 3:
      angle = 1.57079632679489661923f;
      break;
    case 4:
      angle = -1.57079632679489661923f;
      break;
    default:
      return ZQAffineTransform();
  }
  const float c = std::cos(angle), s = std::sin(angle);
  return ZQAffineTransform{c, s, -s, c, 0, 0};
}

bool ZQPrivateSession::is2dotXOSVersion() const { return SystemVersionMajor() == "2"; }
bool ZQPrivateSession::is3dotXOSVersion() const { return SystemVersionMajor() == "3"; }
bool ZQPrivateSession::is4dotXOSVersion() const { return SystemVersionMajor() == "4"; }

// Recognises the major versions 2, 3 and 4 by exact text, so "10" or "5" is not taken for an old
// system.
bool ZQPrivateSession::isOnPreiOS5() const {
  return is4dotXOSVersion() || is3dotXOSVersion() || is2dotXOSVersion();
}

bool ZQPrivateSession::isRunningOniPad() {
  // 0 means not asked yet, 1 no and 2 yes. The device counts as a tablet only if the application
  // state also answers the interface idiom.
  if (m_IsRunningOniPadCache == 0)
    m_IsRunningOniPadCache =
        GetApplicationState().answersInterfaceIdiom && GetDevice().profile.isTablet ? 2 : 1;
  return m_IsRunningOniPadCache == 2;
}

bool ZQPrivateSession::supportsMultitasking() const {
  const ApplicationState& state = GetApplicationState();
  return state.answersMultitasking && state.multitaskingSupported;
}

bool ZQPrivateSession::isSMSMessagingSupported() const { return GetPersonalData().CanSendText(); }

ShellWindow* ZQPrivateSession::getTopApplicationWindow() const {
  const std::vector<ShellWindow*>& windows = GetApplicationState().windows;
  // The first window of the list is taken as the top one; without windows the answer is null.
  return windows.empty() ? nullptr : windows.front();
}

bool ZQPrivateSession::locationServicesAvailable() const {
  return m_HasLocationManager && GetPersonalData().LocationServicesEnabled();
}

void ZQPrivateSession::startLocationManager() {
  m_HasLocationManager = true;
  m_LocationUpdating = true;
}

// Only updating ends. m_HasLocationManager stays true, so locationServicesAvailable can still
// answer yes afterwards.
void ZQPrivateSession::stopLocationManager() { m_LocationUpdating = false; }

void ZQPrivateSession::sendUpdatePlayerNotification() {
  GetNotificationHub().Post("updateplayerinfo", this);
}

void ZQPrivateSession::postDeviceToken(const std::optional<std::vector<uint8_t>>& token,
                                       bool success) {
  // Makes sure m_PostManager exists, since it is used below without a check.
  startPostManager();
  const std::string& base = GetIntegrationSettings().deviceRegistrationBaseUrl;
  std::string url;
  std::shared_ptr<ZQDeviceToken> data;
  // Both a token and success are needed: a token that comes with a failure is reported as push
  // turned off.
  if (token && success) {
    url = base + "apns_device_token.apns";
    ZQDebugLog("[ZQPrivateSession] posting for push with url " + url);
    data = std::make_shared<ZQDeviceToken>(ZQDeviceToken::DescriptionOfToken(*token));
  } else {
    url = base + "apns_off.apns";
    ZQDebugLog("[ZQPrivateSession] posting for push turned off with " + url);
    data = std::make_shared<ZQDeviceToken>();  // no token: nothing of its own to post
  }
  data->_url = URL::Parse(url);
  m_PostManager->scheduleDataForPost(data);
}

void ZQPrivateSession::initialiseUserIdUsingDataStore() {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  std::optional<PlatformValue> stored = store.objectForKey(ZQDataStoreKey::kUserId);
  // A stored value of another class is treated like a missing one: a new id is created and saved
  // at once, so that the next start finds the same id.
  if (stored && stored->IsObjectOf(ZQUniqueId::kClassName)) {
    m_UserUID = ZQUniqueId::initWithCoder(*stored);
  } else {
    m_UserUID.emplace();
    store.setObject(ZQDataStoreKey::kUserId, m_UserUID->encodeWithCoder());
    store.writeToFile();
  }
  ZQRecordCall("session.initialiseUserIdUsingDataStore");
}

void ZQPrivateSession::initialiseUserIdUsingKeychain(const std::string& accessGroup) {
  ZQKeychainWrapper keychain(kZQKeychainAccount, "uniqueid", accessGroup);
  std::optional<PlatformValue> stored = keychain.myObjectForKey("userid");
  // Same rule as for the data store: only a stored object of the id class is reused, otherwise a
  // new id is created and written to the keychain.
  if (stored && stored->IsObjectOf(ZQUniqueId::kClassName))
    m_UserUID = ZQUniqueId::initWithCoder(*stored);
  else
    createNewUserIdUsingKeychainWrapper(keychain);
}

void ZQPrivateSession::createNewUserIdUsingKeychain(const std::string& accessGroup) {
  ZQKeychainWrapper keychain(kZQKeychainAccount, "uniqueid", accessGroup);
  createNewUserIdUsingKeychainWrapper(keychain);
}

void ZQPrivateSession::createNewUserIdUsingKeychainWrapper(ZQKeychainWrapper& keychain) {
  m_UserUID.emplace();
  keychain.mySetObject(m_UserUID->encodeWithCoder(), "userid");
}

std::optional<std::string> ZQPrivateSession::userID() const {
  // The spoofed id wins over the real one, and identity and the request headers follow it.
  if (std::optional<std::string> spoof = ZQDataStore::sharedInstance().spoofUserId()) return spoof;
  return m_UserUID ? m_UserUID->uid() : std::nullopt;
}

std::optional<std::string> ZQPrivateSession::UUID() const {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  // The switch comes first: when it is off, even a spoofed value is withheld. After that the
  // spoofed value wins, and the resolver's value is used only once it is up to date.
  if (!store.UUIDEnabled()) return std::nullopt;
  if (std::optional<std::string> spoofed = store.spoofUUID()) return spoofed;
  if (m_DataSharing != nullptr && m_DataSharing->isUpdated()) return m_DataSharing->uuid();
  return std::nullopt;
}

bool ZQPrivateSession::isReadyForNetworkTransfers() const {
  // Without a resolver there is nothing to wait for; with one, transfers wait until it is up to
  // date.
  return m_DataSharing == nullptr || m_DataSharing->isUpdated();
}

void ZQPrivateSession::setDataSharing(std::unique_ptr<ZQDataSharing> sharing) {
  // The observation is registered under the old resolver's address, so it must be removed before
  // the assignment below destroys that object.
  if (m_DataSharing != nullptr) GetNotificationHub().RemoveObserver(m_DataSharing.get());
  m_DataSharing = std::move(sharing);
  if (m_DataSharing == nullptr) return;
  // Registered under the resolver, so a replaced resolver takes its observation with it.
  GetNotificationHub().AddObserver(m_DataSharing.get(), kZQDataSharingUpdated, m_DataSharing.get(),
                                   [this](const Notification&) { dataSharingUpdated(); });
}

void ZQPrivateSession::dataSharingUpdated() {
  // The notification alone is not enough: fetching and posting start only once the resolver
  // reports itself up to date.
  if (!isReadyForNetworkTransfers()) return;
  ZQFetchManager::sharedInstance().startFetching();
  if (m_PostManager) m_PostManager->startPosting();
}

void ZQPrivateSession::clearDataForUniqueIDChangeAndClearCloudStores(bool clearCloudStores) {
  // Cleared rather than recomputed: sessionSignature builds it again from the new identity when
  // next needed. The Game Center signature has no such step and is recomputed below.
  m_Secret.reset();
  ZQRecordCall("identity.forget signature");
  updateSecretForGameCenterPlayerId();
  // Fetching stops before its data is cleared, so the clean-up does not work on a running queue.
  ZQFetchManager::sharedInstance().stopFetching();
  ZQFetchManager::sharedInstance().clearDataWithCompleteClean(true);
  // Removes the stored activation time, so the next opening counts as the first for the new
  // identity.
  ZQLoginHandler::sharedInstance().setIsFirstUiActivationToday(true);
  if (!clearCloudStores) return;
  // Sign-in cookies of the player-services host, also those set with a Domain attribute
  // (".host"), so the next identity does not inherit the previous one's sign-in.
  CookieStorage& cookies = GetSharedCookieStorage();
  int deleted = 0;
  for (const HttpCookie& cookie : cookies.GetCookies())
    if (ZQIsSignInCookieOfServiceHost(cookie)) deleted += cookies.DeleteCookie(cookie) ? 1 : 0;
  ZQRecordCall("identity.delete sign-in cookies " + std::to_string(deleted));
  // The shared stores still hold the old identity's uuid and cookies, and the resolved record
  // would be written back by the next resolution: both go, so that resolution starts afresh.
  if (m_DataSharing != nullptr) {
    m_DataSharing->clearStoreData();
    m_DataSharing->clearResolvedDataSharingStore();
  }
}

void ZQPrivateSession::updateLantrelLastViewedTimestamp() {
  m_LastViewedLantrelTimestamp = WallClock::SecondsSince1970();
  ZQDataStore& store = ZQDataStore::sharedInstance();
  store.setObject(ZQDataStoreKey::kLastViewedTime,
                  PlatformValue::Number(m_LastViewedLantrelTimestamp));
  // Written behind: a page opening does not wait for the disk for a time stamp.
  store.scheduleDeferredSave();
}

double ZQPrivateSession::minsSinceLantrelLastViewed() const {
  // The result is in minutes with a fraction: 90 seconds give 1.5. It is negative if the clock was
  // set back since the last viewing.
  return (WallClock::SecondsSince1970() - m_LastViewedLantrelTimestamp) / 60.0;
}

PlatformValue ZQPrivateSession::getArrayOfAddressBookEmailAddresses() const {
  PlatformValue result = PlatformValue::Array();
  for (const AddressBookRecord& record : GetPersonalData().CopyAllRecords()) {
    if (!record.isPerson) continue;
    // Takes the address and drops its label. An address that several people share appears once for
    // each of them.
    for (const auto& email : record.emails) result.Append(PlatformValue::String(email.second));
  }
  return result;
}

// Returns a dictionary keyed by each person's first email address; further addresses are not used.
// People without an address are left out, and people with the same first address share one key.
PlatformValue ZQPrivateSession::getArrayOfAddressBookEmailAddressesNamesAndContactIDs() const {
  PlatformValue result = PlatformValue::Dictionary();
  for (const AddressBookRecord& record : GetPersonalData().CopyAllRecords()) {
    if (!record.isPerson || record.emails.empty()) continue;
    PlatformValue entry = PlatformValue::Dictionary();
    if (record.firstName || record.lastName)
      entry.Set("name", PlatformValue::String(PersonName(record)));
    // -1 marks a record without an id, for which no image address can be formed.
    if (record.recordId != -1)
      entry.Set("image",
                PlatformValue::String(ZQFormat("lantrel-contactimage://%d", record.recordId)));
    result.Set(record.emails.front().second, std::move(entry));
  }
  return result;
}

// The mask picks the fields: 2 adds emails, 4 adds phones if the device can send text, and 8 adds
// an image address. A contact is returned only if emails or phones were asked for: mask 10 gives
// name, image and emails, while mask 8 alone gives an empty result.
PlatformValue ZQPrivateSession::getArrayOfContactsWith(int fieldMask, int /*requiring*/) const {
  PlatformValue result = PlatformValue::Dictionary();
  const bool canText = (fieldMask & 4) != 0 && GetPersonalData().CanSendText();
  const std::vector<AddressBookRecord>& records = GetPersonalData().CopyAllRecords();
  for (size_t position = 0; position < records.size(); ++position) {
    const AddressBookRecord& record = records[position];
    if (!record.isPerson || (!record.firstName && !record.lastName)) continue;
    PlatformValue entry = PlatformValue::Dictionary();
    entry.Set("name", PlatformValue::String(PersonName(record)));
    if ((fieldMask & 8) != 0 && record.recordId != -1)
      entry.Set("image",
                PlatformValue::String(ZQFormat("lantrel-contactimage://%d", record.recordId)));
    bool hasFields = false;
    // Values without a label are dropped, because the label serves as the key.
    auto labelled = [](const auto& values) {
      PlatformValue dict = PlatformValue::Dictionary();
      for (const auto& [label, value] : values)
        if (label) dict.Set(*label, PlatformValue::String(value));
      return dict;
    };
    if ((fieldMask & 2) != 0) {
      // Counts as a field even when the contact has no labelled email, so such a contact is still
      // returned with an empty dictionary.
      entry.Set("emaildict", labelled(record.emails));
      hasFields = true;
    }
    if (canText) {
      entry.Set("phonedict", labelled(record.phones));
      hasFields = true;
    }
    // The key is the position in the whole address book, so skipped records leave gaps: if record
    // 0 is no person, the first contact has the key "1".
    if (hasFields) result.Set(ZQFormat("%d", static_cast<int>(position)), std::move(entry));
  }
  return result;
}

// Joins strings, numbers and booleans into an escaped query and leaves out other kinds. Numbers
// have six decimals: the pairs a = "x" and b = 3 give "a=x&b=3.000000".
std::string ZQPrivateSession::urlEncodedDictionary(const PlatformValue& dictionary) {
  std::string out;
  out.reserve(1024);
  // Pairs in the dictionary's own (insertion) order.
  for (const PlatformValue::Entry& entry : dictionary.GetEntries()) {
    std::string value;
    if (entry.second.IsString()) {
      value = entry.second.StringValue();
    } else if (entry.second.IsNumber() || entry.second.GetKind() == PlatformValue::Kind::kBool) {
      // The full double: a single-precision value would post 16777217 as 16777216.
      value = ZQFormat("%f", entry.second.NumberValue());
    } else {
      continue;
    }
    // Tests the output rather than the position, so a skipped first entry does not leave a leading
    // separator.
    if (!out.empty()) out.push_back('&');
    ZQAppendQueryEscaped(entry.first, &out);
    out.push_back('=');
    ZQAppendQueryEscaped(value, &out);
  }
  return out;
}

// Splits the text after the first question mark without undoing any escapes. From "p?a=1&b&c=2=3"
// come a = "1" and b = null; c is left out because its part has two equals signs. Without a
// question mark there is no result, while "p?" gives an empty dictionary.
std::optional<PlatformValue> ZQPrivateSession::paramDictionaryFromUrlString(
    const std::optional<std::string>& url) {
  if (!url) return std::nullopt;
  const size_t question = url->find('?');
  if (question == std::string::npos) return std::nullopt;
  PlatformValue result = PlatformValue::Dictionary();
  const std::string query = url->substr(question + 1);
  size_t start = 0;
  for (;;) {
    const size_t end = query.find('&', start);
    const std::string part = query.substr(start, end == std::string::npos ? end : end - start);
    const size_t equals = part.find('=');
    if (equals == std::string::npos) {
      // A name alone: recorded with no value (null); the callers read only named values.
      if (!part.empty()) result.Set(part, PlatformValue());
    } else if (part.find('=', equals + 1) == std::string::npos) {
      result.Set(part.substr(0, equals), PlatformValue::String(part.substr(equals + 1)));
    }
    // Tested after the part is handled, so the last part, which no separator follows, is not lost.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return result;
}

bool ZQPrivateSession::isServiceHostUrl(const std::string& url) { return IsServiceHostUrl(url); }

void ZQPrivateSession::addCommonFieldsToFormModel(PlatformValue* model,
                                                  const std::string& postUrl) const {
  // The player's location goes only to the player-services host, not to whatever host a page
  // names for its form.
  if (IsServiceHostUrl(postUrl)) {
    const PersonalData& data = GetPersonalData();
    // Needs the services to be available and a position to be known. Otherwise the fields are
    // still sent as "unavailable", so the service can tell this from a form without them.
    if (locationServicesAvailable() && data.location) {
      model->Set("lantrel-latitude", PlatformValue::Number(data.location->latitude));
      model->Set("lantrel-longitude", PlatformValue::Number(data.location->longitude));
    } else {
      model->Set("lantrel-latitude", PlatformValue::String("unavailable"));
      model->Set("lantrel-longitude", PlatformValue::String("unavailable"));
    }
  }
  // Asks for a lasting sign-in and, unlike the location, is added for any host.
  // ZQLoginHandler::hasValidLoginCookie looks for the matching cookie.
  model->Set("_spring_security_remember_me", PlatformValue::String("true"));
}

// A null manager removes the entry. The type is lost on storing, so whoever calls
// managerForService must cast back to the type that was put in.
void ZQPrivateSession::setManager(std::shared_ptr<void> manager, const std::string& service) {
  if (manager)
    m_ServiceManagers[service] = std::move(manager);
  else
    m_ServiceManagers.erase(service);
}

std::shared_ptr<void> ZQPrivateSession::managerForService(const std::string& service) const {
  auto it = m_ServiceManagers.find(service);
  return it != m_ServiceManagers.end() ? it->second : nullptr;
}

// Requests.

std::string ZQPrivateSession::hexHashForString(const std::string& text) {
  return ZQHexHashForString(text);
}

// Takes the first id that exists, in the order user id, UUID, UDID, and an empty string if there
// is none. Both signatures are built from it, so a change in this order changes them.
std::string ZQPrivateSession::identity() const {
  if (std::optional<std::string> user = userID()) return *user;
  if (std::optional<std::string> uuid = UUID()) return *uuid;
  if (std::optional<std::string> udid = UDID()) return *udid;
  return "";
}

std::string ZQPrivateSession::sessionSignature() {
  // Computed once and kept. Whatever changes the identity must reset m_Secret, as
  // clearDataForUniqueIDChangeAndClearCloudStores does, or requests go out with the old signature.
  if (!m_Secret)
    m_Secret = ZQSessionSignature(identity(), m_AppId.value_or(""), m_SecretKey.value_or(""));
  return *m_Secret;
}

void ZQPrivateSession::updateSecretForGameCenterPlayerId() {
  ZQRecordCall("gamecenter.updateSecretForGameCenterPlayerId");
  // Without a player there must be no signature, so one left from an earlier player is dropped.
  if (!m_GcPlayerId) {
    m_GcSecret.reset();
    return;
  }
  m_GcSecret = ZQGameCenterSignature(*m_GcPlayerId, identity(), m_AppId.value_or(""),
                                     m_SecretKey.value_or(""));
}

void ZQPrivateSession::setGameCenterPlayer(std::optional<std::string> playerId,
                                           std::optional<std::string> alias) {
  m_GcPlayerId = std::move(playerId);
  m_GcPlayerAlias = std::move(alias);
  // The signature covers the player id, so it has to follow the assignment above; the alias does
  // not enter into it.
  updateSecretForGameCenterPlayerId();
}

bool ZQPrivateSession::isSessionHostUrl(const URL& url) {
  const IntegrationSettings& settings = GetIntegrationSettings();
  // Either host will do, but HTTPS is required for both, and the port too if the setting names
  // one.
  return IsHttpsOnHost(url, settings.serviceHost) || IsHttpsOnHost(url, settings.telemetryHost);
}

// Identifies the application, the player and the device to the service. Headers for values that
// may be absent are left out rather than sent empty; the machine, signature, version, SDK and
// connection headers are set on every request.
void ZQPrivateSession::addHeadersToURLRequest(URLRequest& request) {
  if (m_AppId) request.SetHeader("x-lantrel-appid", *m_AppId);
  if (std::optional<std::string> uuid = UUID()) request.SetHeader("x-lantrel-uuid", *uuid);
  if (std::optional<std::string> udid = UDID()) request.SetHeader("x-lantrel-udid", *udid);
  if (std::optional<std::string> user = userID()) request.SetHeader("x-lantrel-userid", *user);
  request.SetHeader("x-lantrel-uname", GetDevice().profile.machine);
  request.SetHeader("x-lantrel-secret", sessionSignature());
  // Four decimals: version 1.2 is sent as "1.2000".
  request.SetHeader("x-lantrel-appversion", ZQFormat("%4.4f", m_Version));
  // This text and the next repeat kSdkName and kSdkVersion, which the start banner logs; change
  // them together.
  request.SetHeader("x-lantrel-sdkname", "lantrel-zorbane");
  request.SetHeader("x-lantrel-lantrelversion", "0.3 build 77");
  // Player details are sent only if setting 5 is "YES" and a player is known. The alias is free
  // text and is escaped to fit into a header.
  if (isSettingOn(5) && m_GcPlayerId) {
    request.SetHeader("x-lantrel-gcid", *m_GcPlayerId);
    if (m_GcPlayerAlias)
      request.SetHeader("x-lantrel-gcalias", AddPercentEscapes(*m_GcPlayerAlias));
    if (m_GcSecret) request.SetHeader("x-lantrel-gcsecret", *m_GcSecret);
  }
  const std::string capabilities = ZQTheming::sharedInstance().themeCapsString().value_or("");
  if (!capabilities.empty()) request.SetHeader("x-lantrel-themecaps", capabilities);
  // Without a reachability object the status is 0, which like any value other than 1 and 2 is sent
  // as "none".
  const int status = m_Reachability ? m_Reachability->GetStatus() : 0;
  request.SetHeader("x-lantrel-connection", status == 1 ? "cell" : status == 2 ? "wifi" : "none");
}
