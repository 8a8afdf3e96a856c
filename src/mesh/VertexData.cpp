/*
 * Keeps the vertices of a mesh in one aligned block described by two tables: the streams, and the
 * channel table derived from them. A change of shape runs in a fixed order: ComputeLayout places
 * the streams, the channel mask is set, and UpdateChannelTable then works out where each channel
 * lies. Resize does this for new sizes and carries old values over, while RebuildLayoutAfterRead
 * does it for stored data and checks the byte count first. TransformVertices reads the finished
 * tables to write packed, transformed vertices.
 */
#include "mesh/VertexData.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/Logging.h"
#include "core/MemoryManager.h"
#include "gfx/VBO.h"
#include "gfx/VertexStreamTransform.h"
#include "math/Matrix4x4f.h"

namespace {

// Stream 0 offers every channel and the others offer none. ComputeLayout intersects these masks
// with the requested one, so the table serves any choice of channels.
const StreamInfo kDefaultLayout[kVertexStreamCount] = {
    StreamInfo(kAllChannelsMask, 16), StreamInfo(0, 16), StreamInfo(0, 16), StreamInfo(0, 16)};

// The largest block a stored vertex data may describe; far above any mesh 16-bit indices reach.
constexpr uint64_t kMaxVertexBlockBytes = 1u << 30;

// A power of two shares no bit with the number below it: 16 & 15 is 0, but 24 & 23 is 16. The
// rounding with ~(align - 1) gives correct offsets only for such values.
bool IsUsableAlign(UInt32 align) {
  return align != 0 && (align & (align - 1)) == 0 && align <= 4096;
}

// Copies count elements of size bytes between two strided places.
void CopyChannel(const UInt8* src, int srcStride, UInt8* dst, int dstStride, int size,
                 UInt32 count) {
  for (UInt32 i = 0; i < count; ++i) {
    std::memcpy(dst, src, static_cast<size_t>(size));
    src += srcStride;
    dst += dstStride;
  }
}

// Also true when stream 0 is empty too, as in a vertex data without channels.
bool AllInStreamZero(const StreamInfo* streams) {
  return streams[1].channelMask == 0 && streams[2].channelMask == 0 && streams[3].channelMask == 0;
}

}  // namespace

StreamInfo::StreamInfo(UInt32 mask, UInt32 alignment)
    : channelMask(mask), stride(static_cast<UInt32>(GetVertexStride(mask))), align(alignment) {}

const StreamInfo* GetDefaultStreamLayout() { return kDefaultLayout; }

// A size of 0 still asks for the 16 spare bytes. The label must match the one in FreeVertexBlock
// and in the reallocation in Resize.
UInt8* AllocateVertexBlock(size_t size) {
  return static_cast<UInt8*>(MallocAlignedWithLabel(size + 16, 32, kMemVertexData,
                                                    kAllocateOptionNone, __FILE__, __LINE__));
}

void FreeVertexBlock(UInt8* block) { FreeWithLabel(block, kMemVertexData); }

VertexData::VertexData() {
  std::copy(kDefaultLayout, kDefaultLayout + kVertexStreamCount, m_Streams);
}

VertexData::~VertexData() { Release(); }

VertexData::VertexData(const VertexData& other) { *this = other; }

VertexData& VertexData::operator=(const VertexData& other) {
  // Without this test Release would free the very bytes that are copied below.
  if (this == &other) return *this;
  Release();
  std::copy(other.m_Streams, other.m_Streams + kVertexStreamCount, m_Streams);
  std::copy(other.m_Channels, other.m_Channels + kVertexChannelCount, m_Channels);
  m_VertexSize = other.m_VertexSize;
  m_CurrentChannels = other.m_CurrentChannels;
  m_VertexCount = other.m_VertexCount;
  m_DataSize = other.m_DataSize;
  m_LoadValid = other.m_LoadValid;
  // When the source has no block, m_Data stays null from Release. Only m_DataSize bytes are
  // copied; the spare bytes are not part of the data.
  if (other.m_Data != nullptr) {
    m_Data = AllocateVertexBlock(m_DataSize);
    std::memcpy(m_Data, other.m_Data, m_DataSize);
  }
  return *this;
}

// Drops the block alone. Counts, sizes and both tables keep their values, so the caller must bring
// them into line.
void VertexData::Release() {
  FreeVertexBlock(m_Data);
  m_Data = nullptr;
}

