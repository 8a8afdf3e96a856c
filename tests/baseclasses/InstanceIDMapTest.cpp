/*
 * Exercises the hash table from instance ids to object pointers through its public interface and
 * its raw buckets. Most tests begin with a small table, so that collisions, growth and rebuilds
 * come after few inserts, and then compare the bucket, live and deleted counts with values worked
 * out by hand. Erasing leaves a marker in the bucket, and a later insert either reuses that marker
 * or rebuilds the table. The last test replays a long mixed sequence against std::unordered_map.
 */
#include <gtest/gtest.h>

#include <unordered_map>
#include <vector>

#include "baseclasses/InstanceIDMap.h"

namespace {

// The pointers are compared and never dereferenced, so no object has to exist. Pass a nonzero n:
// Fake(0) would be null, which Find also returns for a missing id.
Object* Fake(intptr_t n) { return reinterpret_cast<Object*>(n * 16); }

// Ids whose home bucket is the same in a table of the given size.
std::vector<SInt32> CollidingIDs(size_t buckets, int count) {
  // The search starts at -12 and walks down in order, so a longer list begins with the same ids as
  // a shorter one. The probe test relies on this when it takes element 3 of a list of four as an
  // id it has not inserted yet.
  std::vector<SInt32> ids;
  UInt32 home = InstanceIDMap::Hash(-12) & (buckets - 1);
  for (SInt32 id = -12; static_cast<int>(ids.size()) < count; id -= 2)
    if ((InstanceIDMap::Hash(id) & (buckets - 1)) == home) ids.push_back(id);
  return ids;
}

}  // namespace

TEST(InstanceIDMap, StartsAtTheRequestedPowerOfTwoNeverBelow32) {
  EXPECT_EQ(sizeof(InstanceIDMap::Bucket), 16u);  // 8 with 32-bit pointers
  EXPECT_EQ(InstanceIDMap().BucketCount(), 131072u);
  EXPECT_EQ(InstanceIDMap(1).BucketCount(), 32u);
  EXPECT_EQ(InstanceIDMap(33).BucketCount(), 64u);
}

TEST(InstanceIDMap, InsertFindEraseAndDuplicateKeepsFirst) {
  InstanceIDMap map(32);
  EXPECT_EQ(map.Find(-12), nullptr);
  EXPECT_TRUE(map.Insert(-12, Fake(1)));
  EXPECT_FALSE(map.Insert(-12, Fake(2)));
  EXPECT_EQ(map.Find(-12), Fake(1));
  EXPECT_TRUE(map.Erase(-12));
  EXPECT_FALSE(map.Erase(-12));
  EXPECT_EQ(map.Find(-12), nullptr);
  EXPECT_EQ(map.LiveCount(), 0u);
  // Both values mark bucket states, so a real entry under either key could not be told from an
  // empty or erased bucket.
  EXPECT_FALSE(map.Insert(InstanceIDMap::kEmptyKey, Fake(3)));
  EXPECT_FALSE(map.Insert(InstanceIDMap::kDeletedKey, Fake(3)));
}

// The erase count moves with every erase and only then, rebuilds and reused buckets included:
// callers that saw it unchanged may trust the objects they found earlier.
TEST(InstanceIDMap, EraseCountMovesOnlyWithErases) {
  InstanceIDMap map(32);
  // Ids -4 down to -198 make 98 entries. One erase of -4, its reinsertion and then 98 erases give
  // the final count of 99.
  for (SInt32 id = -4; id > -200; id -= 2) map.Insert(id, Fake(-id));  // grows on the way
  EXPECT_EQ(map.EraseCount(), 0u);
  EXPECT_TRUE(map.Erase(-4));
  EXPECT_FALSE(map.Erase(-4));
  EXPECT_FALSE(map.Erase(-1000));
  EXPECT_EQ(map.EraseCount(), 1u);
  EXPECT_TRUE(map.Insert(-4, Fake(9)));  // may take the deleted bucket back
  EXPECT_EQ(map.EraseCount(), 1u);
  for (SInt32 id = -4; id > -200; id -= 2) EXPECT_TRUE(map.Erase(id));  // shrinks on the way
  EXPECT_EQ(map.EraseCount(), 99u);
}

