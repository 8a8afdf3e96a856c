#include "camera/PassRecordSort.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "shaders/Material.h"
#include "shaders/Shader.h"

namespace {

int ShaderID(const RenderQueueRecord& r) {
  return r.shader != nullptr ? r.shader->GetInstanceID() : 0;
}
int MaterialID(const RenderQueueRecord& r) {
  return r.material != nullptr ? r.material->GetInstanceID() : 0;
}

// A pass record with the queue fields its sort reads, copied out once: the sort then compares
// neighbouring memory instead of looking up two queue records per comparison. A shader or a
// material compares by instance ID (distinct objects have distinct IDs, none has 0).
template <class Record>
struct PassSortEntry {
  int16_t queue;
  bool first;
  float distance;
  int32_t staticBatchIndex;
  int32_t materialIndex;
  int32_t shaderID;
  int32_t materialID;
  Record record;
};

template <class Record, bool opaque>
struct PassSortEntryLess {
  static constexpr bool vertexLit = std::is_same_v<Record, VertexLitPassRecord>;
  bool operator()(const PassSortEntry<Record>& a, const PassSortEntry<Record>& b) const {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (!opaque && a.distance != b.distance) return a.distance < b.distance;
    if (a.first != b.first) return a.first;
    if (a.staticBatchIndex != b.staticBatchIndex)
      return vertexLit ? a.staticBatchIndex < b.staticBatchIndex
                       : a.staticBatchIndex > b.staticBatchIndex;
    if (a.staticBatchIndex == 0 && a.materialIndex != b.materialIndex)
      return a.materialIndex < b.materialIndex;
    if (!vertexLit && a.shaderID != b.shaderID) return a.shaderID < b.shaderID;
    if (a.materialID != b.materialID) return a.materialID < b.materialID;
    if (a.record.PassIndex() != b.record.PassIndex())
      return a.record.PassIndex() < b.record.PassIndex();
    if (opaque && a.distance != b.distance) return a.distance > b.distance;
    return a.record.object < b.record.object;
  }
};

// A float as an unsigned integer of the same order; both zeros compare equal, as floats do.
uint32_t OrderedBits(float value) {
  if (value == 0.0f) value = 0.0f;
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// One key field per sort rule, in the rule's order, each as an unsigned value of the same order
// (descending rules flipped). Fields a loop or queue kind does not sort by are 0.
template <class Record, bool opaque>
struct KeyFields {
  static constexpr bool vertexLit = std::is_same_v<Record, VertexLitPassRecord>;
  static constexpr int kCount = 9;
  static constexpr int kMaterialIndex = 4;
  uint64_t v[kCount];
  bool unbatched;
  KeyFields(const RenderQueueRecord& q, const Record& r) {
    const uint32_t distance = OrderedBits(q.sortDistance);
    const int64_t batch = q.staticBatchIndex;
    v[0] = static_cast<uint64_t>(static_cast<int64_t>(q.queue) + 0x8000);
    v[1] = opaque ? 0 : distance;
    v[2] = (r.flags & Record::kFirstPass) != 0 ? 0 : 1;
    v[3] = static_cast<uint64_t>(vertexLit ? batch + 0x80000000ll : 0x7FFFFFFFll - batch);
    // The material index decides only between unbatched records; batched ones take the
    // smallest value of the unbatched ones (any shared value would do).
    unbatched = batch == 0;
    v[4] = static_cast<uint64_t>(static_cast<int64_t>(q.materialIndex) + 0x80000000ll);
    v[5] = vertexLit ? 0 : static_cast<uint64_t>(static_cast<int64_t>(ShaderID(q)) + 0x80000000ll);
    v[6] = static_cast<uint64_t>(static_cast<int64_t>(MaterialID(q)) + 0x80000000ll);
    v[7] = static_cast<uint64_t>(r.PassIndex());
    v[8] = opaque ? 0xFFFFFFFFu - distance : 0;
  }
};

template <class Record>
struct KeyedRecord {
  uint64_t key;
  Record record;
};

// Stable least-significant-digit radix sort of keys below 2^bits, 11 bits per pass (a 40-bit key
// takes four passes where bytes take five); passes over a digit every key shares are skipped.
template <class Item>
void RadixSort(std::vector<Item>& items, std::vector<Item>& scratch, int bits) {
  constexpr int kDigitBits = 11;
  constexpr uint32_t kDigits = 1u << kDigitBits, kMask = kDigits - 1;
  const int digits = (bits + kDigitBits - 1) / kDigitBits;
  if (digits == 0 || items.size() < 2) return;
  thread_local uint32_t counts[(64 + kDigitBits - 1) / kDigitBits][kDigits];
  std::memset(counts, 0, sizeof(counts[0]) * static_cast<size_t>(digits));
  for (const Item& item : items) {
    uint64_t key = item.key;
    for (int d = 0; d < digits; ++d, key >>= kDigitBits) ++counts[d][key & kMask];
  }
  scratch.resize(items.size());
  for (int d = 0; d < digits; ++d) {
    uint32_t* count = counts[d];
    const int shift = kDigitBits * d;
    const uint32_t first = static_cast<uint32_t>((items[0].key >> shift) & kMask);
    if (count[first] == items.size()) continue;
    uint32_t offset = 0;
    for (uint32_t b = 0; b < kDigits; ++b) {
      const uint32_t n = count[b];
      count[b] = offset;
      offset += n;
    }
    Item* out = scratch.data();
    for (const Item& item : items) out[count[(item.key >> shift) & kMask]++] = item;
    items.swap(scratch);
  }
}

template <class Record, bool opaque>
bool SortByPackedKeys(const RenderQueue& queue, std::vector<Record>& records) {
  using Fields = KeyFields<Record, opaque>;
  constexpr int kCount = Fields::kCount;
  // The loops over the fields are unrolled (the build does not unroll on its own): each field is
  // then a few register operations per record instead of a counted loop over indexed arrays.
  uint64_t low[kCount], high[kCount];
  for (int f = 0; f < kCount; ++f) {
    low[f] = ~uint64_t(0);
    high[f] = 0;
  }
  int32_t lastObject = INT32_MIN;
  for (const Record& record : records) {
    const RenderQueueRecord& q = queue[static_cast<size_t>(record.object)];
    if (record.object < lastObject || std::isnan(q.sortDistance)) return false;
    lastObject = record.object;
    const Fields fields(q, record);
#pragma GCC unroll 16
    for (int f = 0; f < kCount; ++f) {
      if (f == Fields::kMaterialIndex && !fields.unbatched) continue;
      low[f] = std::min(low[f], fields.v[f]);
      high[f] = std::max(high[f], fields.v[f]);
    }
  }
  int shift[kCount];
  int bits = 0;
  for (int f = kCount - 1; f >= 0; --f) {
    // A field every record shares adds 0 wherever it is put.
    const bool empty = low[f] > high[f];
    const int width = empty ? 0 : static_cast<int>(std::bit_width(high[f] - low[f]));
    if (empty) low[f] = 0;
    shift[f] = width == 0 ? 0 : bits;
    bits += width;
  }
  if (bits > 64) return false;
  thread_local std::vector<KeyedRecord<Record>> items, scratch;
  items.resize(records.size());
  KeyedRecord<Record>* out = items.data();
  for (size_t i = 0; i < records.size(); ++i) {
    const Fields fields(queue[static_cast<size_t>(records[i].object)], records[i]);
    uint64_t key = 0;
#pragma GCC unroll 16
    for (int f = 0; f < kCount; ++f) {
      const uint64_t value =
          f == Fields::kMaterialIndex && !fields.unbatched ? low[f] : fields.v[f];
      key |= (value - low[f]) << shift[f];
    }
    out[i] = {key, records[i]};
  }
  RadixSort(items, scratch, bits);
  for (size_t i = 0; i < items.size(); ++i) records[i] = items[i].record;
  return true;
}

}  // namespace

template <class Record>
void SortPassRecordsByComparison(const RenderQueue& queue, bool opaque,
                                 std::vector<Record>& records) {
  thread_local std::vector<PassSortEntry<Record>> entries;
  entries.clear();
  entries.reserve(records.size());
  for (const Record& record : records) {
    const RenderQueueRecord& q = queue[static_cast<size_t>(record.object)];
    entries.push_back({q.queue, (record.flags & Record::kFirstPass) != 0, q.sortDistance,
                       q.staticBatchIndex, q.materialIndex, ShaderID(q), MaterialID(q), record});
  }
  if (opaque)
    std::sort(entries.begin(), entries.end(), PassSortEntryLess<Record, true>{});
  else
    std::sort(entries.begin(), entries.end(), PassSortEntryLess<Record, false>{});
  for (size_t i = 0; i < entries.size(); ++i) records[i] = entries[i].record;
}

// The rules' fields packed into one 64-bit key per record, each field as wide as its range over
// these records, then a stable radix sort: records come in object order, so equal keys keep it
// and the last rule (object) needs no bits. Records out of object order, with a distance that
// is not a number, or whose fields need more than 64 bits are sorted by comparison.
template <class Record>
bool SortPassRecords(const RenderQueue& queue, bool opaque, std::vector<Record>& records) {
  const bool packed = opaque ? SortByPackedKeys<Record, true>(queue, records)
                             : SortByPackedKeys<Record, false>(queue, records);
  if (!packed) SortPassRecordsByComparison(queue, opaque, records);
  return packed;
}

template bool SortPassRecords(const RenderQueue&, bool, std::vector<ForwardPassRecord>&);
template bool SortPassRecords(const RenderQueue&, bool, std::vector<VertexLitPassRecord>&);
template void SortPassRecordsByComparison(const RenderQueue&, bool,
                                          std::vector<ForwardPassRecord>&);
template void SortPassRecordsByComparison(const RenderQueue&, bool,
                                          std::vector<VertexLitPassRecord>&);
