// Data sharing: the record's archive, equality and merge rules, the resolver over scripted stores
// and the real ones (data store, a directory-backed cloud container, the keychain, the cookie
// storage), and the session's use of a resolver an integration hands it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "SdkTestFixture.h"
#include "platform/linux/CloudDocuments.h"
#include "platform/linux/CookieStorage.h"
#include "platform/linux/Keychain.h"
#include "platform/linux/KeyedArchive.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/TimeSource.h"
#include "platform/linux/WallClock.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/ZQDataSharing.h"
#include "playerservices/ZQDataSharingStores.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQPrivateSession.h"

namespace {

using Record = ZQDataSharingData;

// Builds a secure cookie, by default for the service host. Path and expiry keep the HttpCookie
// defaults; tests that need others set them afterwards.
HttpCookie Cookie(const std::string& name, const std::string& value,
                  const std::string& domain = "services.lantrel.example") {
  HttpCookie cookie;
  cookie.name = name;
  cookie.value = value;
  cookie.domain = domain;
  cookie.secure = true;
  return cookie;
}

// A missing token leaves the cookie list unset rather than empty. A token is stored as a
// JSESSIONID cookie, the one that securityTokenFromCookies() reads back.
Record Make(std::optional<std::string> uuid, std::optional<double> uuidTime,
            std::optional<std::string> token, std::optional<double> cookieTime) {
  Record record;
  record.uuid = std::move(uuid);
  record.uuidTimestamp = uuidTime;
  if (token) record.cookies = std::vector<HttpCookie>{Cookie("JSESSIONID", *token)};
  record.cookieTimestamp = cookieTime;
  return record;
}

// A store whose answer and readiness a test sets; it records what it is given.
class ScriptedStore : public ZQDataSharingStore {
 public:
  std::optional<Record> dataFromStore() override { return held; }
  void putDataToStore(const std::optional<Record>& record) override {
    // Putting nullopt empties the store and still counts as a put.
    held = record;
    ++puts;
  }
  void clearDataFromStore() override { held.reset(); }
  bool isReady() const override { return ready; }
  const char* className() const override { return name; }
  // The flag has to be set before the post. Observers run inside Post, and the resolver asks
  // isReady() while it handles the notification.
  void BecomeReady() {
    ready = true;
    GetNotificationHub().Post(kZQDataSharingStoreReady, static_cast<ZQDataSharingStore*>(this));
  }
  std::optional<Record> held;
  bool ready = true;
  int puts = 0;
  const char* name = "ScriptedStore";
};

// Gives each test its own temporary folder, which the cloud tests use as the place of the
// container.
class DataSharingTest : public SdkTest {
 protected:
  DataSharingTest() {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal. If it fails, m_Folder stays empty and the destructor removes
    // nothing.
    char folder[] = "/tmp/korva-sharing-XXXXXX";
    if (mkdtemp(folder) != nullptr) m_Folder = folder;
  }
  ~DataSharingTest() override {
    if (!m_Folder.empty()) std::filesystem::remove_all(m_Folder);
  }
  // A cloud container for the second identifier of the setting.
  std::string Container() {
    const std::string container = m_Folder + "/cloud";
    std::filesystem::create_directories(container);
    // The first identifier gets no container here, so a store that finds this one has gone on past
    // an identifier without an answer.
    SetUbiquityContainer(GetIntegrationSettings().cloudContainers[1], container);
    return container;
  }
  // The archive text as bytes, the form in which a conflict version's content is handed to
  // CloudDocument.
  static std::vector<uint8_t> Archive(const Record& record) {
    const std::string text = EncodeKeyedArchive(record.encodeWithCoder());
    return std::vector<uint8_t>(text.begin(), text.end());
  }
  int Count(const std::string& text) const {
    int count = 0;
    // Adds one per matching line, so a line that holds the text twice still counts once.
    for (const std::string& line : LogLines()) count += line.find(text) != std::string::npos;
    return count;
  }
  std::string m_Folder;
};

}  // namespace

