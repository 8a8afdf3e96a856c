/*
 * Reconciles the player's uuid and sign-in cookies across several stores, so that they end up
 * holding the same record. The resolver reads a record from each store, merges them (the older
 * uuid wins, and cookies with a security token or a later change win), writes the result to the
 * ready stores that differ and keeps it for readers behind a mutex. It does so once on
 * construction and again whenever a store reports that it is ready; a startup timer limits how
 * long callers wait for slow stores. The cookie and record coders here turn the data into the
 * stored form and back.
 */
#include "playerservices/ZQDataSharing.h"

#include <ctime>
#include <mutex>
#include <utility>

#include "platform/linux/NotificationHub.h"
#include "platform/linux/URL.h"
#include "platform/linux/WallClock.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQUniqueId.h"

namespace {

// These names are part of the saved data. After a rename, older records still decode, but with the
// field absent.
constexpr const char* kUuidKey = "ZQDataSharingStore_uuid";
constexpr const char* kCookiesKey = "ZQDataSharingStore_cookies";
constexpr const char* kUuidTimestampKey = "ZQDataSharingStore_uuidTimestamp";
constexpr const char* kCookieTimestampKey = "ZQDataSharingStore_cookieTimestamp";
constexpr const char* kCookiePropertiesKey = "ZQStorableCookie_properties";

// resolvedDataSharingStore is read from any thread (the request signer asks for the uuid).
std::mutex g_ResolvedMutex;

std::string DateText(const std::optional<double>& secondsSince2001) {
  if (!secondsSince2001) return "(null)";
  // Record timestamps count from 2001 and gmtime_r from 1970, hence the shift: a stored 0 prints
  // as "2001-01-01 00:00:00 +0000".
  const time_t seconds = static_cast<time_t>(*secondsSince2001 + kSecondsFrom1970To2001);
  struct tm parts {};
  gmtime_r(&seconds, &parts);
  char text[40];
  strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S +0000", &parts);
  return text;
}

}  // namespace

// Cookies -------------------------------------------------------------------------------------

std::optional<std::string> ZQCookieSecurityToken(const HttpCookie& cookie) {
  if (cookie.name != "JSESSIONID") return std::nullopt;
  return cookie.value;
}

// A token from a cookie whose domain is exactly the service host wins wherever it stands;
// otherwise the first token in the list is used. With token A from another domain followed by B
// from the host, the answer is B. A domain written with a leading dot does not count as exact
// here.
std::optional<std::string> ZQPreferredSecurityToken(const std::vector<HttpCookie>& cookies) {
  const std::string host = HostWithoutPort(GetIntegrationSettings().serviceHost);
  std::optional<std::string> first;
  for (const HttpCookie& cookie : cookies) {
    std::optional<std::string> token = ZQCookieSecurityToken(cookie);
    if (!token) continue;
    if (cookie.domain == host) return token;
    if (!first) first = std::move(token);
  }
  return first;
}

bool ZQIsSignInCookieOfServiceHost(const HttpCookie& cookie) {
  const bool named = cookie.name == "JSESSIONID" || cookie.name == "REMEMBER_ME" ||
                     cookie.name == "SPRING_SECURITY_REMEMBER_ME_COOKIE";
  if (!named) return false;
  const std::string host = HostWithoutPort(GetIntegrationSettings().serviceHost);
  // Accepts the host itself and its leading-dot form, which covers subdomains; a cookie set for
  // one particular subdomain does not match.
  return cookie.domain == host || cookie.domain == "." + host;
}

// Compares every stored property, whereas ZQDataSharingData::isEqual looks only at the security
// token.
bool ZQCookiesEqual(const HttpCookie& a, const HttpCookie& b) {
  return a.name == b.name && a.value == b.value && a.domain == b.domain && a.path == b.path &&
         a.expires == b.expires && a.secure == b.secure && a.httpOnly == b.httpOnly;
}