// Changes only the stream table and m_VertexSize. The caller still has to set the mask and count,
// call UpdateChannelTable and provide the block.
UInt32 VertexData::ComputeLayout(const StreamInfo* layout, UInt32 channelMask, UInt32 vertexCount) {
  if (layout == nullptr) layout = kDefaultLayout;
  // Our own table with an unchanged mask and count is already laid out, so the stored size is the
  // answer.
  if (layout == m_Streams && channelMask == m_CurrentChannels && vertexCount == m_VertexCount) {
    if (m_VertexSize == 0)
      for (const StreamInfo& s : m_Streams) m_VertexSize += s.stride;
    return m_DataSize;
  }
  // Built in a local table because layout may point at m_Streams, which must stay readable until
  // the loop is done.
  StreamInfo streams[kVertexStreamCount];
  for (int i = 0; i < kVertexStreamCount; ++i)
    streams[i] = StreamInfo(layout[i].channelMask & channelMask, layout[i].align);
  uint64_t running = 0;
  UInt32 vertexSize = 0;
  for (StreamInfo& s : streams) {
    // An empty stream takes no room and leaves the running end where it was, so its alignment has
    // no effect.
    if (s.channelMask == 0) {
      s.offset = 0;
      s.stride = 0;
      continue;
    }
    const uint64_t align = IsUsableAlign(s.align) ? s.align : 16;
    // Rounds the end of the previous stream up to this one's alignment. With a stride of 12 and 3
    // vertices the first stream ends at 36, and a second one aligned to 16 starts at (36 + 15) &
    // ~15 = 48.
    s.offset = static_cast<UInt32>((running + align - 1) & ~(align - 1));
    vertexSize += s.stride;
    running = s.offset + static_cast<uint64_t>(s.stride) * vertexCount;
  }
  std::copy(streams, streams + kVertexStreamCount, m_Streams);
  m_VertexSize = vertexSize;
  // The 64-bit total is clamped, so a huge layout reports the largest UInt32 instead of wrapping
  // to a small size.
  return static_cast<UInt32>(std::min<uint64_t>(running, 0xFFFFFFFFu));
}

// Needs m_Streams and m_CurrentChannels to be final. Within a stream the channels follow each
// other in ascending channel number, each starting where the sizes of the earlier ones end;
// channels found in no stream stay at offset -1.
void VertexData::UpdateChannelTable() {
  for (ChannelInfo& c : m_Channels) c = ChannelInfo();
  for (const StreamInfo& s : m_Streams) {
    int offset = 0;
    for (int j = 0; j < kVertexChannelCount; ++j) {
      if (((s.channelMask & m_CurrentChannels) >> j) & 1u) {
        m_Channels[j].offset = static_cast<SInt32>(s.offset) + offset;
        m_Channels[j].stride = static_cast<SInt32>(s.stride);
        offset += GetVertexChannelSize(j);
      }
    }
  }
}

// An empty stream 0 has stride 0, so a result of 0 can also mean that there are no channels.
UInt32 VertexData::GetInterleavedStride() const {
  return AllInStreamZero(m_Streams) ? m_Streams[0].stride : 0;
}

void VertexData::Resize(UInt32 vertexCount, UInt32 channelMask, const StreamInfo* layout) {
  // The old tables are saved first, since ComputeLayout and UpdateChannelTable overwrite them and
  // the copy below needs both old and new places.
  const StreamInfo oldStreams[kVertexStreamCount] = {m_Streams[0], m_Streams[1], m_Streams[2],
                                                     m_Streams[3]};
  ChannelInfo oldChannels[kVertexChannelCount];
  std::copy(m_Channels, m_Channels + kVertexChannelCount, oldChannels);
  const UInt32 oldMask = m_CurrentChannels;
  const UInt32 oldCount = m_VertexCount;
  const StreamInfo* source = layout != nullptr ? layout : kDefaultLayout;
  // ComputeLayout writes m_Streams; a caller passing our own table keeps its masks this way.
  StreamInfo requested[kVertexStreamCount] = {source[0], source[1], source[2], source[3]};
  const UInt32 size = ComputeLayout(requested, channelMask, vertexCount);
  m_CurrentChannels = channelMask;
  UpdateChannelTable();
  const UInt32 kept = std::min(oldCount, vertexCount);
  // With the same channels all in stream 0 before and after, the stream starts at 0 and keeps its
  // stride. Each vertex stays at its byte position, so a reallocation that keeps the leading bytes
  // is enough.
  if (m_Data != nullptr && channelMask == oldMask && AllInStreamZero(oldStreams) &&
      AllInStreamZero(m_Streams)) {
    m_Data = static_cast<UInt8*>(ReallocAlignedWithLabel(m_Data, size + 16u, 32, kMemVertexData,
                                                         kAllocateOptionNone, __FILE__, __LINE__));
  } else {
    UInt8* block = AllocateVertexBlock(size);
    if (m_Data != nullptr) {
      for (int j = 0; j < kVertexChannelCount; ++j) {
        // Copies only channels present on both sides. The IsValid tests also skip a channel that
        // is in the mask but that no stream holds.
        if (!((oldMask & channelMask) >> j & 1u) || !oldChannels[j].IsValid() ||
            !m_Channels[j].IsValid())
          continue;
        CopyChannel(m_Data + oldChannels[j].offset, oldChannels[j].stride,
                    block + m_Channels[j].offset, m_Channels[j].stride, GetVertexChannelSize(j),
                    kept);
      }
    }
    // The old block can go only now, because CopyChannel was reading from it.
    Release();
    m_Data = block;
  }
  m_DataSize = size;
  m_VertexCount = vertexCount;
}