TEST_F(DataSharingTest, TheRecordArchivesUnderItsKeysAndComparesByItsRules) {
  Record full = Make("U-1", 100.0, "tok", 50.0);
  full.cookies->push_back(Cookie("REMEMBER_ME", "r"));
  // The expiry goes on the first cookie because that is the one compared field by field after the
  // round trip.
  full.cookies->front().expires = 1800000000.0;
  const PlatformValue coded = full.encodeWithCoder();
  std::vector<std::string> keys;
  for (const auto& entry : coded.GetEntries()) keys.push_back(entry.first);
  // Comparing whole vectors pins the order of the keys as well as their names.
  EXPECT_EQ(keys, (std::vector<std::string>{"ZQDataSharingStore_uuid", "ZQDataSharingStore_cookies",
                                            "ZQDataSharingStore_uuidTimestamp",
                                            "ZQDataSharingStore_cookieTimestamp"}));
  // The cookies are archived as objects of their own, each with its properties one level further
  // down.
  ASSERT_TRUE(
      coded.Find("ZQDataSharingStore_cookies")->GetItems()[0].Find("ZQStorableCookie_properties"));
  // Through the archive's text and back.
  std::optional<PlatformValue> read = DecodeKeyedArchive(EncodeKeyedArchive(coded));
  ASSERT_TRUE(read);
  std::optional<Record> back = Record::initWithCoder(*read);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->uuid, full.uuid);
  EXPECT_EQ(back->cookieTimestamp, full.cookieTimestamp);
  ASSERT_EQ(back->cookies->size(), 2u);
  EXPECT_TRUE(ZQCookiesEqual(back->cookies->front(), full.cookies->front()));
  EXPECT_TRUE(back->isEqual(&full));
  // Unset fields are left out rather than written as nulls, so a record with nothing in it encodes
  // to an object with its class name and no entries.
  EXPECT_EQ(Make(std::nullopt, std::nullopt, std::nullopt, std::nullopt).encodeWithCoder(),
            PlatformValue::Object("ZQDataSharingData"));
  // An archived object of another class is refused, not read as an empty record.
  EXPECT_FALSE(Record::initWithCoder(PlatformValue::Object("GKScore")));

  // Equality reads the uuid, its timestamp and the security token. The rows expected to be equal
  // have different cookie timestamps (5 and 9, 5 and 7), which shows that this field is ignored.
  struct Case {
    const char* name;
    Record a, b;
    bool equal;
  } cases[] = {
      {"same fields", Make("U", 1, "t", 5), Make("U", 1, "t", 9), true},
      {"cookie lists not compared", Make("U", 1, std::nullopt, 5), Make("U", 1, std::nullopt, 7),
       true},
      {"another uuid", Make("U", 1, "t", 5), Make("V", 1, "t", 5), false},
      {"another uuid time", Make("U", 1, "t", 5), Make("U", 2, "t", 5), false},
      {"another token", Make("U", 1, "t", 5), Make("U", 1, "s", 5), false},
      {"token on one side", Make("U", 1, "t", 5), Make("U", 1, std::nullopt, 5), false},
      {"no uuid times", Make(std::nullopt, std::nullopt, "t", 5),
       Make(std::nullopt, std::nullopt, "t", 5), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a.isEqual(&c.b), c.equal);
  }
  EXPECT_FALSE(full.isEqual(nullptr));
  const Record untimed = Make(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  // A record equals itself even without a uuid time, while two separate records without one do
  // not. The same-object check therefore has to come before the field comparison.
  EXPECT_TRUE(untimed.isEqual(&untimed));

  // The text shows the security token's length, never the token itself.
  const std::string text = Make("U-1", 1, "a1b2c3d4e5", 2).description();
  EXPECT_EQ(text.find("a1b2c3d4e5"), std::string::npos);
  EXPECT_NE(text.find("[secToken (10 chars)]"), std::string::npos);
  // A missing token is shown as null, which keeps it apart from a token of length zero.
  EXPECT_NE(untimed.description().find("[secToken (null)]"), std::string::npos);
}