PlatformValue ZQStorableCookieEncode(const HttpCookie& cookie) {
  PlatformValue properties = PlatformValue::Dictionary();
  properties.Set("Name", PlatformValue::String(cookie.name));
  properties.Set("Value", PlatformValue::String(cookie.value));
  properties.Set("Domain", PlatformValue::String(cookie.domain));
  properties.Set("Path", PlatformValue::String(cookie.path));
  // The cookie counts from 1970 and the stored date from 2001; the decoder adds the difference
  // back. A cookie without an expiry gets no key, so it comes back without one.
  if (cookie.expires)
    properties.Set("Expires", PlatformValue::Date(*cookie.expires - kSecondsFrom1970To2001));
  // Flags are written only when set; the decoder reads a missing key as false.
  if (cookie.secure) properties.Set("Secure", PlatformValue::String("TRUE"));
  if (cookie.httpOnly) properties.Set("HttpOnly", PlatformValue::String("TRUE"));
  return PlatformValue::Object("ZQStorableCookie", {{kCookiePropertiesKey, std::move(properties)}});
}

std::optional<HttpCookie> ZQStorableCookieDecode(const PlatformValue& coded) {
  if (!coded.IsObjectOf("ZQStorableCookie")) return std::nullopt;
  const PlatformValue* properties = coded.Find(kCookiePropertiesKey);
  if (properties == nullptr || !properties->IsDictionary()) return std::nullopt;
  // Treats a value of the wrong type like a missing one, so damaged data fails the checks below
  // instead of being converted.
  auto text = [&](const char* key) -> const PlatformValue* {
    const PlatformValue* value = properties->Find(key);
    return value != nullptr && value->IsString() ? value : nullptr;
  };
  // A cookie needs a name, a value and a domain, as the platform's cookie class does.
  if (text("Name") == nullptr || text("Value") == nullptr || text("Domain") == nullptr)
    return std::nullopt;
  HttpCookie cookie;
  cookie.name = text("Name")->StringValue();
  cookie.value = text("Value")->StringValue();
  cookie.domain = text("Domain")->StringValue();
  if (text("Path") != nullptr) cookie.path = text("Path")->StringValue();
  if (const PlatformValue* expires = properties->Find("Expires"); expires && expires->IsDate())
    cookie.expires = expires->NumberValue() + kSecondsFrom1970To2001;
  cookie.secure = text("Secure") != nullptr && text("Secure")->BoolValue();
  cookie.httpOnly = text("HttpOnly") != nullptr && text("HttpOnly")->BoolValue();
  return cookie;
}

// The record ----------------------------------------------------------------------------------

std::optional<std::string> ZQDataSharingData::securityTokenFromCookies() const {
  // A missing list and a list without a session cookie both give no token.
  if (!cookies) return std::nullopt;
  return ZQPreferredSecurityToken(*cookies);
}

// Decides whether a store must be rewritten. Cookies count only by their presence and their token,
// so a change to another cookie, or to cookieTimestamp alone, does not make two records differ.
bool ZQDataSharingData::isEqual(const ZQDataSharingData* other) const {
  if (other == nullptr) return false;
  if (other == this) return true;
  const std::optional<std::string> token = securityTokenFromCookies();
  const std::optional<std::string> otherToken = other->securityTokenFromCookies();
  // Matching presence is settled first; the comparison of timestamps below relies on it when it
  // dereferences the other record's value.
  if (uuid.has_value() != other->uuid.has_value() ||
      uuidTimestamp.has_value() != other->uuidTimestamp.has_value() ||
      cookies.has_value() != other->cookies.has_value() ||
      token.has_value() != otherToken.has_value())
    return false;
  // Two absent timestamps are not equal dates: records without a uuid are always rewritten.
  if (!uuidTimestamp || *uuidTimestamp != *other->uuidTimestamp) return false;
  return uuid == other->uuid && token == otherToken;
}

