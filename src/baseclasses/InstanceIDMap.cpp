/*
 * Keeps live objects findable by id in one probed array, with a parallel bitmap that marks the
 * buckets holding live entries. Erasing leaves a deleted marker behind, and those markers count
 * towards the load until an insert reuses them or a rebuild drops them. Resizing happens only at
 * the start of an insert, so a bucket pointer taken earlier may dangle after one. The objects
 * themselves are not owned: destroying the map frees just its two arrays.
 */
#include "baseclasses/InstanceIDMap.h"

#include "core/MemoryManager.h"

namespace {

// Probing masks with size - 1, so the count must be a power of two: 100 gives 128, and 0 gives the
// minimum 32.
size_t RoundUpToPowerOfTwo(size_t count) {
  size_t size = InstanceIDMap::kMinimumBucketCount;
  while (size < count) size *= 2;
  return size;
}

InstanceIDMap::Bucket* AllocateBuckets(size_t count) {
  auto* buckets = static_cast<InstanceIDMap::Bucket*>(MallocAlignedWithLabel(
      count * sizeof(InstanceIDMap::Bucket), 16, kMemBaseObject, 0, __FILE__, __LINE__));
  // Id 0 is an ordinary key, so cleared memory would not read as empty; each bucket gets the empty
  // key explicitly.
  for (size_t i = 0; i < count; ++i) buckets[i] = {InstanceIDMap::kEmptyKey, nullptr};
  return buckets;
}

UInt64* AllocateOccupancy(size_t bucketCount) {
  size_t words = (bucketCount + 63) / 64;
  auto* bits = static_cast<UInt64*>(
      MallocAlignedWithLabel(words * sizeof(UInt64), 16, kMemBaseObject, 0, __FILE__, __LINE__));
  for (size_t i = 0; i < words; ++i) bits[i] = 0;
  return bits;
}

}  // namespace

InstanceIDMap::InstanceIDMap(size_t bucketCount) {
  size_t size = RoundUpToPowerOfTwo(bucketCount);
  m_Floor = size;
  m_Buckets = AllocateBuckets(size);
  m_Occupied = AllocateOccupancy(size);
  m_Mask = size - 1;
  m_GrowThreshold = static_cast<size_t>(size * 0.5);
  m_ShrinkThreshold = static_cast<size_t>(size * 0.2);
}

InstanceIDMap::~InstanceIDMap() {
  FreeWithLabel(m_Buckets, kMemBaseObject);
  FreeWithLabel(m_Occupied, kMemBaseObject);
}

void InstanceIDMap::ResizeBeforeInsert() {
  if (m_ConsiderShrinking) {
    size_t live = LiveCount();
    size_t buckets = BucketCount();
    // Shrinking stops at the floor (the size the map was created with): the erases of one level
    // unload must not undo the presizing that keeps the next level load from rehashing.
    if (live < m_ShrinkThreshold && buckets > m_Floor) {
      size_t newSize = buckets / 2;
      while (newSize > m_Floor && live < static_cast<size_t>(newSize * 0.2)) newSize /= 2;
      Rebuild(newSize);
    }
    m_ConsiderShrinking = false;
  }
  // Deleted buckets count here because they lengthen probes just as live ones do.
  if (m_Elements + 1 > m_GrowThreshold) {
    size_t needed = kMinimumBucketCount;
    while (static_cast<size_t>(needed * 0.5) <= m_Elements + 1) needed *= 2;
    if (BucketCount() >= needed) return;
    // The new size follows live entries only. With floor 32 and 16 elements, 10 of them deleted,
    // 32 still suffices and the rebuild just sweeps the markers; with none deleted it becomes 64.
    size_t newSize = m_Floor;
    while (static_cast<size_t>(newSize * 0.5) <= LiveCount() + 1) newSize *= 2;
    Rebuild(newSize);
  }
}

void InstanceIDMap::Rebuild(size_t bucketCount) {
  Bucket* old = m_Buckets;
  // Must be read before m_Mask changes, since BucketCount() derives from it.
  size_t oldCount = BucketCount();
  m_Buckets = AllocateBuckets(bucketCount);
  FreeWithLabel(m_Occupied, kMemBaseObject);
  m_Occupied = AllocateOccupancy(bucketCount);
  m_Mask = bucketCount - 1;
  m_Elements = 0;
  for (size_t i = 0; i < oldCount; ++i) {
    SInt32 key = old[i].key;
    if (key == kEmptyKey || key == kDeletedKey) continue;
    size_t index = Hash(key) & m_Mask;
    // No key comparison is needed: old keys are unique and the new table has no deleted markers.
    for (size_t step = 1; m_Buckets[index].key != kEmptyKey; ++step)
      index = (index + step) & m_Mask;
    m_Buckets[index] = old[i];
    MarkOccupied(index);
    ++m_Elements;
  }
  FreeWithLabel(old, kMemBaseObject);
  m_Deleted = 0;
  m_GrowThreshold = static_cast<size_t>(bucketCount * 0.5);
  m_ShrinkThreshold = static_cast<size_t>(bucketCount * 0.2);
  m_ConsiderShrinking = false;
  ++m_RebuildCount;
}

bool InstanceIDMap::Insert(SInt32 instanceID, Object* object) {
  if (instanceID == kEmptyKey || instanceID == kDeletedKey) return false;
  ResizeBeforeInsert();
  size_t index = Hash(instanceID) & m_Mask;
  Bucket* firstDeleted = nullptr;
  for (size_t step = 1;; ++step) {
    Bucket& bucket = m_Buckets[index];
    if (bucket.key == instanceID) return false;
    if (bucket.key == kEmptyKey) break;
    // The probe goes on past a reusable bucket, because the id may still sit further along its
    // path.
    if (bucket.key == kDeletedKey && firstDeleted == nullptr) firstDeleted = &bucket;
    index = (index + step) & m_Mask;
  }
  if (firstDeleted != nullptr) {
    *firstDeleted = {instanceID, object};
    MarkOccupied(static_cast<size_t>(firstDeleted - m_Buckets));
    // The bucket was already counted in m_Elements, so only the deleted count changes.
    --m_Deleted;
  } else {
    m_Buckets[index] = {instanceID, object};
    MarkOccupied(index);
    ++m_Elements;
  }
  return true;
}

bool InstanceIDMap::Erase(SInt32 instanceID) {
  if (instanceID == kEmptyKey || instanceID == kDeletedKey || LiveCount() == 0) return false;
  size_t index = Hash(instanceID) & m_Mask;
  for (size_t step = 1;; ++step) {
    Bucket& bucket = m_Buckets[index];
    if (bucket.key == instanceID) {
      // Marking it empty instead would cut the probe path of ids stored beyond it.
      bucket = {kDeletedKey, nullptr};
      MarkFree(index);
      ++m_Deleted;
      ++m_EraseCount;
      m_ConsiderShrinking = true;
      return true;
    }
    if (bucket.key == kEmptyKey) return false;
    index = (index + step) & m_Mask;
  }
}
