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

// The smallest and largest value a key field takes over the records; a field's bits in the key
// are its value less the smallest, so a field every record shares takes no bits.
struct FieldRange {
  uint64_t low = ~uint64_t(0);
  uint64_t high = 0;
  void Add(uint64_t v) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  int Bits() const { return low > high ? 0 : static_cast<int>(std::bit_width(high - low)); }
};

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

// Stable least-significant-digit radix sort of keys below 2^bits, a byte per pass; passes over
// a byte every key shares are skipped.
template <class Item>
void RadixSort(std::vector<Item>& items, std::vector<Item>& scratch, int bits) {
  const int digits = (bits + 7) / 8;
  if (digits == 0 || items.size() < 2) return;
  uint32_t counts[8][256] = {};
  for (const Item& item : items)
    for (int d = 0; d < digits; ++d) ++counts[d][(item.key >> (8 * d)) & 0xFF];
  scratch.resize(items.size());
  for (int d = 0; d < digits; ++d) {
    uint32_t* count = counts[d];
    const uint32_t first = static_cast<uint32_t>((items[0].key >> (8 * d)) & 0xFF);
    if (count[first] == items.size()) continue;
    uint32_t offset = 0;
    for (int b = 0; b < 256; ++b) {
      const uint32_t n = count[b];
      count[b] = offset;
      offset += n;
    }
    for (const Item& item : items) scratch[count[(item.key >> (8 * d)) & 0xFF]++] = item;
    items.swap(scratch);
  }
}

template <class Record, bool opaque>
bool SortByPackedKeys(const RenderQueue& queue, std::vector<Record>& records) {
  using Fields = KeyFields<Record, opaque>;
  FieldRange ranges[Fields::kCount];
  int32_t lastObject = INT32_MIN;
  for (const Record& record : records) {
    const RenderQueueRecord& q = queue[static_cast<size_t>(record.object)];
    if (record.object < lastObject || std::isnan(q.sortDistance)) return false;
    lastObject = record.object;
    const Fields fields(q, record);
    for (int f = 0; f < Fields::kCount; ++f)
      if (f != Fields::kMaterialIndex || fields.unbatched) ranges[f].Add(fields.v[f]);
  }
  uint64_t low[Fields::kCount];
  int shift[Fields::kCount];
  int bits = 0;
  for (int f = Fields::kCount - 1; f >= 0; --f) {
    // A field every record shares adds 0 wherever it is put.
    const int width = ranges[f].Bits();
    low[f] = ranges[f].low > ranges[f].high ? 0 : ranges[f].low;
    shift[f] = width == 0 ? 0 : bits;
    bits += width;
  }
  if (bits > 64) return false;
  thread_local std::vector<KeyedRecord<Record>> items, scratch;
  items.resize(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    const Fields fields(queue[static_cast<size_t>(records[i].object)], records[i]);
    uint64_t key = 0;
    for (int f = 0; f < Fields::kCount; ++f) {
      const uint64_t value =
          f == Fields::kMaterialIndex && !fields.unbatched ? low[f] : fields.v[f];
      key |= (value - low[f]) << shift[f];
    }
    items[i] = {key, records[i]};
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