// The uuid and the cookies are decided separately, so the result can take one from each record.
// The return value tells that at least one half could be decided, not that anything changed: a
// uuid here and none there counts as decided and leaves this record's uuid as it is.
bool ZQDataSharingData::mergeWithSharingStore(const ZQDataSharingData& other) {
  // The uuid: the older one wins.
  bool uuidDecided = false;
  // Starts from this record's own values, so the branches that keep them need only mark the
  // decision.
  std::optional<std::string> newUuid = uuid;
  std::optional<double> newUuidTimestamp = uuidTimestamp;
  if (!uuid && other.uuid) {
    newUuid = other.uuid;
    newUuidTimestamp = other.uuidTimestamp;
    uuidDecided = true;
  } else if (uuid && !other.uuid) {
    uuidDecided = true;
  } else if (uuid && other.uuid) {
    // Both timestamps are needed to prefer one uuid. With 200 here and 100 there, the other uuid
    // is taken together with its 100; if they are equal or one is missing, this record keeps its
    // own and the half stays undecided.
    const bool later =
        uuidTimestamp && other.uuidTimestamp && *uuidTimestamp > *other.uuidTimestamp;
    const bool earlier =
        uuidTimestamp && other.uuidTimestamp && *uuidTimestamp < *other.uuidTimestamp;
    if (later) {
      newUuid = other.uuid;
      newUuidTimestamp = other.uuidTimestamp;
    }
    uuidDecided = later || earlier;
  }

  // The cookies: a security token beats none, otherwise the later token change.
  bool cookiesDecided = true;
  bool takeOther = false;
  const std::optional<std::string> token = securityTokenFromCookies();
  const std::optional<std::string> otherToken = other.securityTokenFromCookies();
  // A missing timestamp of this record compares as equal.
  const bool earlier =
      cookieTimestamp && other.cookieTimestamp && *cookieTimestamp < *other.cookieTimestamp;
  if (!token && otherToken) {
    takeOther = true;
  } else if (token && !otherToken) {
    takeOther = false;
  } else if (token && otherToken && *token != *otherToken) {
    // Two different tokens: the later change wins. With 100 here and 200 there the other's cookies
    // are taken; on a tie this record keeps its own.
    takeOther = earlier;
  } else if (cookieTimestamp && !other.cookieTimestamp) {
    // From here on both records have the same token or neither has one, so only the dates decide,
    // and a dated record beats an undated one.
    takeOther = false;
  } else if (!cookieTimestamp && other.cookieTimestamp) {
    takeOther = true;
  } else if (cookieTimestamp && other.cookieTimestamp) {
    takeOther = earlier;
  } else {
    cookiesDecided = false;
  }

  // Checked before anything is assigned, so an undecided merge leaves the record untouched.
  if (!uuidDecided && !cookiesDecided) return false;
  if (cookiesDecided && takeOther) {
    // A winning record can lack a cookie list, when neither side has a token and its date is
    // later. The cookies here are then kept and only the timestamp moves on.
    if (other.cookies) cookies = other.cookies;
    cookieTimestamp = other.cookieTimestamp;
  }
  if (uuidDecided) {
    uuid = newUuid;
    uuidTimestamp = newUuidTimestamp;
  }
  return true;
}

std::string ZQDataSharingData::description() const {
  // The token is a live sign-in: the text shows only its length, so it can go into a log.
  const std::optional<std::string> token = securityTokenFromCookies();
  const std::string masked = token ? "(" + std::to_string(token->size()) + " chars)" : "(null)";
  return "<ZQDataSharingData> [uuid " + uuid.value_or("(null)") + "][uuidTime " +
         DateText(uuidTimestamp) + "]\n[cookieTime " + DateText(cookieTimestamp) + "][secToken " +
         masked + "]";
}

// Absent fields get no key, while an empty cookie list is written as an empty array. The
// difference has to survive saving, because isEqual tells a missing list from an empty one.
PlatformValue ZQDataSharingData::encodeWithCoder() const {
  PlatformValue coded = PlatformValue::Object(kClassName);
  if (uuid) coded.Set(kUuidKey, PlatformValue::String(*uuid));
  if (cookies) {
    PlatformValue list = PlatformValue::Array();
    for (const HttpCookie& cookie : *cookies) list.Append(ZQStorableCookieEncode(cookie));
    coded.Set(kCookiesKey, std::move(list));
  }
  if (uuidTimestamp) coded.Set(kUuidTimestampKey, PlatformValue::Date(*uuidTimestamp));
  if (cookieTimestamp) coded.Set(kCookieTimestampKey, PlatformValue::Date(*cookieTimestamp));
  return coded;
}