// The uuid and the cookies are decided separately and in opposite directions: the earlier uuid
// timestamp wins, but the later cookie timestamp does. So a merged record can carry A's uuid
// together with B's cookies.
TEST_F(DataSharingTest, MergingKeepsTheOlderUuidAndTheCookiesThatWin) {
  const std::nullopt_t none = std::nullopt;
  // Record a is merged with b. The remaining fields are the expected return value and the expected
  // state of a afterwards.
  struct Case {
    const char* name;
    Record a, b;
    // False when nothing could be decided. In the tie row both uuid times are 10 and there are
    // neither tokens nor cookie times to choose by, so A stays as it is.
    bool decided;
    std::optional<std::string> uuid, token;
    std::optional<double> cookieTime;
  } cases[] = {
      {"B older uuid", Make("A", 20, none, none), Make("B", 10, none, none), true, "B", none, none},
      {"A older uuid", Make("A", 10, none, none), Make("B", 20, none, none), true, "A", none, none},
      {"only B has a uuid", Make(none, none, none, none), Make("B", 20, none, none), true, "B",
       none, none},
      {"tie without cookie times", Make("A", 10, none, none), Make("B", 10, none, none), false, "A",
       none, none},
      {"token beats none though later", Make("A", 10, none, 90), Make("A", 10, "tb", 5), true, "A",
       "tb", 5},
      {"own token kept", Make("A", 10, "ta", 5), Make("A", 10, none, 90), true, "A", "ta", 5},
      {"different tokens, A earlier", Make("A", 10, "ta", 5), Make("A", 10, "tb", 9), true, "A",
       "tb", 9},
      {"different tokens, tie keeps A", Make("A", 10, "ta", 9), Make("A", 10, "tb", 9), true, "A",
       "ta", 9},
      {"later cookie time wins", Make("A", 10, none, 5), Make("A", 10, none, 9), true, "A", none,
       9},
      {"only B has a cookie time", Make("A", 10, "t", none), Make("A", 10, "t", 9), true, "A", "t",
       9},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The merge changes its receiver, so it works on a copy of the row's record.
    Record merged = c.a;
    EXPECT_EQ(merged.mergeWithSharingStore(c.b), c.decided);
    EXPECT_EQ(merged.uuid, c.uuid);
    EXPECT_EQ(merged.securityTokenFromCookies(), c.token);
    // The timestamp travels with the cookies it belongs to. When "tb" with time 5 beats a record
    // without a token at time 90, the result is 5 and not the larger 90.
    EXPECT_EQ(merged.cookieTimestamp, c.cookieTime);
  }
}

