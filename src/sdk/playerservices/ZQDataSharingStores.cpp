/*
 * Reads, writes and clears the shared sign-in record in three places: a cloud document, a keychain
 * item and the cookie storage. The cloud store works asynchronously: its constructor starts
 * opening the document, and until the completion handler sets m_DoneInitialOpen and posts the
 * ready notification, reads answer nothing and writes are dropped. Later state changes of the
 * document start a conflict merge or ask the session's resolver for a new resolution. The keychain
 * and cookie stores answer at once, and the cookie store remembers the last token it saw in order
 * to date a change.
 */
#include "playerservices/ZQDataSharingStores.h"

#include "platform/linux/CookieStorage.h"
#include "platform/linux/KeyedArchive.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/URL.h"
#include "platform/linux/WallClock.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQPrivateSession.h"

namespace {

// Reading, writing and clearing must agree on this key; with a changed value, records saved under
// the old one would no longer be found.
constexpr const char* kKeychainKey = "datasharing";

}  // namespace

// Each call makes a fresh store. Making the cloud store already starts opening its document, so
// the store returned may not be ready yet.
std::shared_ptr<ZQDataSharingStore> ZQMakeDataSharingStore(const std::string& className) {
  if (className == "ZQLocalDataSharingStore") return std::make_shared<ZQLocalDataSharingStore>();
  if (className == "ZQCloudDataSharingStore") return std::make_shared<ZQCloudDataSharingStore>();
  if (className == "ZQKeychainDataSharingStore")
    return std::make_shared<ZQKeychainDataSharingStore>();
  if (className == "ZQCookieDataSharingStore") return std::make_shared<ZQCookieDataSharingStore>();
  return nullptr;
}

// The document --------------------------------------------------------------------------------

ZQLantrelDocument::ZQLantrelDocument(std::string path)
    : CloudDocument(std::move(path), ZQGetMainRunLoop()) {}

// Without a record the archive's root is a default PlatformValue, which loadFromContents does not
// take for a record, so a cleared document reads back as holding nothing.
std::vector<uint8_t> ZQLantrelDocument::contentsForType() {
  const std::string archive =
      EncodeKeyedArchive(dataSharingData ? dataSharingData->encodeWithCoder() : PlatformValue());
  return std::vector<uint8_t>(archive.begin(), archive.end());
}

// The old record is replaced even when decoding fails, so dataSharingData does not keep something
// the loaded contents lack.
bool ZQLantrelDocument::loadFromContents(const std::vector<uint8_t>& contents) {
  std::optional<PlatformValue> root =
      DecodeKeyedArchive(std::string(contents.begin(), contents.end()));
  dataSharingData = root ? ZQDataSharingData::initWithCoder(*root) : std::nullopt;
  return dataSharingData.has_value();
}

// The cloud store -----------------------------------------------------------------------------

ZQCloudDataSharingStore::ZQCloudDataSharingStore() { initCloudDocumentWithUrl(); }

// The observer is registered only together with the document, and its callback captures this, so
// it has to go before the store does. Open and save handlers still pending are stopped by m_Alive
// instead, which expires with the store.
ZQCloudDataSharingStore::~ZQCloudDataSharingStore() {
  if (m_Document != nullptr) GetNotificationHub().RemoveObserver(this);
}

std::optional<std::string> ZQCloudDataSharingStore::determineBestUbiquityContainer() {
  for (const std::string& identifier : GetIntegrationSettings().cloudContainers)
    if (std::optional<std::string> container = UbiquityContainerPath(identifier)) return container;
  return std::nullopt;
}

// Does nothing once a document exists. Without a container no document is made and the store stays
// not ready, but a later call may try again.
void ZQCloudDataSharingStore::initCloudDocumentWithUrl() {
  if (m_Document != nullptr) return;
  m_Container = determineBestUbiquityContainer();
  if (!m_Container) {
    ZQLog(ZQFormat("%s No ubiquity containers configured for iCloud - please see %s",
                   kLantrelErrorPrefix, GetIntegrationSettings().cloudSupportPage.c_str()));
    return;
  }
  m_Document = std::make_unique<ZQLantrelDocument>(*m_Container + "/" + kZQCloudDocumentName);
  // Registered before the open starts, so state changes during the opening are seen too.
  GetNotificationHub().AddObserver(
      this, kUIDocumentStateChangedNotification, m_Document.get(),
      [this](const Notification&) { documentChangedStateNotification(); });
  // The handler may run after the store is gone; the expired weak pointer tells it not to touch
  // this.
  std::weak_ptr<bool> alive = m_Alive;
  m_Document->openWithCompletionHandler([this, alive](bool) {
    if (alive.expired()) return;
    // Opened or not, the store is ready: a document that could not be read holds no record,
    // which the next resolution replaces.
    m_DoneInitialOpen = true;
    // The cast hands over the base-class address, the one that a holder of ZQDataSharingStore
    // pointers has.
    GetNotificationHub().Post(kZQDataSharingStoreReady, static_cast<ZQDataSharingStore*>(this));
  });
}

