/*
 * Keeps the game configuration current and records usage events. A download passes the setting and
 * the time check, then goes to the fetch manager, whose notification under the request's URL leads
 * to fetchUpdateNotification; that stores the result and announces it. A configuration can also
 * come from the keychain or from data given by the game, and both are built into the same kind of
 * object as a downloaded one. The time stamp lives in the data store, while the configuration
 * itself is saved only through the keychain wrapper, so keychain access must be enabled before a
 * saved configuration can be read back.
 */
#include "playerservices/ZQGameSession.h"

#include <cmath>
#include <mutex>

#include "platform/linux/NotificationHub.h"
#include "platform/linux/URL.h"
#include "platform/linux/WallClock.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ZQKeychainWrapper.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQRequestSignatures.h"
#include "playerservices/ZQServerDataClasses.h"

namespace {

// The limit is inclusive: a stamp exactly 86400 seconds old still counts as fresh, one 86401
// seconds old does not.
constexpr double kDownloadPeriodSeconds = 86400.0;
constexpr uint32_t kConfigurationPriority = 700;
constexpr size_t kMaxEventIdLength = 255;
constexpr const char* kKeychainAccount = "brevantix";
constexpr const char* kKeychainService = "gameconfig";

// Guards the pointer only, not the session behind it. The reference from sharedInstance is used
// after the lock is gone, so nobody may still be using it when releaseSharedInstance runs.
std::mutex g_GameSessionMutex;
std::unique_ptr<ZQGameSession> g_GameSession;

// The first count characters of UTF-8 text (never half a character).
std::string FirstCharacters(const std::string& text, size_t count) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are not counted, so a cut falls only on
    // a lead byte. With "aé" (61 C3 A9) and count 1, the 61 is counted, C3 finds the count
    // reached, and the text is cut at index 1, leaving "a".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (characters++ == count) return text.substr(0, i);
  }
  return text;
}

// Builds a configuration that did not come through the fetch manager: the game's default or the
// one read from the keychain. Listeners get this same dictionary in the update notification.
std::shared_ptr<ZQConfigurationData> MakeConfiguration(const std::string& name,
                                                       const std::string& type,
                                                       const std::string& text) {
  auto config = std::make_shared<ZQConfigurationData>();
  PlatformValue data = PlatformValue::Dictionary();
  data.Set("name", PlatformValue::String(name));
  data.Set("type", PlatformValue::String(type));
  data.Set("configuration", PlatformValue::String(text));
  config->_mainDataDictionary = std::move(data);
  return config;
}

}  // namespace

ZQGameSession& ZQGameSession::sharedInstance() {
  std::lock_guard<std::mutex> lock(g_GameSessionMutex);
  // The constructor runs with the mutex held, so neither it nor readFromFile may call
  // sharedInstance or Existing: the mutex is not recursive and the thread would block on itself.
  if (!g_GameSession) g_GameSession = std::make_unique<ZQGameSession>();
  return *g_GameSession;
}

ZQGameSession* ZQGameSession::Existing() {
  std::lock_guard<std::mutex> lock(g_GameSessionMutex);
  return g_GameSession.get();
}

void ZQGameSession::releaseSharedInstance() {
  // Declared before the lock so that it is destroyed after it: the session's destructor then runs
  // with the mutex already released.
  std::unique_ptr<ZQGameSession> released;
  std::lock_guard<std::mutex> lock(g_GameSessionMutex);
  released = std::move(g_GameSession);
}

ZQGameSession::ZQGameSession() { readFromFile(); }

// The observer's lambda captures this, so it has to be gone before the object is.
ZQGameSession::~ZQGameSession() { GetNotificationHub().RemoveObserver(this); }

// Turning access on loads the stored configuration, which replaces the one in memory if the item
// has a name entry. Turning it off saves the current configuration first, because writeToKeychain
// does nothing once the wrapper is gone. A call that changes nothing has no effect.
void ZQGameSession::setEnableKeychainAccess(bool enable) {
  if (enable && !m_Keychain) {
    m_Keychain = std::make_unique<ZQKeychainWrapper>(kKeychainAccount, kKeychainService);
    readFromKeychain();
  } else if (!enable && m_Keychain) {
    writeToKeychain();
    m_Keychain.reset();
  }
}

bool ZQGameSession::downloadConfigurationsEnabled() const {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  // Without a private session downloads count as off.
  return session != nullptr && session->isSettingOn(10);
}

