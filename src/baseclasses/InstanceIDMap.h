// The process-wide map from instance id to live object: an open-addressing table of
// (id, pointer) buckets with the Jenkins integer hash and triangular probing. Callers hold the
// object mutex where the loading thread may write.
#pragma once

#include <cstddef>

#include "baseclasses/BaseTypes.h"

class Object;

class InstanceIDMap {
 public:
  static constexpr SInt32 kEmptyKey = -1;
  static constexpr SInt32 kDeletedKey = -2;
  static constexpr size_t kMinimumBucketCount = 32;
  static constexpr size_t kDefaultBucketCount = 131072;

  struct Bucket {
    SInt32 key;
    Object* value;
  };

  // bucketCount is rounded up to a power of two of at least 32. It is also the floor the table
  // never shrinks below, so that the start-up size survives the erases of a level unload.
  explicit InstanceIDMap(size_t bucketCount = kDefaultBucketCount);
  ~InstanceIDMap();
  InstanceIDMap(const InstanceIDMap&) = delete;
  InstanceIDMap& operator=(const InstanceIDMap&) = delete;

  static UInt32 Hash(SInt32 instanceID) {
    UInt32 a = static_cast<UInt32>(instanceID);
    a = (a + 0x7ed55d16u) + (a << 12);
    a = (a ^ 0xc761c23cu) ^ (a >> 19);
    a = (a + 0x165667b1u) + (a << 5);
    a = (a + 0xd3a2646cu) ^ (a << 9);
    a = (a + 0xfd7046c5u) + (a << 3);
    a = (a ^ 0xb55a4f09u) ^ (a >> 16);
    return a;
  }

  // Every probe path ends at an empty bucket (the table is at most half full, deleted buckets
  // included), so an empty map needs no test of its own.
  Object* Find(SInt32 instanceID) const {
    size_t index = Hash(instanceID) & m_Mask;
    for (size_t step = 1;; ++step) {
      const Bucket& bucket = m_Buckets[index];
      if (bucket.key == instanceID) return bucket.value;
      if (bucket.key == kEmptyKey) return nullptr;
      index = (index + step) & m_Mask;
    }
  }
  // False when the id is already present (its entry is kept).
  bool Insert(SInt32 instanceID, Object* object);
  bool Erase(SInt32 instanceID);  // false when absent

  size_t LiveCount() const { return m_Elements - m_Deleted; }
  size_t ElementCount() const { return m_Elements; }  // including deleted buckets
  size_t DeletedCount() const { return m_Deleted; }
  size_t BucketCount() const { return m_Mask + 1; }
  size_t FloorBucketCount() const { return m_Floor; }
  size_t RebuildCount() const { return m_RebuildCount; }
  // Entries erased so far: while it stays the same, every id found earlier still names the
  // object it named then.
  size_t EraseCount() const { return m_EraseCount; }
  const Bucket* Buckets() const { return m_Buckets; }

  // Calls fn(id, object) for every live entry, in bucket order. The walk reads the occupancy
  // bits, so its cost follows the live count rather than the (presized) bucket count.
  template <class Fn>
  void ForEach(Fn&& fn) const {
    size_t words = (m_Mask + 1 + 63) / 64;
    for (size_t w = 0; w < words; ++w) {
      for (UInt64 bits = m_Occupied[w]; bits != 0; bits &= bits - 1) {
        const Bucket& bucket = m_Buckets[w * 64 + static_cast<size_t>(__builtin_ctzll(bits))];
        fn(bucket.key, bucket.value);
      }
    }
  }

 private:
  void ResizeBeforeInsert();
  void Rebuild(size_t bucketCount);

  void MarkOccupied(size_t index) { m_Occupied[index >> 6] |= UInt64(1) << (index & 63); }
  void MarkFree(size_t index) { m_Occupied[index >> 6] &= ~(UInt64(1) << (index & 63)); }

  Bucket* m_Buckets = nullptr;
  UInt64* m_Occupied = nullptr;  // one bit per bucket: holds a live entry
  size_t m_Mask = 0;
  size_t m_Elements = 0;
  size_t m_Deleted = 0;
  size_t m_GrowThreshold = 0;
  size_t m_ShrinkThreshold = 0;
  size_t m_Floor = kMinimumBucketCount;
  size_t m_RebuildCount = 0;
  size_t m_EraseCount = 0;
  bool m_ConsiderShrinking = false;
};
