// The keychain wrapper over the headless keychain: the item made on first use, write-through with
// rollback, the duplicate-item repair, access decided once, the two-group search and the status
// texts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "SdkTestFixture.h"
#include "platform/linux/Keychain.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/ZQKeychainWrapper.h"

namespace {

class KeychainWrapperTest : public SdkTest {
 protected:
  // What the keychain itself holds for the item, decoded.
  std::optional<PlatformValue> Stored(const std::optional<std::string>& group,
                                      const std::string& key) {
    // A second wrapper starts with its own cache, so the value read here came from the keychain
    // and not from the wrapper under test. Building it makes calls of its own, so it belongs after
    // the scripted answers of a test are used up.
    ZQKeychainWrapper fresh(kZQKeychainAccount, "uniqueid", group);
    return fresh.myObjectForKey(key);
  }
};

TEST_F(KeychainWrapperTest, TheItemIsMadeOnFirstUseAndWritesGoThrough) {
  ZQKeychainWrapper item(kZQKeychainAccount, "uniqueid", std::string("group.a"));
  EXPECT_FALSE(item.failedAccessOnInit());
  EXPECT_TRUE(item.keychainData().GetEntries().empty());
  std::vector<uint8_t> raw;
  // The keychain is asked directly, before anything is written: building the wrapper is enough to
  // make the item.
  ASSERT_EQ(Keychain::Shared().CopyMatching({kZQKeychainAccount, "uniqueid", "group.a"}, &raw),
            errSecSuccess);
  struct stat info;
  ASSERT_EQ(stat(Keychain::Shared().GetFilePath().c_str(), &info), 0);
  // The mask keeps the permission bits and drops the file type, leaving read and write for the
  // owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  item.mySetObject(PlatformValue::String("one"), "k");
  EXPECT_EQ(Stored("group.a", "k"), PlatformValue::String("one"));
  item.mySetObject(std::nullopt, "k");  // nil changes nothing
  EXPECT_EQ(item.myObjectForKey("k"), PlatformValue::String("one"));
  // Same account and service, another group (or none): another item.
  EXPECT_FALSE(Stored("group.b", "k"));
  // No group is a place of its own, not a search through all groups, so the value in group.a stays
  // out of sight.
  EXPECT_FALSE(Stored(std::nullopt, "k"));
  item.myRemoveObjectForKey("k");
  EXPECT_FALSE(Stored("group.a", "k"));
}

TEST_F(KeychainWrapperTest, AFailedWriteRestoresTheCacheAndIsLoggedOnce) {
  ZQKeychainWrapper item(kZQKeychainAccount, "uniqueid", std::string("group.a"));
  // This write has to succeed before any answer is scripted, because it gives the rollbacks below
  // a value to return to.
  item.mySetObject(PlatformValue::Integer(1), "kept");
  // Each write searches, then updates: let the update fail.
  Keychain::Shared().ScriptAnswers({Keychain::kPerform, errSecInteractionNotAllowed});
  // The first scripted answer lets the search run for real and the second refuses the update. The
  // cache must go back to 1, not lose the key.
  item.mySetObject(PlatformValue::Integer(2), "kept");
  EXPECT_EQ(item.myObjectForKey("kept"), PlatformValue::Integer(1));
  Keychain::Shared().ScriptAnswers({Keychain::kPerform, errSecNotAvailable});
  // This key had no earlier value, so here rolling back means that it is absent again.
  item.mySetObject(PlatformValue::Integer(3), "new");
  EXPECT_FALSE(item.myObjectForKey("new"));
  Keychain::Shared().ScriptAnswers({Keychain::kPerform, errSecNotAvailable});
  // A removal is written through as well, so a refused one has to bring the old value back.
  item.myRemoveObjectForKey("kept");
  EXPECT_EQ(item.myObjectForKey("kept"), PlatformValue::Integer(1));
  // The keychain agrees with the cache: neither the refused 2 nor the refused removal reached it.
  EXPECT_EQ(Stored("group.a", "kept"), PlatformValue::Integer(1));
  // Three writes failed with two different statuses, yet one line is expected. It carries the text
  // of the first failure, so the later status is not logged separately.
  int failures = 0;
  for (const std::string& line : LogLines())
    if (line.find("[KeychainWrapper] write of item \"uniqueid\" failed:") != std::string::npos) {
      ++failures;
      EXPECT_NE(line.find("Interaction with the Security Server is not allowed."),
                std::string::npos);
    }
  EXPECT_EQ(failures, 1);
}

TEST_F(KeychainWrapperTest, ADuplicateItemIsDeletedAndAddedAgain) {
  ZQKeychainWrapper item(kZQKeychainAccount, "uniqueid", std::string("group.a"));
  // The search misses an item that exists: the add finds the duplicate, delete and add repair it.
  Keychain::Shared().ScriptAnswers(
      {errSecItemNotFound, errSecDuplicateItem, Keychain::kPerform, Keychain::kPerform});
  // The four answers are used in order: the search says missing, the add says duplicate, then the
  // delete and the second add are really carried out.
  item.mySetObject(PlatformValue::String("v"), "k");
  EXPECT_EQ(Stored("group.a", "k"), PlatformValue::String("v"));
  // A failing delete is the write's answer: rolled back.
  Keychain::Shared().ScriptAnswers({errSecItemNotFound, errSecDuplicateItem, errSecAuthFailed});
  // The refused delete ends the repair with no second add, so the cache drops "w" and returns to
  // the "v" of the earlier write.
  item.mySetObject(PlatformValue::String("w"), "k");
  EXPECT_EQ(item.myObjectForKey("k"), PlatformValue::String("v"));
}

TEST_F(KeychainWrapperTest, AccessIsDecidedOnceAtCreation) {
  // The list leaves out group.a, so the wrapper built next is refused its item.
  Keychain::Shared().SetEntitledGroups(std::vector<std::string>{"team.only"});
  ZQKeychainWrapper refused(kZQKeychainAccount, "gameconfig", std::string("group.a"));
  EXPECT_TRUE(refused.failedAccessOnInit());
  // Lifting the restriction does not help the wrapper that exists already, as its verdict was
  // reached when it was built.
  Keychain::Shared().SetEntitledGroups(std::nullopt);
  refused.mySetObject(PlatformValue::String("x"), "k");
  // A refused wrapper does not keep the value even in its cache, so a caller cannot take it for
  // stored.
  EXPECT_FALSE(refused.myObjectForKey("k"));
  // A new wrapper is judged afresh and can use the group, but finds nothing: the refused write did
  // not reach the keychain either.
  EXPECT_FALSE(ZQKeychainWrapper(kZQKeychainAccount, "gameconfig", std::string("group.a"))
                   .myObjectForKey("k"));
  bool logged = false;
  // The whole line is compared, including the two spaces after the colon, so a change to the log
  // prefix breaks this check too.
  for (const std::string& line : LogLines())
    logged |=
        line == "Lantrel Error:  [KeychainWrapper] *** Failed to initialise keychain access ***";
  EXPECT_TRUE(logged);
}

TEST_F(KeychainWrapperTest, TheTwoGroupVariantKeepsTheFirstEntitledGroup) {
  // The constructor without a group takes its candidates from these settings, so they must be set
  // before the first wrapper is built.
  GetIntegrationSettings().keychainGroup1 = "publisher.shared";
  GetIntegrationSettings().keychainGroup2 = "team.shared";
  struct Case {
    std::optional<std::vector<std::string>> entitled;
    std::string group;
    bool failed;
  };
  // The order of the settings decides, not that of the entitlements: the second case lists
  // team.shared first and still gets publisher.shared. The second group is used only when the
  // first is refused.
  const Case cases[] = {
      {std::nullopt, "publisher.shared", false},
      {std::vector<std::string>{"team.shared", "publisher.shared"}, "publisher.shared", false},
      {std::vector<std::string>{"team.shared"}, "team.shared", false},
      {std::vector<std::string>{}, "team.shared", true},  // none: the last one tried
  };
  for (const Case& c : cases) {
    Keychain::Shared().SetEntitledGroups(c.entitled);
    ZQKeychainWrapper item(kZQKeychainAccount, "datasharing");
    EXPECT_EQ(item.accessGroup(), c.group);
    EXPECT_EQ(item.failedAccessOnInit(), c.failed);
  }
  Keychain::Shared().SetAvailable(false);
  EXPECT_TRUE(ZQKeychainWrapper(kZQKeychainAccount, "datasharing").failedAccessOnInit());
}

TEST_F(KeychainWrapperTest, ItemDataThatCannotBeDecodedLeavesAnEmptyCache) {
  // The item is planted before the wrapper exists, because the wrapper loads its data while it is
  // being built.
  ASSERT_EQ(Keychain::Shared().Add({kZQKeychainAccount, "uniqueid", std::nullopt}, {'x', 'y'}),
            errSecSuccess);
  ZQKeychainWrapper item(kZQKeychainAccount, "uniqueid", std::nullopt);
  // Unreadable data is not an access failure: the item was found, so the wrapper stays usable and
  // starts from an empty cache.
  EXPECT_FALSE(item.failedAccessOnInit());
  EXPECT_TRUE(item.keychainData().GetEntries().empty());
}

TEST(KeychainWrapperStatusTest, StatusTexts) {
  // The statuses are written as plain numbers, so the table does not depend on the constants the
  // wrapper uses. The last two rows have no text of their own and fall back to the general one,
  // and 0 is treated the same way.
  const std::pair<int32_t, const char*> table[] = {
      {-26275, "Unable to decode the provided data."},
      {-25308, "Interaction with the Security Server is not allowed."},
      {-25300, "The item cannot be found."},
      {-25299, "The item already exists."},
      {-25293, "Authorization/Authentication failed."},
      {-25291, "No keychain is available."},
      {-25243, "No access for item."},
      {-108, "Failed to allocate memory."},
      {-50, "One or more parameters passed to the function were not valid."},
      {-4, "Function or operation not implemented."},
      {0, "Unknown keychain error"},
      {-34018, "Unknown keychain error"},
  };
  for (const auto& [status, text] : table) {
    const std::string error = ZQKeychainWrapper::errorFromOSStatus(status);
    // Only a part of the message is compared, so other text may surround it. For -50 the part
    // begins "(OSStatus error -50.) One or more parameters".
    EXPECT_NE(error.find("(OSStatus error " + std::to_string(status) + ".) " + text),
              std::string::npos)
        << error;
  }
}

}  // namespace