// Only a wrong class rejects the whole record. A field of the wrong type is left absent and a
// cookie that cannot be decoded is skipped, so the rest remains usable.
std::optional<ZQDataSharingData> ZQDataSharingData::initWithCoder(const PlatformValue& coded) {
  if (!coded.IsObjectOf(kClassName)) return std::nullopt;
  ZQDataSharingData record;
  if (const PlatformValue* value = coded.Find(kUuidKey); value && value->IsString())
    record.uuid = value->StringValue();
  if (const PlatformValue* value = coded.Find(kCookiesKey); value && value->IsArray()) {
    record.cookies.emplace();
    for (const PlatformValue& item : value->GetItems())
      if (std::optional<HttpCookie> cookie = ZQStorableCookieDecode(item))
        record.cookies->push_back(*cookie);
  }
  if (const PlatformValue* value = coded.Find(kUuidTimestampKey); value && value->IsDate())
    record.uuidTimestamp = value->NumberValue();
  if (const PlatformValue* value = coded.Find(kCookieTimestampKey); value && value->IsDate())
    record.cookieTimestamp = value->NumberValue();
  return record;
}

// The local store -----------------------------------------------------------------------------

std::optional<ZQDataSharingData> ZQLocalDataSharingStore::dataFromStore() {
  // Nothing saved and something that is no record give the same answer, and the resolver then
  // treats this store as having none.
  std::optional<PlatformValue> coded =
      ZQDataStore::sharedInstance().objectForKey(ZQDataStoreKey::kDataSharingLocal);
  if (!coded) return std::nullopt;
  return ZQDataSharingData::initWithCoder(*coded);
}

// An empty record removes the saved entry. Either way the data store is written at once.
void ZQLocalDataSharingStore::putDataToStore(const std::optional<ZQDataSharingData>& record) {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  if (record)
    store.setObject(ZQDataStoreKey::kDataSharingLocal, record->encodeWithCoder());
  else
    store.removeObject(ZQDataStoreKey::kDataSharingLocal);
  store.writeToFile();
}

void ZQLocalDataSharingStore::clearDataFromStore() {
  ZQDataStore::sharedInstance().removeObject(ZQDataStoreKey::kDataSharingLocal);
}

// The resolver --------------------------------------------------------------------------------

ZQDataSharing::ZQDataSharing(const std::optional<std::vector<Element>>& list) {
  m_Stores.reserve(4);
  if (!list) {
    // Without a list there is nothing to wait for: isUpdated answers true at once, and uuid stays
    // empty because nothing is resolved.
    m_TimerHasExpired = true;
    return;
  }
  for (const Element& element : *list) {
    if (const auto* store = std::get_if<std::shared_ptr<ZQDataSharingStore>>(&element))
      injectImplementation(*store);
    else
      injectImplementationString(std::get<std::string>(element));
  }
  // Resolves with whatever the stores can answer now, so readers have a uuid before slower stores
  // report in.
  attemptResolveOfDssImplementations();
  m_Timer = ZQPerformAfterDelay(kZQDataSharingStartupWait, [this] {
    // Marks the timer as fired, so the destructor does not cancel an id that is no longer pending.
    m_Timer = 0;
    dssStartupTimerExpired();
  });
}

// The timer and the observers capture this, so both must be gone before the object is.
ZQDataSharing::~ZQDataSharing() {
  if (m_Timer != 0) ZQCancelPerform(m_Timer);
  GetNotificationHub().RemoveObserver(this);
}

void ZQDataSharing::injectImplementation(const std::shared_ptr<ZQDataSharingStore>& store) {
  // Null is ignored, so a class name for which no store is made adds nothing.
  if (store == nullptr) return;
  m_Stores.push_back(store);
  GetNotificationHub().AddObserver(
      this, kZQDataSharingStoreReady, store.get(),
      [this](const Notification& notice) { dssImplementationUpdated(notice.sender); });
}

void ZQDataSharing::injectImplementationString(const std::string& className) {
  injectImplementation(ZQMakeDataSharingStore(className));
}

