// The data store: defaults of an empty store, usage and impression records with their stamps and
// the banner spacing rule, the ready-to-go moves, the identity switches, which setters save,
// damaged files, coalesced deferred saves and logging from several threads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "SdkTestFixture.h"
#include "platform/linux/KeyedArchive.h"
#include "platform/linux/WallClock.h"
#include "playerservices/ZQDataStore.h"

namespace Key = ZQDataStoreKey;

namespace {

// The record as a caller passes it: five slots, with the id in slot 1. The stamps that StampCount
// reads sit at index 5, one past the end of this array, so the store adds that slot itself.
PlatformValue Impression(const std::string& id) {
  return PlatformValue::Array({PlatformValue::String("banner"), PlatformValue::String(id),
                               PlatformValue::Integer(3), PlatformValue(), PlatformValue()});
}

// Counts the stamps of one record by its position in the list. The record must already have been
// logged, because neither the optional nor the index is checked here.
size_t StampCount(ZQDataStore& store, int record) {
  std::optional<PlatformValue> records = store.objectForKey(Key::kCurrentImpression);
  return records->GetItems()[static_cast<size_t>(record)].GetItems()[5].GetItems().size();
}

// Reads the file afresh on each call, so it shows the last finished write and not the store's
// memory. The result is empty while no file exists; a test that dereferences it needs an earlier
// save.
std::optional<PlatformValue> OnDisk() { return ReadKeyedArchiveFile(ZQDataStore::saveFilePath()); }

}  // namespace

using DataStoreTest = SdkTest;

TEST_F(DataStoreTest, AnEmptyStoreReadsItsDefaultsAndCountersGrow) {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  EXPECT_EQ(store.appSessionCountSinceInstall(), 0);
  EXPECT_FALSE(store.userOptOut());
  EXPECT_TRUE(store.UDIDEnabled());
  EXPECT_TRUE(store.UUIDEnabled());
  EXPECT_EQ(store.analyticTimeOffset(), 0.0);
  EXPECT_FALSE(store.appInstalled());
  store.setAppSessionCount();
  EXPECT_EQ(store.appSessionCountSinceInstall(), 1);
  store.setAppSessionCount();
  EXPECT_EQ(store.appSessionCountSinceInstall(), 2);

  store.setAppInstallDate();
  WallClock::AdvanceManual(150.0);
  store.setAppInstallDate();  // kept once
  // 150 s is 2.5 minutes and the result is cut to whole minutes, giving 2. Had the second call
  // replaced the date, this would be 0.
  EXPECT_EQ(store.minsSinceAppInstallDate(), 2);
  // The date is stored in seconds since 2001 rather than 1970: 1767225600 - 978307200 = 788918400.
  // No Turn has run, so these values reached the file through an immediate save.
  EXPECT_EQ(OnDisk()->Find(Key::kAppInstallDate)->NumberValue(), 1767225600.0 - 978307200.0);
  EXPECT_EQ(OnDisk()->Find(Key::kSessionCount)->IntegerValue(), 2);
}

TEST_F(DataStoreTest, UsageRecordsHaveSevenSlotsStampedWithTheAnalyticOffset) {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  // Besides shifting the stamps, this call saves at once. The first OnDisk() dereference below
  // relies on that file, since the two log calls have not written anything by then.
  store.setAnalyticTimeOffset(-30.5);
  store.logUsageDataForUiActivatedWithType("LANTRELZORBANE_PULLTAB");
  store.logUsageDataForTabActivated("news");
  std::optional<PlatformValue> usage = store.currentUsageData();
  ASSERT_TRUE(usage);
  ASSERT_EQ(usage->GetItems().size(), 2u);
  const std::vector<PlatformValue>& first = usage->GetItems()[0].GetItems();
  ASSERT_EQ(first.size(), 7u);
  // Slot 0 holds plain seconds since 1970, here 1767225569.5, while dateWithAnalyticsOffset gives
  // the same moment as a date counted from 2001, 788918369.5.
  EXPECT_EQ(first[0], PlatformValue::Number(1767225600.0 - 30.5));
  EXPECT_EQ(first[1], PlatformValue::String("UI_START"));
  EXPECT_EQ(first[6], PlatformValue::String("LANTRELZORBANE_PULLTAB"));
  for (int slot = 2; slot <= 5; ++slot) EXPECT_TRUE(first[slot].IsNull());
  EXPECT_EQ(usage->GetItems()[1].GetItems()[1], PlatformValue::String("TAB_ACT"));
  EXPECT_EQ(store.dateWithAnalyticsOffset(),
            PlatformValue::Date(1767225600.0 - 30.5 - 978307200.0));

  // Logging saves later, on the main thread.
  EXPECT_FALSE(OnDisk()->Find(Key::kCurrentUsage));
  Turn();
  EXPECT_EQ(OnDisk()->Find(Key::kCurrentUsage)->GetItems().size(), 2u);
}