// Follows one resolver from its first resolution through a late store to the end of its waiting
// time. The steps build on each other: the later update counts include the earlier announcements.
TEST_F(DataSharingTest, TheResolverMergesWhatStoresHoldAndWritesBackToReadyOnes) {
  // Without a list: updated at once, nothing resolved.
  ZQDataSharing none(std::nullopt);
  EXPECT_TRUE(none.isUpdated());
  EXPECT_FALSE(none.uuid());

  // Nothing anywhere: a fresh uuid stamped now, written to every ready store only.
  auto first = std::make_shared<ScriptedStore>(), late = std::make_shared<ScriptedStore>();
  // Must be set before the resolver is built, because the constructor already resolves and writes.
  late->ready = false;
  late->name = "LateStore";
  // An element is either a store object or a class name to create one from. An unknown name is
  // dropped, so these three elements give two stores.
  std::vector<ZQDataSharing::Element> list = {first, std::string("NoSuchStore"), late};
  auto sharing = std::make_unique<ZQDataSharing>(list);
  EXPECT_EQ(sharing->dssImplArray().size(), 2u);
  ASSERT_TRUE(sharing->uuid());
  // The usual text form of a UUID: 32 hexadecimal digits and four hyphens.
  EXPECT_EQ(sharing->uuid()->size(), 36u);
  // The exact comparison needs the test clock to stand still between the resolution and this
  // check.
  EXPECT_EQ(sharing->resolvedDataSharingStore()->uuidTimestamp, WallClock::SecondsSince2001());
  EXPECT_EQ(first->puts, 1);
  EXPECT_EQ(late->puts, 0);
  // One store is still not ready and the waiting time has not run out, so the resolver does not
  // count as updated although it already has a uuid.
  EXPECT_FALSE(sharing->isUpdated());

  // The late store turns up holding an older uuid: resolved again, announced, written back.
  int updates = 0;
  // Observes this resolver alone. The lambda refers to a local counter, so the observer must be
  // removed before the test body ends.
  GetNotificationHub().AddObserver(this, kZQDataSharingUpdated, sharing.get(),
                                   [&](const Notification&) { ++updates; });
  // The record has to be in place before BecomeReady(), which makes the resolver read it at once.
  // Its uuid time of 5 seconds after the start of 2001 is earlier than the fresh stamp, and its
  // token wins because the fresh record has none.
  late->held = Make("OLDER", 5.0, "tok", 40.0);
  late->BecomeReady();
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(sharing->uuid(), std::optional<std::string>("OLDER"));
  EXPECT_EQ(first->held->uuid, std::optional<std::string>("OLDER"));
  EXPECT_EQ(first->held->securityTokenFromCookies(), std::optional<std::string>("tok"));
  EXPECT_EQ(late->puts, 0);  // it held the winner already
  EXPECT_TRUE(sharing->isUpdated());

  // The start-up wait ends after 4.0 s whatever the stores say.
  late->ready = false;
  // No notification was posted for this change, so isUpdated() asks the stores for their readiness
  // at the time of the call.
  EXPECT_FALSE(sharing->isUpdated());
  // The clock counts in nanoseconds: 3.9 s here and 0.2 s below make 4.1 s, so only the second
  // step crosses the limit. The expiry is announced although an update was announced before.
  TimeSource::Advance(3900000000ull);
  Turn();
  EXPECT_EQ(updates, 1);
  TimeSource::Advance(200000000ull);
  Turn();
  EXPECT_EQ(updates, 2);
  EXPECT_TRUE(sharing->timerHasExpired());
  EXPECT_TRUE(sharing->isUpdated());
  GetNotificationHub().RemoveObserver(this);

  // Only a cookie-holding store answers: its record is the base and no uuid is made.
  auto cookies = std::make_shared<ScriptedStore>();
  cookies->held = Make(std::nullopt, std::nullopt, "c", 1.0);
  ZQDataSharing cookieOnly(std::vector<ZQDataSharing::Element>{cookies});
  // A fresh uuid is made when the stores yield no record at all; a record that merely lacks a uuid
  // does not cause one.
  EXPECT_FALSE(cookieOnly.uuid());
  // Records without a uuid never compare equal, so such a store is rewritten every time.
  EXPECT_EQ(cookies->puts, 1);
  cookieOnly.resolveDssImplementations();
  EXPECT_EQ(cookies->puts, 2);
}

// Both stores start empty, so the resolver makes a uuid and writes it to each of them. The checks
// then read it back from the places where the stores keep it.
TEST_F(DataSharingTest, TheLocalAndKeychainStoresKeepTheRecordUnderTheirNames) {
  ZQDataSharing sharing(std::vector<ZQDataSharing::Element>{
      std::string("ZQLocalDataSharingStore"), std::string("ZQKeychainDataSharingStore")});
  ASSERT_EQ(sharing.dssImplArray().size(), 2u);
  const std::optional<std::string> uuid = sharing.uuid();
  ASSERT_TRUE(uuid);
  std::optional<PlatformValue> local =
      ZQDataStore::sharedInstance().objectForKey("ZQDataSharingStore_local");
  ASSERT_TRUE(local);
  EXPECT_EQ(Record::initWithCoder(*local)->uuid, uuid);
  // Looks into the data store's file, so the record has to be written out and not just kept in
  // memory.
  EXPECT_TRUE(DataStoreFileContains(*uuid));
  // A separate instance reads what the resolver's own one wrote, so the record lives in the
  // keychain under this service and account and not in the store object.
  ZQKeychainDataSharingStore keychain;
  EXPECT_EQ(keychain.wrapper().service(), "datasharing");
  EXPECT_EQ(keychain.wrapper().account(), "brevantix");
  ASSERT_TRUE(keychain.dataFromStore());
  EXPECT_EQ(keychain.dataFromStore()->uuid, uuid);
  sharing.clearStoreData();
  EXPECT_FALSE(ZQLocalDataSharingStore().dataFromStore());
  EXPECT_FALSE(ZQKeychainDataSharingStore().dataFromStore());
  EXPECT_EQ(sharing.uuid(), uuid);  // the resolved record stays

  // The keychain is switched off before the store is built. The store then reports itself as not
  // ready and reads as empty.
  Keychain::Shared().SetAvailable(false);
  ZQKeychainDataSharingStore failed;
  EXPECT_FALSE(failed.isReady());
  EXPECT_FALSE(failed.dataFromStore());
}