void VertexData::Swap(VertexData& other) {
  std::swap(m_Streams, other.m_Streams);
  std::swap(m_Channels, other.m_Channels);
  std::swap(m_VertexSize, other.m_VertexSize);
  std::swap(m_Data, other.m_Data);
  std::swap(m_CurrentChannels, other.m_CurrentChannels);
  std::swap(m_VertexCount, other.m_VertexCount);
  std::swap(m_DataSize, other.m_DataSize);
  std::swap(m_LoadValid, other.m_LoadValid);
}

// Expects the mask, count and streams just read by Transfer. Stored offsets and strides are not
// relied on: both are worked out again from the channel masks, alignments and count.
bool VertexData::RebuildLayoutAfterRead(UInt32 storedBytes) {
  UInt32 mask = m_CurrentChannels;
  UInt32 streamUnion = 0;
  bool alignsUsable = true;
  for (const StreamInfo& s : m_Streams) {
    streamUnion |= s.channelMask;
    if (s.channelMask != 0 && !IsUsableAlign(s.align)) alignsUsable = false;
  }
  // Vertices without a channel mask take their channels from the streams.
  if (m_VertexCount != 0 && mask == 0) mask = streamUnion;
  // A channel no stream holds has no place in the block.
  mask &= streamUnion & kAllChannelsMask;
  StreamInfo stored[kVertexStreamCount] = {m_Streams[0], m_Streams[1], m_Streams[2], m_Streams[3]};
  uint64_t needed = 0;
  {
    // Places the streams as ComputeLayout does, but keeps the full 64-bit total. A stride of 32
    // with 0x10000000 vertices needs 0x200000000 bytes, which 32 bits could not show.
    uint64_t running = 0;
    for (const StreamInfo& s : stored) {
      const UInt32 streamMask = s.channelMask & mask;
      if (streamMask == 0) continue;
      const uint64_t align = IsUsableAlign(s.align) ? s.align : 16;
      const uint64_t offset = (running + align - 1) & ~(align - 1);
      running = offset + static_cast<uint64_t>(GetVertexStride(streamMask)) * m_VertexCount;
    }
    needed = running;
  }
  m_CurrentChannels = ~0u;  // forces ComputeLayout to lay out anew
  ComputeLayout(stored, mask, m_VertexCount);
  m_CurrentChannels = mask;
  UpdateChannelTable();
  // Stays 0 until Transfer has allocated the block and sets the real size.
  m_DataSize = 0;
  // Vertices need a channel to live in: a count over no known channel holds nothing, and its
  // users would walk billions of empty vertices.
  m_LoadValid = alignsUsable && needed <= kMaxVertexBlockBytes && storedBytes >= needed &&
                (m_VertexCount == 0 || mask != 0);
  // Failed data becomes an empty vertex data, so no count or channel is left describing bytes that
  // were never loaded.
  if (!m_LoadValid) {
    LogError("Vertex data is damaged: its stored bytes do not hold its vertex layout.");
    std::copy(kDefaultLayout, kDefaultLayout + kVertexStreamCount, m_Streams);
    for (ChannelInfo& c : m_Channels) c = ChannelInfo();
    m_VertexSize = 0;
    m_CurrentChannels = 0;
    m_VertexCount = 0;
    return false;
  }
  // Also false for valid data of zero bytes: Transfer then allocates no block, yet m_LoadValid
  // stays true.
  return storedBytes > 0;
}

int TransformVertices(const VertexData& vertexData, UInt32 mask, const Matrix4x4f& matrix,
                      UInt8* destination) {
  // Channels the vertex data lacks are dropped here, so the returned size covers only those
  // present.
  mask &= vertexData.GetChannelMask();
  VertexStreamSource source;
  const UInt8* base = vertexData.GetDataPtr();
  for (int j = 0; j < kVertexChannelCount; ++j) {
    const ChannelInfo& c = vertexData.GetChannel(j);
    if ((mask >> j & 1u) && c.IsValid() && base != nullptr) source.channels[j] = base + c.offset;
  }
  const int count = static_cast<int>(vertexData.GetVertexCount());
  const int written = GetVertexStride(mask);
  // Without positions or vertices nothing is written, but the caller still learns the bytes per
  // vertex.
  if (source.channels[0] == nullptr || count == 0) return written;
  const UInt32 interleaved = vertexData.GetInterleavedStride();
  if (interleaved != 0) {
    source.stride = static_cast<int>(interleaved);
    TransformVertexStreams(destination, matrix, source, 0, count);
    return written;
  }
  // Channels in several streams advance by different strides: one vertex at a time.
  for (int i = 0; i < count; ++i) {
    // Each pointer is moved to vertex i by its own stride, so the call handles one vertex from
    // index 0. With strides of 12 and 8, vertex 5 lies 60 and 40 bytes past the channel starts.
    VertexStreamSource one;
    for (int j = 0; j < kVertexChannelCount; ++j)
      if (source.channels[j] != nullptr)
        one.channels[j] = static_cast<const UInt8*>(source.channels[j]) +
                          static_cast<size_t>(i) * vertexData.GetChannel(j).stride;
    one.stride = 1;
    TransformVertexStreams(destination + static_cast<size_t>(i) * written, matrix, one, 0, 1);
  }
  return written;
}
