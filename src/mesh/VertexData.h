// VertexData: the vertices of a mesh, up to six channels laid out in up to four streams of one
// memory block, with the per-channel table of where each channel starts and how far apart its
// elements are; plus the vertex transform used when small meshes are batched on the processor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "baseclasses/BaseTypes.h"
#include "baseclasses/Transfer.h"

class Matrix4x4f;

enum VertexChannel {
  kVertexChannelPosition = 0,
  kVertexChannelNormal = 1,
  kVertexChannelColor = 2,
  kVertexChannelUV = 3,
  kVertexChannelUV2 = 4,
  kVertexChannelTangent = 5,
  kVertexChannelCount = 6
};

enum VertexChannelMask : UInt32 {
  kPositionMask = 1u << kVertexChannelPosition,
  kNormalMask = 1u << kVertexChannelNormal,
  kColorMask = 1u << kVertexChannelColor,
  kUVMask = 1u << kVertexChannelUV,
  kUV2Mask = 1u << kVertexChannelUV2,
  kTangentMask = 1u << kVertexChannelTangent,
  kAllChannelsMask = 63u
};

constexpr int kVertexStreamCount = 4;

// One stream of the block: which channels it holds, where it starts, bytes per vertex, and the
// power-of-two alignment of its start.
struct StreamInfo {
  UInt32 channelMask = 0;
  UInt32 offset = 0;
  UInt32 stride = 0;
  UInt32 align = 16;

  StreamInfo() = default;
  // Offset 0, stride the sum of the channel sizes (GetVertexChannelSize).
  StreamInfo(UInt32 mask, UInt32 alignment);
  bool operator==(const StreamInfo& o) const {
    return channelMask == o.channelMask && offset == o.offset && stride == o.stride &&
           align == o.align;
  }

  static const char* GetTypeString() { return "StreamInfo"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(channelMask, "channelMask", kHideInEditorMask);
    transfer.Transfer(offset, "offset", kHideInEditorMask);
    transfer.Transfer(stride, "stride", kHideInEditorMask);
    transfer.Transfer(align, "align", kHideInEditorMask);
  }
};
static_assert(sizeof(StreamInfo) == 16, "stored stream layout");

// Where a channel's first element lies in the block and how far apart its elements are.
struct ChannelInfo {
  SInt32 offset = -1;  // -1: absent
  SInt32 stride = 0;
  bool IsValid() const { return offset >= 0; }
};

// A pointer that advances by a byte stride: the elements of one channel.
template <class T>
class StrideIterator {
 public:
  StrideIterator() = default;
  StrideIterator(void* data, int stride) : m_Data(static_cast<UInt8*>(data)), m_Stride(stride) {}
  T& operator*() const { return *reinterpret_cast<T*>(m_Data); }
  T* operator->() const { return reinterpret_cast<T*>(m_Data); }
  T& operator[](size_t i) const { return *reinterpret_cast<T*>(m_Data + i * m_Stride); }
  StrideIterator& operator++() {
    m_Data += m_Stride;
    return *this;
  }
  StrideIterator operator+(size_t n) const {
    return StrideIterator(m_Data + n * m_Stride, m_Stride);
  }
  bool operator==(const StrideIterator& o) const { return m_Data == o.m_Data; }
  bool operator!=(const StrideIterator& o) const { return m_Data != o.m_Data; }
  bool IsNull() const { return m_Data == nullptr; }
  void* GetPointer() const { return m_Data; }
  int GetStride() const { return m_Stride; }

 private:
  UInt8* m_Data = nullptr;
  int m_Stride = 0;
};

// The stream layout used when a caller gives none: every channel interleaved in stream 0.
const StreamInfo* GetDefaultStreamLayout();

class VertexData {
 public:
  VertexData();
  ~VertexData();
  // A deep copy of the layout and the bytes.
  VertexData(const VertexData& other);
  VertexData& operator=(const VertexData& other);

  // Lays the block out for count vertices of the channels in mask (layout: four stream infos, or
  // null for the default); values of channels in both the old and new mask survive up to the
  // smaller count, new channels and vertices are left for the caller to write.
  void Resize(UInt32 vertexCount, UInt32 channelMask, const StreamInfo* layout = nullptr);
  // Fills the stream table for layout, mask and count and returns the block size it needs.
  UInt32 ComputeLayout(const StreamInfo* layout, UInt32 channelMask, UInt32 vertexCount);
  void Swap(VertexData& other);

