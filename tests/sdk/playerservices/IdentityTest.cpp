// The player's identity: the unique id's form and archive, the user id kept in the data store
// across launches, spoofed ids and permissions, the identity change's steps and the sign-in
// cookies it deletes, and the keychain variants.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "SdkTestFixture.h"
#include "platform/linux/CookieStorage.h"
#include "platform/linux/Keychain.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQKeychainWrapper.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQUniqueId.h"

using IdentityTest = SdkTest;

// The ids are checked by Python's uuid module, not by the SDK's own code: the script parses each
// argument, requires version 4 and compares the text with the upper-cased canonical form.
TEST_F(IdentityTest, UniqueIdsAreUpperCaseVersionFourUuids) {
  std::string script =
      "import uuid,sys\nfor s in sys.argv[1:]:\n"
      "  u=uuid.UUID(s)\n  assert u.version==4 and s==str(u).upper(), s\n";
  // The script holds real line breaks, which Python needs for the loop body. Single quotes carry
  // them through the shell unchanged, so the script itself must not contain a single quote.
  std::string command = "/usr/bin/python3 -c '" + script + "'";
  for (int i = 0; i < 8; ++i) {
    // An id is 32 hex digits and 4 hyphens, hence 36 characters. All eight go into one command, so
    // Python starts only once.
    const std::string id = *ZQUniqueId().uid();
    EXPECT_EQ(id.size(), 36u);
    command += " " + id;
  }
  // The result is 0 only if the interpreter ran and no assertion failed, so a machine without
  // /usr/bin/python3 fails here too.
  EXPECT_EQ(std::system(command.c_str()), 0);

  // A given string is kept as it stands, even if it is no UUID: "ABC" goes into the archive and
  // comes back unchanged.
  const ZQUniqueId given("ABC");
  const PlatformValue coded = given.encodeWithCoder();
  EXPECT_EQ(*coded.Find("ZQUniqueId_uid"), PlatformValue::String("ABC"));
  EXPECT_EQ(ZQUniqueId::initWithCoder(coded).uid(), "ABC");
  // An archive without the field: no id; an object without one codes nothing.
  const ZQUniqueId empty = ZQUniqueId::initWithCoder(PlatformValue::Object("ZQUniqueId"));
  EXPECT_FALSE(empty.uid());
  EXPECT_TRUE(empty.encodeWithCoder().GetEntries().empty());
}

TEST_F(IdentityTest, TheUserIdLastsAsLongAsTheDataStoreFile) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  session->initialiseUserIdUsingDataStore();
  const std::optional<std::string> first = session->userID();
  ASSERT_TRUE(first);
  // The next launch: a new process reading the same file.
  ZQPrivateSession::releaseSharedInstance();
  // Both shared instances have to go. If the data store stayed in memory, an equal id would not
  // show that the file had been read.
  ZQDataStore::releaseSharedInstance();
  ZQPrivateSession::sharedInstance()->initialiseUserIdUsingDataStore();
  EXPECT_EQ(ZQPrivateSession::sharedInstance()->userID(), first);
  // Without the file: a new id. An entry of another class is replaced as well.
  ZQPrivateSession::releaseSharedInstance();
  ZQDataStore::releaseSharedInstance();
  // The file is removed once both instances are released, so the next initialisation finds the old
  // id neither in memory nor on disk.
  std::remove(DataStorePath().c_str());
  ZQPrivateSession::sharedInstance()->initialiseUserIdUsingDataStore();
  const std::optional<std::string> second = ZQPrivateSession::sharedInstance()->userID();
  EXPECT_NE(second, first);
  // The string is the first id itself. If an entry of the wrong class were accepted, the user id
  // would become equal to first again and the check below would fail.
  ZQDataStore::sharedInstance().setObject("userid", PlatformValue::String(*first));
  ZQPrivateSession::sharedInstance()->initialiseUserIdUsingDataStore();
  EXPECT_NE(ZQPrivateSession::sharedInstance()->userID(), first);
}

TEST_F(IdentityTest, SpoofedIdsAndPermissions) {
  StartSession();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  const std::string stored = *session->userUID()->uid();
  EXPECT_EQ(session->userID(), stored);
  EXPECT_FALSE(session->UDID());
  trace.Clear();

  // A value of the wrong type does not become the id, yet the forgetting step still runs once. The
  // trace was cleared just before, so the count covers this call alone.
  session->activateLantrelSetting(-1005, PlatformValue::Integer(42));  // not a string
  EXPECT_EQ(session->userID(), stored);
  EXPECT_EQ(Calls("identity.forget").size(), 1u);
  session->activateLantrelSetting(-1005, PlatformValue::String("spoofed-user"));
  EXPECT_EQ(session->userID(), "spoofed-user");
  EXPECT_FALSE(log.Contains("spoofed-user", true));  // spoofed ids are never logged

  session->activateLantrelSetting(-1002, PlatformValue::String("spoofed-uuid"));
  EXPECT_EQ(session->UUID(), "spoofed-uuid");
  // The "NO" hides the spoofed UUID without dropping it: after "YES" the same value is back, with
  // no second -1002 call.
  session->activateLantrelSetting(-1004, PlatformValue::String("NO"));
  EXPECT_FALSE(session->UUID());
  session->activateLantrelSetting(-1004, PlatformValue::String("YES"));
  EXPECT_EQ(session->UUID(), "spoofed-uuid");
  session->activateLantrelSetting(-1001, PlatformValue::String("spoofed-udid"));
  session->activateLantrelSetting(-1003, PlatformValue::String("YES"));
  // The UDID stays absent even with a spoofed value and a "YES" for it. The value can only be seen
  // in the data store.
  EXPECT_FALSE(session->UDID());
  EXPECT_EQ(ZQDataStore::sharedInstance().spoofUdid(), "spoofed-udid");
}