void ZQCloudDataSharingStore::documentChangedStateNotification() {
  const int state = m_Document->documentState();
  if (state == CloudDocument::kInConflict) attemptDocumentConflictResolve();
  // Editing that was disabled and is normal again is the one transition that asks for a new
  // resolution; it needs both a session and its resolver.
  if (m_CurrentDocumentState == CloudDocument::kEditingDisabled &&
      state == CloudDocument::kNormal) {
    // Stored before the resolution, so a state notification arriving during it does not see the
    // old state and resolve a second time.
    m_CurrentDocumentState = state;
    if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
      if (ZQDataSharing* sharing = session->dataSharing()) sharing->resolveDssImplementations();
  }
  m_CurrentDocumentState = state;
}

// Merges only the most recently modified conflicting version into the document's record, then
// drops the other versions. The merge waits for that version to open, so the work continues in the
// completion handler.
void ZQCloudDataSharingStore::attemptDocumentConflictResolve() {
  m_ResolvingConflict = true;
  const std::string path = m_Document->fileURL();
  std::optional<CloudDocument::Version> latest;
  // The strict comparison keeps the first of equal dates: with dates 10, 20 and 20 the second
  // entry is chosen.
  for (const CloudDocument::Version& version : CloudDocument::UnresolvedConflictVersions(path))
    if (!latest || version.modificationDate > latest->modificationDate) latest = version;
  if (!latest) {
    m_ResolvingConflict = false;
    return;
  }
  m_ConflictDocument = std::make_unique<ZQLantrelDocument>(latest->path);
  std::weak_ptr<bool> alive = m_Alive;
  m_ConflictDocument->openWithCompletionHandler([this, alive, path](bool opened) {
    if (alive.expired() || m_ConflictDocument == nullptr) return;
    std::unique_ptr<ZQLantrelDocument> conflict = std::move(m_ConflictDocument);
    if (!opened || m_Document == nullptr) return;
    // A document without a record takes the conflicting version's record whole.
    ZQDataSharingData merged = m_Document->dataSharingData.value_or(ZQDataSharingData());
    if (conflict->dataSharingData) merged.mergeWithSharingStore(*conflict->dataSharingData);
    // A version that failed to open has returned above, so no version is removed before the latest
    // one was read.
    CloudDocument::RemoveOtherVersions(path);
    for (const CloudDocument::Version& version : CloudDocument::UnresolvedConflictVersions(path))
      CloudDocument::MarkResolved(version);
    // When the merge changed nothing there is nothing to save and the flag falls here; otherwise
    // putDataToStore writes the result and the end of the save lowers it.
    if (m_Document->dataSharingData && merged.isEqual(&*m_Document->dataSharingData))
      m_ResolvingConflict = false;
    else
      putDataToStore(merged);
  });
}

// Nothing means either not opened yet or no record; isReady tells the two apart.
std::optional<ZQDataSharingData> ZQCloudDataSharingStore::dataFromStore() {
  if (!m_DoneInitialOpen || m_Document == nullptr) return std::nullopt;
  return m_Document->dataSharingData;
}

// The flag falls when the save ends, whatever its result.
void ZQCloudDataSharingStore::SaveDocument() {
  std::weak_ptr<bool> alive = m_Alive;
  m_Document->saveForOverwriting([this, alive](bool) {
    if (!alive.expired()) m_ResolvingConflict = false;
  });
}

void ZQCloudDataSharingStore::putDataToStore(const std::optional<ZQDataSharingData>& record) {
  // An equal record is not saved again. An absent record skips the comparison and empties the
  // document.
  if (!m_DoneInitialOpen || m_Document == nullptr ||
      (record && m_Document->dataSharingData && record->isEqual(&*m_Document->dataSharingData))) {
    m_ResolvingConflict = false;
    return;
  }
  m_Document->dataSharingData = record;
  SaveDocument();
}