TEST_F(DataStoreTest, BannerImpressionsCountOnlyAfterTheSpacingOfAllRecords) {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  store.logImpressionData(Impression("a"), "lite_banner", false);
  store.logImpressionData(Impression("b"), "lite_banner", false);
  store.logImpressionData(Impression("c"), "lite_banner", false);
  ASSERT_EQ(store.impressionDataIndex(PlatformValue::String("c")), 2);
  EXPECT_EQ(store.impressionDataIndex(PlatformValue::String("banner")), 0);  // any slot matches
  EXPECT_EQ(store.impressionDataIndex(PlatformValue::Number(3.0)), 0);       // numbers by value
  EXPECT_EQ(store.impressionDataIndex(PlatformValue::String("z")), -1);
  // Three records: 3 × 5 − 0.1 = 14.9 s.
  WallClock::AdvanceManual(14.8);
  // At 14.8 s the repeat is still inside the 14.9 s spacing, so record 0 keeps its single stamp
  // and no second record for "a" appears.
  store.logImpressionData(Impression("a"), "lite_banner", false);
  EXPECT_EQ(StampCount(store, 0), 1u);
  WallClock::AdvanceManual(0.15);  // 14.95 s after the first
  // The refused attempt did not restart the wait. Measured from that attempt only 0.15 s have
  // passed, and the stamp would be refused again.
  store.logImpressionData(Impression("a"), "lite_banner", false);
  EXPECT_EQ(StampCount(store, 0), 2u);
  // Other types always count.
  store.logImpressionData(Impression("b"), "item", false);
  store.logImpressionData(Impression("b"), "item", false);
  // One stamp from the first banner call plus two "item" calls at the same instant make three.
  EXPECT_EQ(StampCount(store, 1), 3u);
  Turn();
  // The Turn before this flushes the save queued by the calls above; otherwise that write would be
  // counted against the record without an id.
  const uint64_t writes = store.GetWriteCount();
  // No id: nothing counted, nothing saved.
  PlatformValue noId = Impression("a");
  noId.GetMutableItems()[1] = PlatformValue();
  store.logImpressionData(noId, "lite_banner", false);
  Turn();
  EXPECT_EQ(store.GetWriteCount(), writes);
  EXPECT_EQ(store.objectForKey(Key::kCurrentImpression)->GetItems().size(), 3u);
  // The index follows changes made through the dictionary itself.
  store.withDictionary([](PlatformValue& d) {
    // Erasing the first record moves "c" from position 2 to 1. A lookup index kept from before the
    // change would still answer 2.
    d.FindMutable(Key::kCurrentImpression)
        ->GetMutableItems()
        .erase(d.FindMutable(Key::kCurrentImpression)->GetMutableItems().begin());
  });
  EXPECT_EQ(store.impressionDataIndex(PlatformValue::String("c")), 1);
}