void ZQGameSession::setDownloadConfigurationsEnabled(bool enabled) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (session == nullptr) return;
  // The setting is stored as the text "YES" or "NO", not as a Boolean.
  session->activateLantrelSetting(10, PlatformValue::String(enabled ? "YES" : "NO"));
  // Starts an attempt at once, but the setting and the one-day limit are checked again there, so
  // this may only announce the present configuration.
  if (enabled) downloadConfiguration();
}

std::optional<URL> ZQGameSession::urlForConfigurationData() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  // Missing values become empty text and the address is still built. downloadConfiguration gets
  // here only with a session, since the setting check fails without one.
  const std::string appId = session != nullptr ? session->appId().value_or("") : std::string();
  const std::string secret = session != nullptr ? session->secretKey().value_or("") : std::string();
  return URL::Parse(GetIntegrationSettings().pageBaseUrl +
                    "abconfigurations/request?sig=" + ZQConfigurationSignature(appId, secret));
}

void ZQGameSession::downloadConfiguration() {
  if (!downloadConfigurationsEnabled()) return;
  // Without sign: a clock put back or forward by more than a day downloads again.
  if (std::fabs(WallClock::SecondsSince1970() - m_DownloadedTimeStamp) <= kDownloadPeriodSeconds) {
    // Inside the day nothing is fetched, yet listeners still get an answer: success if a
    // configuration is in memory, failure if not.
    postConfigurationUpdatedNotificationWithSuccess(m_GameConfig != nullptr);
    return;
  }
  const std::optional<URL> url = urlForConfigurationData();
  if (!url) return;
  auto request = std::make_shared<ZQConfigurationData>(url);
  ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
  fetch.clearUrlFromCache(url->absoluteString());
  // Observed before queueing: a request that fails at once is announced inside the call.
  if (!m_ObservedUrl.empty()) GetNotificationHub().RemoveObserver(this, m_ObservedUrl);
  m_ObservedUrl = url->absoluteString();
  GetNotificationHub().AddObserver(this, m_ObservedUrl, &fetch, [this](const Notification& notice) {
    fetchUpdateNotification(notice.userInfo);
  });
  fetch.queueServerDataForFetchWithPriority(request, kConfigurationPriority, 0);
  // Starting a download does not move the time stamp; only a good answer in
  // fetchUpdateNotification does. A failed download therefore does not use up the day, and the
  // next call may try again.
  writeToFile();
}

// Accepts an answer only if its status is 1, the fetch manager holds a configuration object for
// the URL, and that object has data and a name. In every other case the earlier configuration and
// time stamp stay as they are and failure is announced.
void ZQGameSession::fetchUpdateNotification(const PlatformValue& userInfo) {
  const PlatformValue* status = userInfo.Find("status");
  const PlatformValue* url = userInfo.Find("url");
  bool success = false;
  if (status != nullptr && status->IntegerValue() == 1 && url != nullptr) {
    auto config = std::dynamic_pointer_cast<ZQConfigurationData>(
        ZQFetchManager::sharedInstance().serverDataForURL(url->StringValue()));
    if (config && config->dataAvailable() && config->configName()) {
      m_GameConfig = config;
      m_DownloadedTimeStamp = WallClock::SecondsSince1970();
      writeToFile();
      success = true;
    }
  }
  postConfigurationUpdatedNotificationWithSuccess(success);
}

void ZQGameSession::initialiseConfigurationWithData(const PlatformValue& object,
                                                    const std::string& type) {
  // Only the type "json" is taken. The text version announces the outcome itself, hence the early
  // return: each call leads to exactly one notification.
  if (!m_GameConfig && type == "json") {
    const std::string text = ZQJSONWrite(object);
    if (!text.empty()) return initialiseConfigurationWithDataString(text, type);
  }
  postConfigurationUpdatedNotificationWithSuccess(false);
}

void ZQGameSession::initialiseConfigurationWithDataString(const std::string& text,
                                                          const std::string& type) {
  // A default never replaces a configuration already present, whether downloaded, read from the
  // keychain or set earlier.
  if (m_GameConfig) return postConfigurationUpdatedNotificationWithSuccess(false);
  m_GameConfig = MakeConfiguration("default", type, text);
  // The time stamp is saved unchanged, so setting a default does not delay the next download.
  writeToFile();
  postConfigurationUpdatedNotificationWithSuccess(true);
}