void ZQDataSharing::dssImplementationUpdated(const void* sender) {
  bool known = false;
  for (const auto& store : m_Stores) known = known || store.get() == sender;
  if (!known) return;
  // Resolved before the notification goes out, so that observers who ask at once read the new
  // record.
  attemptResolveOfDssImplementations();
  GetNotificationHub().Post(kZQDataSharingUpdated, this);
}

// Only ends the waiting; the stores are not read again here. The notification lets observers ask
// isUpdated again.
void ZQDataSharing::dssStartupTimerExpired() {
  m_TimerHasExpired = true;
  GetNotificationHub().Post(kZQDataSharingUpdated, this);
}

bool ZQDataSharing::isUpdated() const {
  // After the startup wait the answer is true even if a store is still not ready, so one silent
  // store cannot hold callers for good.
  if (m_TimerHasExpired || m_Stores.empty()) return true;
  for (const auto& store : m_Stores)
    if (!store->isReady()) return false;
  return true;
}

void ZQDataSharing::clearStoreData() {
  for (const auto& store : m_Stores) store->clearDataFromStore();
}

// Drops only the merged copy. The stores keep their records, and the next resolve builds it again
// from them.
void ZQDataSharing::clearResolvedDataSharingStore() {
  std::lock_guard<std::mutex> lock(g_ResolvedMutex);
  m_Resolved.reset();
}

std::string ZQDataSharing::getUUID() { return ZQUniqueId().uid().value_or(""); }

// Dated now, so in a merge an older dated uuid from a store replaces it.
ZQDataSharingData ZQDataSharing::newDataSharingStore() {
  ZQDataSharingData record;
  record.uuid = getUUID();
  record.uuidTimestamp = WallClock::SecondsSince2001();
  return record;
}

// For example, X holds uuid a dated 100 without a token and Y holds uuid b dated 50 with one. The
// merged record has b, 50 and Y's cookies; X is rewritten and Y, which already equals it, is left
// alone.
void ZQDataSharing::attemptResolveOfDssImplementations() {
  if (m_Stores.empty()) return;
  std::vector<std::optional<ZQDataSharingData>> answers;
  std::vector<std::pair<std::string, ZQDataSharingData>> byClass;
  std::optional<ZQDataSharingData> working;
  for (const auto& store : m_Stores) {
    // One entry per store, in the order of m_Stores, because the write-back loop pairs them by
    // index.
    answers.push_back(store->dataFromStore());
    const std::optional<ZQDataSharingData>& answer = answers.back();
    if (!answer) continue;
    if (!working) working = *answer;
    bool replaced = false;
    for (auto& entry : byClass)
      if (entry.first == store->className()) {
        // Of several stores of one class only the last answer is merged, in the place of the
        // first. The very first answer of all still serves as the starting record.
        entry.second = *answer;
        replaced = true;
      }
    if (!replaced) byClass.emplace_back(store->className(), *answer);
  }
  // No store had a record, so one is created here and written to every store that is ready.
  if (!working) working = newDataSharingStore();
  // Merging the starting record with itself changes nothing, so it need not be left out.
  for (const auto& entry : byClass) working->mergeWithSharingStore(entry.second);
  for (size_t i = 0; i < m_Stores.size(); ++i) {
    const bool differs = !answers[i] || !answers[i]->isEqual(&*working);
    // A store that is not ready is passed over; its ready notification runs this method again and
    // it is written then.
    if (differs && m_Stores[i]->isReady()) m_Stores[i]->putDataToStore(working);
  }
  // Taken only for the swap. The store calls above run without it, so a store that asks for uuid()
  // meanwhile does not block on a mutex its own thread holds.
  std::lock_guard<std::mutex> lock(g_ResolvedMutex);
  m_Resolved = std::move(working);
}

std::optional<std::string> ZQDataSharing::uuid() const {
  // Returns a copy made under the lock, so the caller's value stays valid when a later resolve
  // replaces the record.
  std::lock_guard<std::mutex> lock(g_ResolvedMutex);
  return m_Resolved ? m_Resolved->uuid : std::nullopt;
}

std::optional<ZQDataSharingData> ZQDataSharing::resolvedDataSharingStore() const {
  std::lock_guard<std::mutex> lock(g_ResolvedMutex);
  return m_Resolved;
}