TEST_F(DataStoreTest, ReadyToGoMovesKeepAWaitingBatchAndAllThreeAlwaysRun) {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  // With no buffer to move and no batch waiting, the answer is NO.
  EXPECT_FALSE(store.moveUsageDataToReadyToGo());
  store.logUsageDataForTabActivated("t1");
  store.logImpressionData(Impression("a"), "item", false);
  store.setObject(Key::kGameUsage, PlatformValue::Array({PlatformValue::Array()}));
  EXPECT_TRUE(store.moveUsageDataToReadyToGo());
  EXPECT_TRUE(store.readyToGoLantrelUsageData());
  EXPECT_TRUE(store.readyToGoImpressionData());
  EXPECT_TRUE(store.readyToGoGameUsageData());
  // A move takes the current buffer away rather than copying it, so the same records cannot be
  // sent twice. The file check that follows passes without a Turn, because the move saves at once.
  EXPECT_FALSE(store.currentUsageData());
  EXPECT_TRUE(OnDisk()->Find(Key::kReadyGameUsage));

  // A waiting batch: YES, and the current buffer keeps growing.
  store.logImpressionData(Impression("b"), "item", false);
  // YES means that a batch is ready to post, not that this call moved something. "b" must not
  // overwrite or join the waiting batch that holds "a".
  EXPECT_TRUE(store.moveImpressionDataToReadyToGo());
  EXPECT_EQ(store.objectForKey(Key::kCurrentImpression)->GetItems().size(), 1u);
  EXPECT_EQ(store.readyToGoImpressionData()->GetItems().size(), 1u);
  // Only the usage batch was posted: the other two still answer YES through the first's NO.
  store.clearReadyToGoLantrelUsageData();
  // The usage batch is gone and nothing was logged since, so this kind alone answers NO. The
  // combined call must still go on to the other two kinds and join their answers.
  EXPECT_FALSE(store.moveLantrelUsageDataToReadyToGo());
  EXPECT_TRUE(store.moveUsageDataToReadyToGo());
  store.clearReadyToGoImpressionData();
  store.clearReadyToGoGameUsageData();
  // With the ready slot free, "b" moves out of the current buffer. Game usage had no new records,
  // so its ready slot stays empty.
  EXPECT_TRUE(store.moveUsageDataToReadyToGo());  // the second impression moves now
  EXPECT_EQ(store.readyToGoImpressionData()->GetItems().size(), 1u);
  EXPECT_FALSE(store.readyToGoGameUsageData());
}

TEST_F(DataStoreTest, IdentitySwitchesAndTheSettersThatDoNotSave) {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  store.setUDIDEnabled(false);
  EXPECT_FALSE(store.UDIDEnabled());
  // Disabled is stored as the string "no", and enabled as the absence of the key. That is why an
  // empty store reads as enabled.
  EXPECT_EQ(*store.objectForKey(Key::kUdidEnabled), PlatformValue::String("no"));
  store.setUDIDEnabled(true);
  EXPECT_FALSE(store.objectForKey(Key::kUdidEnabled));
  store.setObject(Key::kUuidEnabled, PlatformValue::Integer(0));  // not a string: enabled
  EXPECT_TRUE(store.UUIDEnabled());
  EXPECT_TRUE(log.Contains("Disabling UDID", true));
  EXPECT_TRUE(log.Contains("Enabling UDID", true));

  store.setLastBannerId("banner-7");
  store.setUUIDEnabled(false);
  EXPECT_FALSE(OnDisk());     // nothing saved yet
  store.setUserOptOut(true);  // the next saving setter takes them along
  EXPECT_EQ(*OnDisk()->Find(Key::kLastBannerId), PlatformValue::String("banner-7"));
  EXPECT_EQ(*OnDisk()->Find(Key::kUuidEnabled), PlatformValue::String("no"));
  EXPECT_TRUE(store.userOptOut());
}

TEST_F(DataStoreTest, TheFileSurvivesReleaseAndAMissingOrDamagedFileGivesAnEmptyStore) {
  ZQDataStore::sharedInstance().setText("Hello", "TOKEN");
  ZQDataStore::sharedInstance().setImageActivationList(
      PlatformValue::Array({PlatformValue::String("img")}));
  // The release forces the next sharedInstance() to build a store from the file, so the checks
  // below test what was saved and not what was in memory.
  ZQDataStore::releaseSharedInstance();
  EXPECT_EQ(ZQDataStore::sharedInstance().textForToken("TOKEN"), "Hello");
  EXPECT_TRUE(ZQDataStore::sharedInstance().isImageActivationSetForToken("img"));
  EXPECT_EQ(
      std::system(("/usr/bin/python3 -m json.tool " + DataStorePath() + " > /dev/null").c_str()),
      0);

  // Three kinds of damage: JSON cut off in the middle, well-formed JSON whose root is an array
  // instead of a dictionary, and bytes that are not JSON.
  const std::string damaged[] = {"{\"$archiver\":\"KorvaKeyedArchive\",\"root\":{\"a\":",
                                 "{\"$archiver\":\"KorvaKeyedArchive\",\"root\":[1]}", "\x01\x02"};
  for (const std::string& bytes : damaged) {
    // The release comes before the file is overwritten, because a release can write pending data
    // and would then replace the damaged bytes.
    ZQDataStore::releaseSharedInstance();
    std::ofstream(DataStorePath(), std::ios::trunc) << bytes;
    EXPECT_TRUE(ZQDataStore::sharedInstance().dictionary().GetEntries().empty()) << bytes;
  }
  ZQDataStore::releaseSharedInstance();
  std::remove(DataStorePath().c_str());
  EXPECT_TRUE(ZQDataStore::sharedInstance().dictionary().GetEntries().empty());
}