  UInt32 GetChannelMask() const { return m_CurrentChannels; }
  bool HasChannel(int channel) const { return (m_CurrentChannels >> channel) & 1u; }
  UInt32 GetVertexCount() const { return m_VertexCount; }
  UInt32 GetVertexSize() const { return m_VertexSize; }
  UInt32 GetDataSize() const { return m_DataSize; }
  UInt8* GetDataPtr() { return m_Data; }
  const UInt8* GetDataPtr() const { return m_Data; }
  const StreamInfo& GetStream(int i) const { return m_Streams[i]; }
  const StreamInfo* GetStreams() const { return m_Streams; }
  const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
  // The stride of stream 0 when every channel lives there (the interleaved layout), else 0.
  UInt32 GetInterleavedStride() const;
  // The channel's elements; a null iterator when the channel is absent.
  template <class T>
  StrideIterator<T> GetChannelIterator(int channel) const {
    const ChannelInfo& c = m_Channels[channel];
    if (!c.IsValid() || m_Data == nullptr) return StrideIterator<T>();
    return StrideIterator<T>(m_Data + c.offset, c.stride);
  }
  // False when the last read found data that does not fit its layout (the vertex data was then
  // left empty).
  bool WasLoadValid() const { return m_LoadValid; }

  static const char* GetTypeString() { return "VertexData"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 private:
  void Release();
  void UpdateChannelTable();
  // After reading the stream table: recompute the layout and check it; false when it is unusable.
  bool RebuildLayoutAfterRead(UInt32 storedBytes);

  StreamInfo m_Streams[kVertexStreamCount];
  ChannelInfo m_Channels[kVertexChannelCount];
  UInt32 m_VertexSize = 0;
  UInt8* m_Data = nullptr;
  UInt32 m_CurrentChannels = 0;
  UInt32 m_VertexCount = 0;
  UInt32 m_DataSize = 0;
  bool m_LoadValid = true;
};

// Allocates a vertex block of size bytes plus the 16 spare bytes, 32-byte aligned.
UInt8* AllocateVertexBlock(size_t size);
void FreeVertexBlock(UInt8* block);

template <class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer) {
  transfer.Transfer(m_CurrentChannels, "m_CurrentChannels", kHideInEditorMask);
  transfer.Transfer(m_VertexCount, "m_VertexCount", kHideInEditorMask);
  for (int i = 0; i < kVertexStreamCount; ++i) {
    static const char* const kNames[kVertexStreamCount] = {"m_Streams[0]", "m_Streams[1]",
                                                           "m_Streams[2]", "m_Streams[3]"};
    transfer.Transfer(m_Streams[i], kNames[i]);
  }
  SInt32 byteCount = static_cast<SInt32>(m_DataSize);
  if constexpr (TransferFunction::IsReading()) {
    transfer.TransferTypeless(&byteCount, "m_DataSize", kHideInEditorMask);
    Release();
    if (RebuildLayoutAfterRead(static_cast<UInt32>(byteCount))) {
      m_Data = AllocateVertexBlock(static_cast<size_t>(byteCount));
      m_DataSize = static_cast<UInt32>(byteCount);
      transfer.TransferTypelessData(byteCount, m_Data);
    } else {
      transfer.TransferTypelessData(byteCount, nullptr);
    }
  } else {
    if (m_Data == nullptr) byteCount = 0;
    transfer.TransferTypeless(&byteCount, "m_DataSize", kHideInEditorMask);
    transfer.TransferTypelessData(byteCount, m_Data);
  }
}

// Transforms count vertices of the channels in mask (all of vertexData's channels for mask
// kAllChannelsMask; position must be among them) by matrix into destination, packed per vertex
// in channel order: position by the full matrix, normal and the tangent's xyz by its upper 3x3
// (not normalised), the rest copied. Returns the bytes written per vertex.
int TransformVertices(const VertexData& vertexData, UInt32 mask, const Matrix4x4f& matrix,
                      UInt8* destination);