void ZQCloudDataSharingStore::clearDataFromStore() {
  if (!m_DoneInitialOpen || m_Document == nullptr) {
    m_ResolvingConflict = false;
    return;
  }
  m_Document->dataSharingData.reset();
  SaveDocument();
}

// The keychain store --------------------------------------------------------------------------

ZQKeychainDataSharingStore::ZQKeychainDataSharingStore()
    : m_Wrapper(kZQKeychainAccount, "datasharing") {}

std::optional<ZQDataSharingData> ZQKeychainDataSharingStore::dataFromStore() {
  std::optional<PlatformValue> coded = m_Wrapper.myObjectForKey(kKeychainKey);
  if (!coded) return std::nullopt;
  return ZQDataSharingData::initWithCoder(*coded);
}

// An absent record is ignored here, while the cloud store empties its document for it; removal
// goes through clearDataFromStore.
void ZQKeychainDataSharingStore::putDataToStore(const std::optional<ZQDataSharingData>& record) {
  if (!record) return;
  m_Wrapper.mySetObject(record->encodeWithCoder(), kKeychainKey);
}

void ZQKeychainDataSharingStore::clearDataFromStore() {
  m_Wrapper.myRemoveObjectForKey(kKeychainKey);
}

// The cookie store ----------------------------------------------------------------------------

std::optional<std::vector<HttpCookie>> ZQCookieDataSharingStore::cookiesFromCookieStore() const {
  std::vector<HttpCookie> cookies;
  for (const HttpCookie& cookie : GetSharedCookieStorage().GetCookies())
    if (ZQIsSignInCookieOfServiceHost(cookie)) cookies.push_back(cookie);
  // Callers can rely on a list, when there is one, holding at least one cookie.
  if (cookies.empty()) return std::nullopt;
  return cookies;
}

void ZQCookieDataSharingStore::storeCookiesInCookieStore(const std::vector<HttpCookie>& cookies) {
  // The records come from stores other applications write: only the service host's sign-in
  // cookies are planted, never a cookie for another host or of another name.
  for (const HttpCookie& cookie : cookies)
    if (ZQIsSignInCookieOfServiceHost(cookie)) GetSharedCookieStorage().SetCookie(cookie);
}

// Reading has a side effect: it dates token changes. If the first read sees token A, it is only
// remembered and gets the fixed old timestamp; a read at time 200 that sees B stamps 200, and
// further reads of B keep 200. A read without cookies leaves the remembered token alone.
std::optional<ZQDataSharingData> ZQCookieDataSharingStore::dataFromStore() {
  std::optional<std::vector<HttpCookie>> cookies = cookiesFromCookieStore();
  if (!cookies) return std::nullopt;
  ZQDataSharingData record;
  record.cookies = cookies;
  // One token per read: with two "JSESSIONID" cookies (the host and ".host", or two paths)
  // comparing each in turn would see a change on every read.
  if (std::optional<std::string> token = ZQPreferredSecurityToken(*cookies)) {
    if (!m_LastToken) {
      m_LastToken = token;
    } else if (*m_LastToken != *token) {
      m_LastToken = token;
      m_LastChange = WallClock::SecondsSince2001();
    }
  }
  // The constant counts from 1970 and the record from 2001: 1 - 978307200 gives -978307199.
  record.cookieTimestamp =
      m_LastChange ? *m_LastChange : kUnchangedTimestamp1970 - kSecondsFrom1970To2001;
  return record;
}

// A record without cookies leaves the storage as it is instead of emptying it. The remembered
// token is not updated, so a planted token that differs from it is dated as a change by the next
// read.
void ZQCookieDataSharingStore::putDataToStore(const std::optional<ZQDataSharingData>& record) {
  if (record && record->cookies && !record->cookies->empty())
    storeCookiesInCookieStore(*record->cookies);
}

// The remembered token and its change time survive the clearing, so signing in again with the same
// token does not count as a change.
void ZQCookieDataSharingStore::clearDataFromStore() {
  if (std::optional<std::vector<HttpCookie>> cookies = cookiesFromCookieStore())
    for (const HttpCookie& cookie : *cookies) GetSharedCookieStorage().DeleteCookie(cookie);
}