TEST_F(DataStoreTest, DeferredSavesAreCoalescedToOneWritePerTurn) {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  for (int i = 0; i < 50; ++i) {
    store.logUsageDataForTabActivated("tab" + std::to_string(i));
    store.logImpressionData(Impression("i" + std::to_string(i % 5)), "lite_banner", false);
  }
  // A hundred log calls have queued a save, but nothing is written until the loop turns.
  EXPECT_EQ(store.GetWriteCount(), 0u);
  Turn();
  EXPECT_EQ(store.GetWriteCount(), 1u);
  EXPECT_EQ(OnDisk()->Find(Key::kCurrentUsage)->GetItems().size(), 50u);
  // A change after that save queues the next one, and it carries everything.
  store.logUsageDataForTabActivated("late");
  Turn();
  Turn();
  // Two turns, yet one more write: the second turn finds nothing left to save.
  EXPECT_EQ(store.GetWriteCount(), 2u);
  EXPECT_EQ(OnDisk()->Find(Key::kCurrentUsage)->GetItems().size(), 51u);
  // An immediate save writes at once.
  store.logUsageData(ZQDataStore::nullUsageArray(), true);
  EXPECT_EQ(store.GetWriteCount(), 3u);
  // A save handed to the writer thread and not waited for, then the release: both records are
  // in the file a new store reads.
  store.logUsageDataForTabActivated("behind");
  // A single loop pass is used here instead of Turn() so that the release can overtake a write
  // still in progress. The release has to finish that write and then save "last" as well, in this
  // order, or the older contents would win.
  loop.RunOnce(0.0);
  store.logUsageDataForTabActivated("last");
  ZQDataStore::releaseSharedInstance();
  const std::optional<PlatformValue> disk = OnDisk();  // kept: usage points into it
  ASSERT_TRUE(disk);
  const PlatformValue& usage = *disk->Find(Key::kCurrentUsage);
  // 50 tabs, "late", the null record, "behind" and "last" make 54, which puts the final two at 52
  // and 53.
  ASSERT_EQ(usage.GetItems().size(), 54u);
  EXPECT_EQ(usage.GetItems()[52].GetItems()[6].StringValue(), "behind");
  EXPECT_EQ(usage.GetItems()[53].GetItems()[6].StringValue(), "last");
}

TEST_F(DataStoreTest, LoggingFromFourThreadsLosesNothing) {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  constexpr int kPerThread = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&store, t] {
      for (int i = 0; i < kPerThread; ++i) {
        store.logUsageDataForTabActivated("t" + std::to_string(t));
        // Each thread uses its own 20 ids, such as 1000 to 1019 for thread 1, so 80 records
        // result. Every id is logged 15 times, and "item" escapes the banner spacing, so 80 × 15 =
        // 1200 stamps must remain.
        store.logImpressionData(Impression("id" + std::to_string(t * 1000 + i % 20)), "item",
                                false);
        if (i % 50 == 0) store.writeToFile();  // a background queue's save meanwhile
      }
    });
  // The main thread runs the deferred saves while the others log.
  for (int i = 0; i < 200; ++i) Turn();
  for (std::thread& thread : threads) thread.join();
  // The 200 turns may end before the threads do. This last turn, after the join, writes whatever
  // was logged since the previous save.
  Turn();
  EXPECT_EQ(store.currentUsageData()->GetItems().size(), 4u * kPerThread);
  // Held in a local because the loop below walks a list inside it; a temporary would be destroyed
  // before the first pass.
  const std::optional<PlatformValue> disk = OnDisk();
  ASSERT_TRUE(disk);
  EXPECT_EQ(disk->Find(Key::kCurrentUsage)->GetItems().size(), 4u * kPerThread);
  size_t stamps = 0;
  for (const PlatformValue& record : disk->Find(Key::kCurrentImpression)->GetItems())
    stamps += record.GetItems()[5].GetItems().size();
  EXPECT_EQ(disk->Find(Key::kCurrentImpression)->GetItems().size(), 80u);
  EXPECT_EQ(stamps, 4u * kPerThread);
}