TEST(InstanceIDMap, ProbePathThroughDeletedBucketStillFindsAndReusesIt) {
  InstanceIDMap map(1024);
  std::vector<SInt32> ids = CollidingIDs(1024, 3);
  for (int i = 0; i < 3; ++i) map.Insert(ids[i], Fake(i + 1));
  map.Erase(ids[0]);
  // The other two ids share the erased entry's home bucket, so a lookup has to walk past the
  // marker instead of stopping there as it would at an empty bucket.
  EXPECT_EQ(map.Find(ids[1]), Fake(2));
  EXPECT_EQ(map.Find(ids[2]), Fake(3));
  size_t home = InstanceIDMap::Hash(ids[0]) & 1023;
  EXPECT_EQ(map.Buckets()[home].key, InstanceIDMap::kDeletedKey);
  EXPECT_EQ(map.DeletedCount(), 1u);
  // The next insert on the same path takes the deleted bucket.
  SInt32 fourth = CollidingIDs(1024, 4)[3];
  map.Insert(fourth, Fake(4));
  EXPECT_EQ(map.Buckets()[home].key, fourth);
  EXPECT_EQ(map.DeletedCount(), 0u);
  EXPECT_EQ(map.ElementCount(), 3u);
}

TEST(InstanceIDMap, GrowsAtHalfAndShrinksBackTowardTheLiveCountButNotBelowItsFloor) {
  InstanceIDMap map(32);
  for (int i = 0; i < 16; ++i) map.Insert(-12 - 2 * i, Fake(i + 1));
  EXPECT_EQ(map.BucketCount(), 32u);  // 16 entries fill exactly half
  map.Insert(-12 - 2 * 16, Fake(17));
  EXPECT_EQ(map.BucketCount(), 64u);
  // A table of 1024 may hold 512 entries, so the 513th doubles it to 2048, where 1000 still fit
  // under the limit of 1024.
  for (int i = 17; i < 1000; ++i) map.Insert(-12 - 2 * i, Fake(i + 1));
  EXPECT_EQ(map.BucketCount(), 2048u);
  for (int i = 0; i < 995; ++i) map.Erase(-12 - 2 * i);
  EXPECT_EQ(map.BucketCount(), 2048u);  // erasing only marks
  // This insert triggers the rebuild: 5 survivors plus the new id are 6 live entries, few enough
  // for the 32 buckets the map began with.
  map.Insert(-100000, Fake(7));
  EXPECT_EQ(map.BucketCount(), 32u);
  EXPECT_EQ(map.LiveCount(), 6u);
  EXPECT_EQ(map.DeletedCount(), 0u);
  for (int i = 995; i < 1000; ++i) EXPECT_EQ(map.Find(-12 - 2 * i), Fake(i + 1));
}

TEST(InstanceIDMap, PresizedMapKeepsItsSizeAcrossALevelUnloadAndReload) {
  InstanceIDMap map;  // 131,072 buckets
  for (int i = 0; i < 200; ++i) map.Insert(-12 - 2 * i, Fake(i + 1));
  map.Erase(-12);
  map.Insert(-5000000, Fake(1));
  EXPECT_EQ(map.BucketCount(), 131072u);
  size_t rebuildsBefore = map.RebuildCount();
  // 200 live entries plus 60000 are 60200, below half of 131072 (65536), so no rebuild is due.
  for (int i = 0; i < 60000; ++i) map.Insert(2 + 2 * i, Fake(i + 1));
  EXPECT_EQ(map.RebuildCount(), rebuildsBefore);
}

TEST(InstanceIDMap, AgreesWithAStandardMapUnderRandomChurn) {
  InstanceIDMap map(32);
  std::unordered_map<SInt32, Object*> reference;
  UInt32 state = 12345;
  for (int step = 0; step < 200000; ++step) {
    // The generator is seeded with a constant, so a failure repeats exactly. Unsigned arithmetic
    // wraps: the first state is 87628868, where bit 4 is clear and (state >> 8) % 5000 is 2300, so
    // step 0 tries to erase -4612 from both empty maps.
    state = state * 1664525u + 1013904223u;
    SInt32 id = -12 - 2 * static_cast<SInt32>((state >> 8) % 5000);
    if ((state >> 4) & 1) {
      bool inserted = map.Insert(id, Fake(step + 1));
      EXPECT_EQ(inserted, reference.emplace(id, Fake(step + 1)).second);
    } else {
      EXPECT_EQ(map.Erase(id), reference.erase(id) == 1);
    }
  }
  EXPECT_EQ(map.LiveCount(), reference.size());
  for (const auto& [id, object] : reference) ASSERT_EQ(map.Find(id), object);
  // The walk visits exactly the live buckets, in bucket order.
  std::vector<SInt32> scanned, walked;
  for (size_t i = 0; i < map.BucketCount(); ++i) {
    SInt32 key = map.Buckets()[i].key;
    if (key != InstanceIDMap::kEmptyKey && key != InstanceIDMap::kDeletedKey)
      scanned.push_back(key);
  }
  map.ForEach([&](SInt32 id, Object* object) {
    walked.push_back(id);
    EXPECT_EQ(reference.at(id), object);
  });
  EXPECT_EQ(walked, scanned);
  EXPECT_EQ(walked.size(), reference.size());
}