TEST_F(DataSharingTest, TheCookieStoreSharesTheServiceHostsSignInCookies) {
  CookieStorage& storage = GetSharedCookieStorage();
  ZQCookieDataSharingStore store;
  EXPECT_FALSE(store.dataFromStore());
  store.putDataToStore(Make("U", 1, std::nullopt, std::nullopt));  // no cookies: nothing
  Record empty;
  // An empty list is a different state from an unset one. Neither may touch the cookie storage.
  empty.cookies.emplace();
  store.putDataToStore(empty);
  EXPECT_TRUE(storage.GetCookies().empty());

  storage.SetCookie(Cookie("JSESSIONID", "s1"));
  storage.SetCookie(Cookie("SPRING_SECURITY_REMEMBER_ME_COOKIE", "r1"));
  // This domain begins with the service host's name but goes on after it, so a comparison by
  // prefix would wrongly take the cookie in. THEME below has the right host but is no sign-in
  // cookie.
  storage.SetCookie(Cookie("JSESSIONID", "other", "services.lantrel.example.evil"));
  storage.SetCookie(Cookie("REMEMBER_ME", "dot", ".services.lantrel.example"));
  storage.SetCookie(Cookie("THEME", "dark"));
  std::optional<Record> read = store.dataFromStore();
  ASSERT_TRUE(read);
  ASSERT_EQ(read->cookies->size(), 3u);  // the ".host" cookie is the host's sign-in too
  EXPECT_EQ(read->securityTokenFromCookies(), std::optional<std::string>("s1"));
  // This store never supplies a uuid, so the identity has to come from another store or from the
  // resolver.
  EXPECT_FALSE(read->uuid);
  // No change seen yet: one second after the epoch.
  EXPECT_EQ(read->cookieTimestamp, 1.0 - kSecondsFrom1970To2001);

  WallClock::AdvanceManual(60);
  // Same name, host and path, so s2 replaces s1. The next read sees a token that differs from the
  // remembered one and stamps the record with the current time.
  storage.SetCookie(Cookie("JSESSIONID", "s2"));
  read = store.dataFromStore();
  EXPECT_EQ(read->cookieTimestamp, WallClock::SecondsSince2001());
  EXPECT_EQ(store.lastSecurityToken(), std::optional<std::string>("s2"));

  // Another store's record is outside input: only its sign-in cookies of the service host are
  // planted. Clearing takes only the store's own.
  Record shared = Make(std::nullopt, std::nullopt, "s9", 5.0);
  shared.cookies->push_back(Cookie("JSESSIONID", "foreign", "tracker.example"));
  shared.cookies->push_back(Cookie("AD_ID", "planted"));
  // Five cookies at this point: s2, r1, the cookie of the longer domain, the dot-host one and
  // THEME.
  const size_t before = storage.GetCookies().size();
  store.putDataToStore(shared);
  EXPECT_EQ(store.dataFromStore()->securityTokenFromCookies(), std::optional<std::string>("s9"));
  EXPECT_EQ(storage.GetCookies().size(), before);  // s9 replaced s2
  // Goes through the whole storage, because dataFromStore() filters by host and name and would not
  // show a wrongly planted cookie.
  for (const HttpCookie& cookie : storage.GetCookies()) {
    SCOPED_TRACE(cookie.name + "=" + cookie.value);
    EXPECT_NE(cookie.value, "foreign");
    EXPECT_NE(cookie.value, "planted");
  }
  store.clearDataFromStore();
  EXPECT_FALSE(store.dataFromStore());
  // Three of the five were the store's own. The cookie of the longer domain and THEME remain.
  EXPECT_EQ(storage.GetCookies().size(), 2u);
}