void ZQGameSession::postConfigurationUpdatedNotificationWithSuccess(bool success) {
  PlatformValue info = PlatformValue::Dictionary();
  // "success" tells about the latest attempt, not about "config": after a failed download the
  // earlier configuration is still sent along. "config" is left out when there is none.
  info.Set("success", PlatformValue::Bool(success));
  // The configuration travels as its data: {"name", "type", "configuration"}.
  if (m_GameConfig && m_GameConfig->_mainDataDictionary)
    info.Set("config", *m_GameConfig->_mainDataDictionary);
  GetNotificationHub().Post(kZQGameSessionConfigurationUpdate, this, std::move(info));
}

void ZQGameSession::writeToFile() {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  store.setObject(ZQDataStoreKey::kGameConfigTimestamp,
                  PlatformValue::Number(m_DownloadedTimeStamp));
  store.writeToFile();
  if (m_Keychain) writeToKeychain();
}

void ZQGameSession::readFromFile() {
  const std::optional<PlatformValue> stamp =
      ZQDataStore::sharedInstance().objectForKey(ZQDataStoreKey::kGameConfigTimestamp);
  // A missing stamp, or one that is not a number, leaves the member unchanged, which is 0 in a new
  // session and so lets the first download through.
  if (stamp && stamp->IsNumber()) m_DownloadedTimeStamp = stamp->NumberValue();
  if (m_Keychain) readFromKeychain();
}

void ZQGameSession::writeToKeychain() {
  // With no configuration in memory the item is left alone, so an earlier saved one is not
  // overwritten with empty text.
  if (!m_Keychain || !m_GameConfig) return;
  m_Keychain->mySetObject(PlatformValue::String(m_GameConfig->configName().value_or("")),
                          "gameconfigname");
  m_Keychain->mySetObject(PlatformValue::String(m_GameConfig->configDataType().value_or("")),
                          "gameconfigtype");
  m_Keychain->mySetObject(PlatformValue::String(m_GameConfig->configData().value_or("")),
                          "gameconfigdata");
}

void ZQGameSession::readFromKeychain() {
  if (!m_Keychain) return;
  const std::optional<PlatformValue> name = m_Keychain->myObjectForKey("gameconfigname");
  // The name entry decides whether a configuration was saved. writeToKeychain always sets it, with
  // empty text if need be; a missing type or data entry is read as empty text.
  if (!name) return;
  auto text = [&](const char* key) {
    const std::optional<PlatformValue> value = m_Keychain->myObjectForKey(key);
    return value ? value->StringValue() : std::string();
  };
  m_GameConfig =
      MakeConfiguration(name->StringValue(), text("gameconfigtype"), text("gameconfigdata"));
  // The session may have been released before this block runs. Comparing the pointer with Existing
  // touches no member, and a session that is not the shared one announces nothing here.
  ZQPerformOnMainThread([this] {
    if (Existing() == this) postConfigurationUpdatedNotificationAfterCacheRead();
  });
}

PlatformValue ZQGameSession::gameSessionAnalytics() const {
  PlatformValue summary = PlatformValue::Dictionary();
  const std::optional<std::string> name = m_GameConfig ? m_GameConfig->configName() : std::nullopt;
  summary.Set("configuration", PlatformValue::String(name.value_or("none")));
  return summary;
}

void ZQGameSession::logUsageForId(const std::optional<std::string>& eventId,
                                  const std::optional<PlatformValue>& data) {
  if (!eventId || eventId->empty()) return;
  ZQDataStore& store = ZQDataStore::sharedInstance();
  PlatformValue entry =
      PlatformValue::Array({PlatformValue::Number(store.intervalSince1970WithAnalyticOffset()),
                            PlatformValue::String(FirstCharacters(*eventId, kMaxEventIdLength)),
                            data.value_or(PlatformValue())});
  store.withDictionary([&](PlatformValue& dictionary) {
    PlatformValue* log = dictionary.FindMutable(ZQDataStoreKey::kGameUsage);
    // A missing log, or a stored value that is not an array, is replaced by an empty array. The
    // pointer is then looked up again, since the old one was null or pointed to the replaced
    // value.
    if (log == nullptr || !log->IsArray()) {
      dictionary.Set(ZQDataStoreKey::kGameUsage, PlatformValue::Array());
      log = dictionary.FindMutable(ZQDataStoreKey::kGameUsage);
    }
    log->Append(std::move(entry));
  });
  store.writeToFile();
}

void ZQGameSession::logApplicationInstallEvent() {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  if (store.appInstalled()) return;
  // Marked before logging, so that later calls stop at the check above and the event is logged
  // once.
  store.setAppInstalled();
  logUsageForId(std::string("GAME_APP_INSTALL"), std::nullopt);
}