TEST_F(IdentityTest, TheIdentityChangeRunsItsStepsAndDeletesTheHostsSignInCookies) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  const std::string host = GetIntegrationSettings().serviceHost;
  CookieStorage& cookies = GetSharedCookieStorage();
  // The values "1" to "6" tell the cookies apart afterwards, since three of them share the name
  // JSESSIONID.
  const std::vector<HttpCookie> set = {
      {"JSESSIONID", "1", host, "/"},
      {"REMEMBER_ME", "2", "." + host, "/"},  // set with a Domain attribute
      {"SPRING_SECURITY_REMEMBER_ME_COOKIE", "3", host, "/lite"},
      {"JSESSIONID", "4", "www." + host, "/"},  // another host
      {"JSESSIONID", "5", "other.example", "/"},
      {"theme", "6", host, "/"},  // not a sign-in cookie
  };
  for (const HttpCookie& cookie : set) cookies.SetCookie(cookie);
  session->SetCachedSecret("signature");
  trace.Clear();

  session->clearDataForUniqueIDChangeAndClearCloudStores(false);
  // With false the cookies stay, but the cached secret is dropped all the same.
  EXPECT_EQ(cookies.GetCookies().size(), set.size());
  EXPECT_FALSE(session->GetCachedSecret());
  // The whole trace is compared, so the order of the steps counts, and an extra step such as a
  // cookie deletion would fail here.
  EXPECT_EQ(trace.Entries(),
            (std::vector<std::string>{
                "identity.forget signature", "gamecenter.updateSecretForGameCenterPlayerId",
                "ZQFetchManager.stopFetching", "ZQFetchManager.clearDataWithCompleteClean YES",
                "ZQLoginHandler.setIsFirstUiActivationToday YES"}));
  trace.Clear();
  session->clearDataForUniqueIDChangeAndClearCloudStores(true);
  EXPECT_EQ(Calls("identity.delete"),
            std::vector<std::string>{"identity.delete sign-in cookies 3"});
  std::vector<std::string> left;
  for (const HttpCookie& cookie : cookies.GetCookies()) left.push_back(cookie.value);
  EXPECT_EQ(left, (std::vector<std::string>{"4", "5", "6"}));
  EXPECT_FALSE(session->isUserSignedIn());
}

TEST_F(IdentityTest, KeychainVariantsKeepTheIdInAnOwnerOnlyItem) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  session->initialiseUserIdUsingKeychain("group.test");
  const std::optional<std::string> first = session->userID();
  ASSERT_TRUE(first);
  struct stat info;
  ASSERT_EQ(stat(Keychain::Shared().GetFilePath().c_str(), &info), 0);
  // st_mode also carries the file type, so the mask keeps just the permission bits. 0600 lets the
  // owner read and write, and nobody else.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Initialising again finds the stored item and keeps its id, whereas
  // createNewUserIdUsingKeychain replaces the id although a readable one exists.
  session->initialiseUserIdUsingKeychain("group.test");
  EXPECT_EQ(session->userID(), first);
  session->createNewUserIdUsingKeychain("group.test");
  EXPECT_NE(session->userID(), first);
  {
    ZQKeychainWrapper item(kZQKeychainAccount, "uniqueid", "group.test");
    EXPECT_EQ(ZQUniqueId::initWithCoder(*item.myObjectForKey("userid")).uid(), session->userID());
    // An item without a readable id gets a new one.
    item.mySetObject(PlatformValue::String("garbage"), "userid");
  }
  session->initialiseUserIdUsingKeychain("group.test");
  // A new wrapper is used to see what the session stored in place of "garbage". The class is
  // checked before decoding, because the entry was a plain string a moment ago.
  ZQKeychainWrapper reread(kZQKeychainAccount, "uniqueid", "group.test");
  EXPECT_TRUE(reread.myObjectForKey("userid")->IsObjectOf("ZQUniqueId"));
  EXPECT_EQ(ZQUniqueId::initWithCoder(*reread.myObjectForKey("userid")).uid(), session->userID());
}