// If the choice between two session cookies changed from read to read, each change would look like
// a new sign-in and get a current timestamp, which could then win merges it should not.
TEST_F(DataSharingTest, TwoSessionCookiesOfTheHostGiveOneTokenPerRead) {
  CookieStorage& storage = GetSharedCookieStorage();
  HttpCookie otherPath = Cookie("JSESSIONID", "p2");
  // Another path makes this a separate cookie, so it is stored beside the one of the same name and
  // host instead of replacing it.
  otherPath.path = "/lite";
  struct Case {
    const char* name;
    std::vector<HttpCookie> cookies;
    // The exact host beats the dot host in either order of arrival. The row with two paths leaves
    // the token empty: which one is taken is open, as long as it stays the same.
    std::string token;
  } cases[] = {
      {"dot host first",
       {Cookie("JSESSIONID", "d1", ".services.lantrel.example"), Cookie("JSESSIONID", "h1")},
       "h1"},
      {"exact host first",
       {Cookie("JSESSIONID", "h1"), Cookie("JSESSIONID", "d1", ".services.lantrel.example")},
       "h1"},
      {"two paths", {Cookie("JSESSIONID", "p1"), otherPath}, ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cookies from the previous row would otherwise take part in the choice. The store is new for
    // each row too, so it starts without a remembered token.
    storage.Clear();
    for (const HttpCookie& cookie : c.cookies) storage.SetCookie(cookie);
    ZQCookieDataSharingStore store;
    std::optional<Record> first = store.dataFromStore();
    ASSERT_TRUE(first);
    const std::optional<std::string> token = first->securityTokenFromCookies();
    if (!c.token.empty()) EXPECT_EQ(token, std::optional<std::string>(c.token));
    for (int read = 0; read < 3; ++read) {
      // The clock moves before every read, so a token change that was wrongly detected would show
      // up as a new timestamp.
      WallClock::AdvanceManual(30);
      std::optional<Record> again = store.dataFromStore();
      EXPECT_EQ(again->cookieTimestamp, 1.0 - kSecondsFrom1970To2001);  // never a change
      EXPECT_EQ(store.lastSecurityToken(), token);
    }
  }
}

// The steps share one container and one document and depend on their order: opening, first save,
// unchanged save, conflict, state changes, and last a damaged file.
TEST_F(DataSharingTest, TheCloudStoreOpensItsDocumentAndResolvesConflictsByDate) {
  // No container for any identifier: one error line, never ready.
  {
    // Lives in its own block so that it is gone before a container exists.
    ZQCloudDataSharingStore lost;
    Turn();
    EXPECT_FALSE(lost.isReady());
    EXPECT_FALSE(lost.dataFromStore());
    EXPECT_EQ(Count("Lantrel Error:  No ubiquity containers configured for iCloud - please see " +
                    GetIntegrationSettings().cloudSupportPage),
              1);
  }
  const std::string container = Container();
  const std::string document = container + "/OriginIdentity";
  // The test keeps a share of the store so that it can drive the document's state while the
  // resolver uses the same object.
  auto cloud = std::make_shared<ZQCloudDataSharingStore>();
  EXPECT_EQ(cloud->ubiquityContainerUrl(), std::optional<std::string>(container));
  auto sharing = std::make_unique<ZQDataSharing>(std::vector<ZQDataSharing::Element>{
      std::string("ZQLocalDataSharingStore"), std::shared_ptr<ZQDataSharingStore>(cloud)});
  // Opening finishes in a later turn of the loop. Until then the store is not ready and the
  // resolver writes nothing to it.
  EXPECT_FALSE(cloud->isReady());
  EXPECT_FALSE(std::filesystem::exists(document));
  // The open fails (no document yet) and still makes the store ready: the resolution that
  // follows writes the document.
  Turn();
  EXPECT_TRUE(cloud->isReady());
  Turn();
  ASSERT_TRUE(std::filesystem::exists(document));
  // A second document object on the same path reads the file itself, independent of what the store
  // holds in memory.
  ZQLantrelDocument reader(document);
  bool opened = false;
  reader.openWithCompletionHandler([&](bool ok) { opened = ok; });
  Turn();
  ASSERT_TRUE(opened);
  EXPECT_EQ(reader.dataSharingData->uuid, sharing->uuid());

  // An equal record is not saved again.
  const auto written = std::filesystem::last_write_time(document);
  // Sets the file an hour back so that any rewrite would show clearly in its modification time.
  std::filesystem::last_write_time(document, written - std::chrono::hours(1));
  cloud->putDataToStore(*sharing->resolvedDataSharingStore());
  Turn();
  EXPECT_EQ(std::filesystem::last_write_time(document), written - std::chrono::hours(1));

  // Two conflicting versions: the later-modified one is merged in (its older uuid wins), every
  // version goes and the merged record is saved.
  const double now = WallClock::SecondsSince1970();
  // The versions are chosen by modification date, not by uuid age. The one from 100 s ago beats
  // the one from 500 s ago, so OLDER is merged and OLDEST is dropped, although its uuid time of
  // 1.0 would have won a merge.
  CloudDocument::AddConflictVersion(document, Archive(Make("OLDEST", 1.0, "x", 2.0)), now - 500);
  CloudDocument::AddConflictVersion(document, Archive(Make("OLDER", 2.0, "t", 3.0)), now - 100);
  cloud->cloudDocument()->setDocumentState(CloudDocument::kInConflict);
  // The state change starts the resolution at once, but it needs further turns of the loop to
  // finish.
  EXPECT_TRUE(cloud->resolvingConflict());
  for (int i = 0; i < 3; ++i) Turn();
  EXPECT_FALSE(cloud->resolvingConflict());
  EXPECT_TRUE(CloudDocument::UnresolvedConflictVersions(document).empty());
  EXPECT_EQ(cloud->dataFromStore()->uuid, std::optional<std::string>("OLDER"));
  ZQLantrelDocument saved(document);
  // A null handler is accepted, and the record is expected as soon as the call returns, without a
  // turn.
  saved.openWithCompletionHandler(nullptr);
  EXPECT_EQ(saved.dataSharingData->uuid, std::optional<std::string>("OLDER"));

  // Editing disabled, then normal again: the session's resolver takes the document in.
  StartSession();
  // Kept because the move below empties the unique_ptr. The pointer is good for as long as the
  // session holds this resolver.
  ZQDataSharing* resolver = sharing.get();
  ZQPrivateSession::sharedInstance()->setDataSharing(std::move(sharing));
  cloud->cloudDocument()->setDocumentState(CloudDocument::kEditingDisabled);
  // The conflict changed the store's record but not the resolver's, which still has the uuid it
  // made itself. The return to the normal state makes it resolve again, within the call.
  EXPECT_NE(resolver->uuid(), std::optional<std::string>("OLDER"));
  cloud->cloudDocument()->setDocumentState(CloudDocument::kNormal);
  EXPECT_EQ(resolver->uuid(), std::optional<std::string>("OLDER"));
  EXPECT_EQ(cloud->currentDocumentState(), CloudDocument::kNormal);
  // A document that holds no record opens as failed and answers nothing.
  std::filesystem::resize_file(document, 3);
  ZQCloudDataSharingStore broken;
  Turn();
  EXPECT_TRUE(broken.isReady());
  EXPECT_FALSE(broken.dataFromStore());
}

TEST_F(DataSharingTest, TheSessionWaitsForItsResolverAndTakesTheSharedUuid) {
  StartSession();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  EXPECT_TRUE(session->isReadyForNetworkTransfers());
  // Fetching is stopped first, so that finding it active later shows that the store's readiness
  // started it again.
  ZQFetchManager::sharedInstance().stopFetching();
  auto store = std::make_shared<ScriptedStore>();
  store->held = Make("SHARED-UUID", 3.0, std::nullopt, std::nullopt);
  // The store must be unready before the resolver is built, or the resolver would take the record
  // at once and the session would have nothing to wait for.
  store->ready = false;
  session->setDataSharing(
      std::make_unique<ZQDataSharing>(std::vector<ZQDataSharing::Element>{store}));
  // With the UUID disabled the session reports none in any case, so the check for a missing UUID
  // below would say nothing about the waiting.
  ZQDataStore::sharedInstance().setUUIDEnabled(true);
  EXPECT_FALSE(session->isReadyForNetworkTransfers());
  EXPECT_FALSE(session->UUID());
  store->BecomeReady();
  EXPECT_TRUE(session->isReadyForNetworkTransfers());
  EXPECT_EQ(session->UUID(), std::optional<std::string>("SHARED-UUID"));
  EXPECT_TRUE(ZQFetchManager::sharedInstance().isFetching());
  // A spoofed UUID still replaces it; with the UUID off nothing is reported.
  ZQDataStore::sharedInstance().setSpoofUUID(PlatformValue::String("SPOOF"));
  EXPECT_EQ(session->UUID(), std::optional<std::string>("SPOOF"));
  // The spoofed value is still set here, so the switch takes precedence over it.
  ZQDataStore::sharedInstance().setUUIDEnabled(false);
  EXPECT_FALSE(session->UUID());
}

TEST_F(DataSharingTest, TheIdentityChangeClearsTheSharedStoresAndStartsAFreshResolution) {
  StartSession();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  CookieStorage& storage = GetSharedCookieStorage();
  auto shared = std::make_shared<ScriptedStore>();
  shared->held = Make("OLD-UUID", 3.0, "old-sign-in", 4.0);
  auto cookies = std::make_shared<ZQCookieDataSharingStore>();
  // Building the resolver already resolves: the scripted store's token is written through the
  // cookie store into the shared cookie storage, which gives the later clearing something to
  // remove.
  session->setDataSharing(std::make_unique<ZQDataSharing>(
      std::vector<ZQDataSharing::Element>{shared, std::shared_ptr<ZQDataSharingStore>(cookies)}));
  // Borrowed from the session and used again after both clearing calls, which must therefore keep
  // this resolver and not put another in its place.
  ZQDataSharing* sharing = session->dataSharing();
  ASSERT_EQ(sharing->uuid(), std::optional<std::string>("OLD-UUID"));
  ASSERT_EQ(cookies->dataFromStore()->securityTokenFromCookies(),
            std::optional<std::string>("old-sign-in"));

  // Without the flag the shared identity stays.
  session->clearDataForUniqueIDChangeAndClearCloudStores(false);
  EXPECT_EQ(sharing->uuid(), std::optional<std::string>("OLD-UUID"));

  session->clearDataForUniqueIDChangeAndClearCloudStores(true);
  EXPECT_FALSE(shared->held);
  // This goes further than clearStoreData(), which leaves the resolved record standing. If it
  // stayed here, the next resolution could bring the old identity back.
  EXPECT_FALSE(sharing->uuid());
  EXPECT_TRUE(storage.GetCookies().empty());
  // The next resolution makes a new identity and writes no old sign-in back.
  sharing->resolveDssImplementations();
  ASSERT_TRUE(sharing->uuid());
  EXPECT_NE(sharing->uuid(), std::optional<std::string>("OLD-UUID"));
  EXPECT_EQ(shared->held->uuid, sharing->uuid());
  // A token left behind in the resolver or in either store would be merged and written to both
  // again, so its absence here shows that none of them kept it.
  EXPECT_FALSE(shared->held->securityTokenFromCookies());
  EXPECT_TRUE(storage.GetCookies().empty());
}
